// What the walk prints of each directory entry: its full report (fields, name
// and hex dump), or in list mode its name alone.
#pragma once

#include <cstdint>

#include "container/byte_source.h"
#include "container/format.h"
#include "container/reader.h"
#include "dump/hex_dump.h"
#include "dump/row_writers.h"
#include "terminal/name_text.h"
#include "terminal/output.h"
#include "text/text_style.h"

namespace pelmar {

class EntryReporter {
 public:
  // Reports in style: plain, or with dimmed labels, a bold name and a
  // coloured dump; the dump's plain full rows go through rows.
  EntryReporter(ByteSource& source, Output& out, const RowWriter& rows, NameRule names,
                TextStyle style)
      : source_(source), out_(out), names_(names), style_(style), dumper_(rows) {}

  // Prints the report of entry number count. Returns false when its name or
  // data ran past the end of the source.
  bool Report(const DirectoryEntry& entry, uint32_t count);

  // Prints the entry's name on a line. Returns false when the name ran past
  // the end of the source.
  bool ListName(const DirectoryEntry& entry);

 private:
  bool PutName(const DirectoryEntry& entry);

  ByteSource& source_;
  Output& out_;
  NameRule names_;
  TextStyle style_;
  NameBuffer name_{};
  HexDumper dumper_;
};

}  // namespace pelmar
