// What the walk prints of each directory entry: its full report (fields, name
// and hex dump), or in list mode its name alone.
#pragma once

#include <cstdint>

#include "container/byte_source.h"
#include "container/format.h"
#include "container/reader.h"
#include "dump/hex_dump.h"
#include "name_text.h"
#include "output.h"
#include "text_style.h"

namespace pelmar {

class EntryReporter {
 public:
  // Reports in style: plain, or with dimmed labels, a bold name and a
  // coloured dump.
  EntryReporter(ByteSource& source, Output& out, NameRule names, TextStyle style)
      : source_(source), out_(out), names_(names), style_(style), name_reader_(source) {}

  // Prints the report of entry number count. Returns false when its name or
  // data ran past the end of the source.
  bool Report(const DirectoryEntry& entry, uint32_t count);

  // Prints the entry's name on a line. Returns false when the name ran past
  // the end of the source. Inline, for the walk of a long list: a name that
  // goes out as it is, away from the buffer's end, is copied from the name
  // reader straight into the output, with its line end. Near the end the
  // line goes in by parts, so that the sink still gets whole buffers.
  bool ListName(const DirectoryEntry& entry) {
    if (names_ != NameRule::kExact || out_.Room() < kListLineRoom) return ListNameByParts(entry);
    char* p = out_.Reserve(kListLineRoom);
    const NameCopy name = name_reader_.CopyTo(entry, p);
    p[name.length] = '\n';
    out_.Commit(p + name.length + 1);
    return name.complete;
  }

 private:
  // The room a name's line takes in the output while it is copied.
  static constexpr size_t kListLineRoom =
      NameReader::kCopyRoom > kMaxNameLength + 1 ? NameReader::kCopyRoom : kMaxNameLength + 1;
  static_assert(kListLineRoom <= Output::kMinCapacity);

  bool ListNameByParts(const DirectoryEntry& entry);
  bool PutName(const DirectoryEntry& entry);

  ByteSource& source_;
  Output& out_;
  NameRule names_;
  TextStyle style_;
  NameReader name_reader_;
  HexDumper dumper_;
};

}  // namespace pelmar
