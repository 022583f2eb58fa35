// The portable row writer and the label that every row writer shares. A row
// of n bytes is 69 + n characters and a line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hex_dump.h"
#include "hex_text.h"

namespace pelmar::rows {

// "DDDDDDDD+" for a block at dataptr; the same in every row of the block.
inline void MakePrefix(char* prefix, uint32_t dataptr) {
  PutHex8(prefix, dataptr);
  prefix[8] = '+';
}

inline char* PutLabel(char* p, const char* prefix, uint32_t row_offset) {
  std::memcpy(p, prefix, 9);
  p = PutHex8(p + 9, row_offset);
  p[0] = ':';
  p[1] = ' ';
  return p + 2;
}

// Any row of n (1..16) bytes, from the lookup tables.
inline char* PutRow(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                    size_t n) {
  p = PutLabel(p, prefix, row_offset);
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(p, kHex.group[bytes[i]].data(), 3);
    p += 3;
  }
  const size_t pad = 3 * (kRowBytes - n);
  std::memset(p, ' ', pad);
  p += pad;
  *p++ = '|';
  *p++ = ' ';
  for (size_t i = 0; i < n; ++i) p[i] = kHex.shown[bytes[i]];
  p += n;
  *p++ = '\n';
  return p;
}

}  // namespace pelmar::rows
