// The Win32 API for the platform layer's Windows files, and what they share.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace pelmar::platform {

// ReadFile and WriteFile take a 32-bit count: a call asks for at most this.
inline DWORD CallSize(size_t n) {
  constexpr size_t kMaxCall = size_t{1} << 30;
  return static_cast<DWORD>(std::min(n, kMaxCall));
}

// UTF-16 text from the system as UTF-8; empty when there is none.
std::string ToUtf8(const wchar_t* text);

// UTF-8 text as UTF-16 for the system; false when text is not valid UTF-8.
bool ToWide(const std::string& text, std::wstring* out);

}  // namespace pelmar::platform
