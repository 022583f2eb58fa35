// The directory walk of both modes, and what it prints of each entry: its
// full report (fields, name and hex dump), or in list mode its name alone.
#pragma once

#include <cstdint>
#include <span>

#include "container/byte_source.h"
#include "container/format.h"
#include "container/reader.h"
#include "dump/hex_dump.h"
#include "dump/row_writers.h"
#include "terminal/name_text.h"
#include "terminal/output.h"
#include "text/text_style.h"

namespace pelmar {

enum class WalkMode {
  kFull,  // each entry's report
  kList,  // each entry's name on a line
};

class EntryReporter {
 public:
  // Reports in style: plain, or with dimmed labels, a bold name and a
  // coloured dump; the dump's plain full rows go through row_writer.
  EntryReporter(ByteSource& source, Output& out, const RowWriter& row_writer, NameRule name_rule,
                TextStyle style)
      : source_(source),
        out_(out),
        name_rule_(name_rule),
        style_(style),
        name_reader_(source),
        dumper_(row_writer) {}

  // Prints the report of entry number count. Returns false when its name or
  // data ran past the end of the source.
  bool Report(const DirectoryEntry& entry, uint32_t count);

  // Prints the entry's name on a line. Returns false when the name ran past
  // the end of the source.
  bool ListName(const DirectoryEntry& entry);

  // Walks the directory at directory_offset up to the terminating entry or
  // a failed write, reporting each entry, or in list mode printing its name,
  // in directory order; the reports count the entries from 0. Returns false
  // when the directory, a name or a data block ran past the end of the
  // source.
  bool Walk(uint64_t directory_offset, WalkMode mode);

 private:
  // The room a name's line takes in the output while it is copied.
  static constexpr size_t kListLineRoom =
      NameReader::kCopyRoom > kMaxNameLength + 1 ? NameReader::kCopyRoom : kMaxNameLength + 1;
  static_assert(kListLineRoom <= Output::kMinCapacity);

  // Lists names that go out as they are from entries, up to the terminator
  // or the room that the output has; returns how many entries it took.
  size_t ListExactNames(std::span<const uint8_t> entries, bool& complete);
  bool PutName(const DirectoryEntry& entry);

  ByteSource& source_;
  Output& out_;
  NameRule name_rule_;
  TextStyle style_;
  NameReader name_reader_;
  HexDumper dumper_;
};

}  // namespace pelmar
