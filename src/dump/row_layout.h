// The layout of a dump row, which every row writer follows, and its label.
//
//   0         9        19                                              67 69               85
//   DDDDDDDD+RRRRRRRR: XX XX XX XX XX XX XX XX XX XX XX XX XX XX XX XX | cccccccccccccccc\n
//
// D: the block's data pointer, R: the row's offset in the block, XX: the hex
// groups, c: the printable column. A row of n bytes pads its groups to the
// full width and has n column characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dump/hex_text.h"

namespace pelmar {

inline constexpr size_t kRowBytes = 16;
inline constexpr size_t kPrefixSize = 9;                        // "DDDDDDDD+"
inline constexpr size_t kLabelSize = kPrefixSize + 8 + 2;       // and "RRRRRRRR: "
inline constexpr size_t kGroupsAt = kLabelSize;                 // "XX " for each byte
inline constexpr size_t kBarAt = kGroupsAt + 3 * kRowBytes;     // "| "
inline constexpr size_t kColumnAt = kBarAt + 2;                 // one character a byte
inline constexpr size_t kFullRowEndAt = kColumnAt + kRowBytes;  // a full row's line end
inline constexpr size_t kMaxRowText = kFullRowEndAt + 1;        // a full row and its line end

// The prefix "DDDDDDDD+" of every row of a block at dataptr.
inline void MakePrefix(char* prefix, uint32_t dataptr) {
  PutHex8(prefix, dataptr);
  prefix[8] = '+';
}

// Writes the label of the row at row_offset and returns the end.
inline char* PutLabel(char* p, const char* prefix, uint32_t row_offset) {
  std::memcpy(p, prefix, kPrefixSize);
  p = PutHex8(p + kPrefixSize, row_offset);
  p[0] = ':';
  p[1] = ' ';
  return p + 2;
}

}  // namespace pelmar
