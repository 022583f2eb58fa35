// The argument vector on Windows: taken from the wide command line and
// handed on as UTF-8, so that no character is lost.
#include "platform/win32.h"
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/platform.h"

namespace pelmar::platform {

std::vector<std::string> Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr)
    return argc <= 1 ? std::vector<std::string>{} : std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(ToUtf8(wide[i]));
  ::LocalFree(wide);
  return args;
}

}  // namespace pelmar::platform
