// The portable row writer, from the lookup tables: any row, and full rows
// many at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dump/hex_text.h"
#include "dump/row_layout.h"

namespace pelmar {

// Writes the row of n (1..16) bytes at row_offset and returns the end: at
// most kMaxRowText characters.
inline char* PutRowPortable(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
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

// Writes count full rows, the first at row_offset; see FullRowsFunction. It
// is one of the two forms below, the one for this machine.
char* PutFullRowsPortable(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                          size_t count);

// The same rows by stores of whole words wherever they fall.
char* PutFullRowsUnaligned(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                           size_t count);

// The same rows by aligned stores only, for machines where an unaligned one
// traps or is slow.
char* PutFullRowsAligned(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                         size_t count);

}  // namespace pelmar
