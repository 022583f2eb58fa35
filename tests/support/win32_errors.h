// Windows errors as the test harness and the console launcher report them.
// Include after <windows.h>.
#pragma once

#include <string>

namespace pelmar::testing {

// The system's text for an error code, without its line end, and the code.
inline std::string ErrorText(DWORD code) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string out = length > 0 && text != nullptr ? std::string(text, length) : "";
  if (text != nullptr) ::LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) {
    out.pop_back();
  }
  if (out.empty()) out = "unknown error";
  return out + " (error " + std::to_string(code) + ")";
}

// Errors of CreateProcessW that say the command itself cannot be started;
// any other is taken for the system's passing trouble (under wine on a busy
// machine, a process that fails to come up), and the start is tried again.
inline bool IsLastingStartError(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_INVALID_PARAMETER:
    case ERROR_DIRECTORY:
      return true;
    default:
      return false;
  }
}

// How often a start is tried; after a failed try, a pause of 100 ms times its number.
inline constexpr int kStartAttempts = 4;

}  // namespace pelmar::testing
