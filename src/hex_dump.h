// The hex dump of an item's data: rows of up to 16 bytes with a label, hex
// groups and a printable column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "container/byte_source.h"
#include "output.h"
#include "row_writers.h"

namespace pelmar {

inline constexpr size_t kRowBytes = 16;
// A full row and its line end: label 19, groups 48, "| " 2, column 16, "\n".
inline constexpr size_t kMaxRowText = 86;
static_assert(kMaxRowText <= Output::kMinCapacity);

// Streams data blocks of any length through one fixed chunk.
class HexDumper {
 public:
  static constexpr size_t kChunkSize = size_t{64} * 1024;  // a multiple of kRowBytes

  // Full rows go through writer, the fastest this machine has by default;
  // with colour, every row goes through the coloured writer instead.
  explicit HexDumper(const RowWriter& writer = FastestRowWriter(), bool colour = false);

  // Dumps datalen bytes at dataptr; a datalen of 0x80000000 or more, a
  // negative count to the format, dumps nothing. Returns false when the source
  // ended first: the dump then stops after the last byte it holds. It also
  // stops early, quietly, once out has failed.
  bool Dump(ByteSource& source, uint32_t dataptr, uint32_t datalen, Output& out);

 private:
  RowWriter writer_;
  bool colour_;
  std::unique_ptr<uint8_t[]> chunk_;
};

}  // namespace pelmar
