// The hex dump of an item's data: rows of up to kRowBytes bytes with a label,
// hex groups and a printable column (see row_layout.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "container/byte_source.h"
#include "dump/row_writers.h"
#include "terminal/output.h"
#include "text/text_style.h"

namespace pelmar {

// Streams data blocks of any length through one fixed chunk.
class HexDumper {
 public:
  static constexpr size_t kChunkSize = size_t{64} * 1024;  // a multiple of kRowBytes

  // Plain full rows go through writer, the one chosen for the processor;
  // coloured rows are written one at a time.
  explicit HexDumper(const RowWriter& writer);

  // Dumps datalen bytes at dataptr in the given style (the entry report
  // decides how many of an entry's bytes are dumped). Returns false when the source ended first:
  // the dump then stops after the last byte it holds. It also stops early, quietly, once out has
  // failed.
  bool Dump(ByteSource& source, uint32_t dataptr, uint32_t datalen, Output& out,
            TextStyle style = TextStyle::kPlain);

 private:
  RowWriter writer_;
  // From new[], so aligned for any word, and so is every row in it
  // (kRowBytes apart): the aligned-stores row writer reads aligned data a
  // word at a time, other data by bytes.
  std::unique_ptr<uint8_t[]> chunk_;
};

}  // namespace pelmar
