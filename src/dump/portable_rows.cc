#include "dump/portable_rows.h"

namespace pelmar {

char* PutFullRowsPortable(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                          size_t count) {
  for (size_t row = 0; row < count; ++row) {
    p = PutRowPortable(p, prefix, row_offset, bytes, kRowBytes);
    bytes += kRowBytes;
    row_offset += static_cast<uint32_t>(kRowBytes);
  }
  return p;
}

}  // namespace pelmar
