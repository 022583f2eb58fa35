/*
 * Writes a coloured row in two halves straight into the caller's buffer, each returning the new
 * end. A colour sequence is written only where the byte class changes, so runs of one class share
 * it, and each half sets its own starting style.
 */
#include "dump/coloured_rows.h"

#include <cstring>

#include "dump/hex_text.h"

namespace pelmar {
namespace {

char* Put(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

}  // namespace

char* PutColouredHex(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                     size_t n) {
  p = Put(p, sgr::kDim);
  p = PutLabel(p, prefix, row_offset);
  // Matches no class, so the first byte always writes its colour, which also ends the label's
  // dimming.
  int current = -1;
  for (size_t i = 0; i < n; ++i) {
    const auto cls = static_cast<int>(ClassOf(bytes[i]));
    if (cls != current) p = Put(p, kClassColour[static_cast<size_t>(cls)]);
    current = cls;
    std::memcpy(p, kHex.group[bytes[i]].data(), 3);
    p += 3;
  }
  // Keeps the column aligned on a short row: 5 bytes leave 3 * 11 = 33 spaces.
  const size_t pad = 3 * (kRowBytes - n);
  std::memset(p, ' ', pad);
  return p + pad;
}

char* PutColouredColumn(char* p, const uint8_t* bytes, size_t n) {
  p = Put(p, sgr::kReset);
  *p++ = '|';
  *p++ = ' ';
  int current = -1;
  for (size_t i = 0; i < n; ++i) {
    const auto cls = static_cast<int>(ClassOf(bytes[i]));
    if (cls != current) p = Put(p, kClassColour[static_cast<size_t>(cls)]);
    current = cls;
    *p++ = kHex.shown[bytes[i]];
  }
  p = Put(p, sgr::kReset);
  *p++ = '\n';
  return p;
}

}  // namespace pelmar
