// Text copied into a buffer that has room for it, for the writers that fill
// the output buffer's room themselves.
#pragma once

#include <cstring>
#include <string_view>

namespace pelmar {

// Copies text to p and returns the end.
inline char* PutText(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

}  // namespace pelmar
