/*
 * Builds a coloured row in two halves, hex then column, writing a colour sequence only where the
 * byte class changes, so runs of one class share it.
 */
#include "dump/coloured_rows.h"

#include <cstring>

#include "dump/hex_text.h"
#include "text/put_text.h"

namespace pelmar {

char* PutColouredHex(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                     size_t n) {
  p = PutText(p, sgr::kDim);
  p = PutLabel(p, prefix, row_offset);
  // Matches no class, so the first byte writes its colour, which also ends the label's dimming.
  int current = -1;
  for (size_t i = 0; i < n; ++i) {
    const auto cls = static_cast<int>(ClassOf(bytes[i]));
    if (cls != current) p = PutText(p, kClassColour[static_cast<size_t>(cls)]);
    current = cls;
    std::memcpy(p, kHex.group[bytes[i]].data(), 3);
    p += 3;
  }
  // For n = 5, 33 blanks keep the bar aligned; n above kRowBytes would wrap.
  const size_t pad = 3 * (kRowBytes - n);
  std::memset(p, ' ', pad);
  return p + pad;
}

char* PutColouredColumn(char* p, const uint8_t* bytes, size_t n) {
  // The hex half leaves its last colour on.
  p = PutText(p, sgr::kReset);
  *p++ = '|';
  *p++ = ' ';
  int current = -1;
  for (size_t i = 0; i < n; ++i) {
    const auto cls = static_cast<int>(ClassOf(bytes[i]));
    if (cls != current) p = PutText(p, kClassColour[static_cast<size_t>(cls)]);
    current = cls;
    *p++ = kHex.shown[bytes[i]];
  }
  p = PutText(p, sgr::kReset);
  *p++ = '\n';
  return p;
}

}  // namespace pelmar
