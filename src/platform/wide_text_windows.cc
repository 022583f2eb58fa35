// Text between UTF-8, as the tool holds it, and UTF-16, as Windows takes it.
#include <limits>

#include "platform/win32.h"

namespace pelmar::platform {

std::string ToUtf8(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // Given -1 as the length, the call counts the terminating zero too: "abc" gives 4, empty text 1,
  // and a failed call 0, so the last two both return an empty string.
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.pop_back();  // the terminating zero
  return out;
}

bool ToWide(const std::string& text, std::wstring* out) {
  out->clear();
  // MultiByteToWideChar fails on a length of 0, which would make empty text look invalid.
  if (text.empty()) return true;
  if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
  const int length = static_cast<int>(text.size());
  // Measures only; with an explicit length no terminating zero is counted, so out needs no
  // trimming.
  const int size =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (size <= 0) return false;
  out->resize(static_cast<size_t>(size));
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, out->data(),
                               size) == size;
}

}  // namespace pelmar::platform
