// Starts a command inside the console this program was started in, with the
// console's own input and screen buffer as the command's standard input and
// output, and its own standard error handed on. The test harness starts it in
// a pseudo console, whose process may not get the console as its standard
// handles.
//
//   console_launcher [--code-page N] [--ctrl-event c|break MS] command [argument...]
//
// With --code-page the console's input and output code pages are set to N
// before the command starts. With --ctrl-event the launcher generates that
// console control event (Ctrl+C or Ctrl+Break) for every process on the
// console MS milliseconds after the command's first output, and survives it
// itself. On its standard output the launcher writes the
// console's state before and after the command (see ConsoleState), and once
// the command has ended it writes kConsoleEndMark on the console, so that whoever
// reads the console knows that everything the command wrote has been shown.
// Exits with the command's exit status; after kTimeoutMs it kills the command
// and exits with kLauncherTimedOut.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "support/console_launcher.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "support/win32_errors.h"

namespace {

using pelmar::testing::ErrorText;

constexpr DWORD kTimeoutMs = 50 * 1000;
constexpr DWORD kFirstOutputPollMs = 5;
constexpr DWORD kTimedOut = pelmar::testing::kLauncherTimedOut;
constexpr DWORD kFailed = pelmar::testing::kLauncherFailed;

// The output mode, input mode and code pages of the console, as one line.
std::string ConsoleState(HANDLE in, HANDLE out) {
  DWORD in_mode = 0;
  DWORD out_mode = 0;
  ::GetConsoleMode(in, &in_mode);
  ::GetConsoleMode(out, &out_mode);
  char line[160];
  std::snprintf(line, sizeof line, "output mode %#lx, input mode %#lx, output cp %u, input cp %u",
                static_cast<unsigned long>(out_mode), static_cast<unsigned long>(in_mode),
                ::GetConsoleOutputCP(), ::GetConsoleCP());
  return line;
}

void Report(const std::string& text) {
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  const std::string line = text + "\n";
  ::WriteFile(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

HANDLE OpenConsole(const wchar_t* name, SECURITY_ATTRIBUTES* inherit) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       inherit, OPEN_EXISTING, 0, nullptr);
}

// The rest of the command line after the given number of arguments, as it was written.
const wchar_t* CommandAfter(const wchar_t* line, int skip) {
  for (int i = 0; i < skip; ++i) {
    bool quoted = false;
    while (*line == L' ' || *line == L'\t') ++line;
    for (; *line != L'\0'; ++line) {
      if (*line == L'\\' && line[1] == L'"') {
        ++line;
      } else if (*line == L'"') {
        quoted = !quoted;
      } else if (!quoted && (*line == L' ' || *line == L'\t')) {
        break;
      }
    }
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

// Keeps the launcher alive through the control event it generates, and
// notes that the event came.
volatile LONG g_event_seen = 0;
BOOL WINAPI IgnoreControl(DWORD) {
  ::InterlockedExchange(&g_event_seen, 1);
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int skip = 1;
  UINT code_page = 0;
  if (argc > skip + 1 && std::wcscmp(argv[skip], L"--code-page") == 0) {
    code_page = static_cast<UINT>(std::wcstoul(argv[skip + 1], nullptr, 10));
    skip += 2;
  }
  bool ctrl_event = false;
  DWORD event = CTRL_C_EVENT;
  DWORD event_after_ms = 0;
  if (argc > skip + 2 && std::wcscmp(argv[skip], L"--ctrl-event") == 0) {
    ctrl_event = true;
    event = std::wcscmp(argv[skip + 1], L"break") == 0 ? CTRL_BREAK_EVENT : CTRL_C_EVENT;
    event_after_ms = static_cast<DWORD>(std::wcstoul(argv[skip + 2], nullptr, 10));
    skip += 3;
  }
  if (argc <= skip) return static_cast<int>(kFailed);
  if (ctrl_event && !::SetConsoleCtrlHandler(IgnoreControl, TRUE)) {
    Report("cannot handle control events: " + ErrorText(::GetLastError()));
    return static_cast<int>(kFailed);
  }

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE in = OpenConsole(L"CONIN$", &inherit);
  const HANDLE out = OpenConsole(L"CONOUT$", &inherit);
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE) {
    Report("no console: " + ErrorText(::GetLastError()));
    return static_cast<int>(kFailed);
  }
  if (code_page != 0 && (!::SetConsoleOutputCP(code_page) || !::SetConsoleCP(code_page))) {
    Report("cannot set the code page: " + ErrorText(::GetLastError()));
    return static_cast<int>(kFailed);
  }
  Report(ConsoleState(in, out));

  std::wstring command = CommandAfter(::GetCommandLineW(), skip);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  // Where the cursor is before the command writes anything.
  CONSOLE_SCREEN_BUFFER_INFO before{};
  const bool known = ::GetConsoleScreenBufferInfo(out, &before) != 0;
  PROCESS_INFORMATION process{};
  for (int attempt = 1;; ++attempt) {
    if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                         &startup, &process)) {
      break;
    }
    const DWORD error = ::GetLastError();
    if (pelmar::testing::IsLastingStartError(error) || attempt == pelmar::testing::kStartAttempts) {
      Report("cannot start the command after " + std::to_string(attempt) +
             " tries: " + ErrorText(error));
      return static_cast<int>(kFailed);
    }
    ::Sleep(static_cast<DWORD>(100 * attempt));
  }
  DWORD status = 0;
  // The delay counts from the command's first output: on a busy machine the
  // start of a process can take longer than the delay, and an event that
  // comes before the command is under way ends nothing.
  if (ctrl_event) {
    CONSOLE_SCREEN_BUFFER_INFO now{};
    for (DWORD waited = 0; known && waited < kTimeoutMs; waited += kFirstOutputPollMs) {
      if (!::GetConsoleScreenBufferInfo(out, &now) ||
          now.dwCursorPosition.X != before.dwCursorPosition.X ||
          now.dwCursorPosition.Y != before.dwCursorPosition.Y ||
          ::WaitForSingleObject(process.hProcess, kFirstOutputPollMs) != WAIT_TIMEOUT) {
        break;
      }
    }
  }
  if (ctrl_event && ::WaitForSingleObject(process.hProcess, event_after_ms) == WAIT_TIMEOUT &&
      !::GenerateConsoleCtrlEvent(event, 0)) {
    Report(pelmar::testing::kNoControlEvent + ErrorText(::GetLastError()));
    ctrl_event = false;
  }
  if (::WaitForSingleObject(process.hProcess, kTimeoutMs) == WAIT_TIMEOUT) {
    ::TerminateProcess(process.hProcess, kTimedOut);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    status = kTimedOut;
  } else {
    ::GetExitCodeProcess(process.hProcess, &status);
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // Every process on the console gets the event, the launcher too: when it
  // has not come here, it has not come to the command either.
  for (int wait = 0; ctrl_event && g_event_seen == 0 && wait < 20; ++wait) ::Sleep(50);
  if (ctrl_event && g_event_seen == 0) {
    Report(std::string(pelmar::testing::kNoControlEvent) + "it never came to the launcher");
  }
  Report(ConsoleState(in, out));

  DWORD written = 0;
  const std::string mark = pelmar::testing::kConsoleEndMark;
  ::WriteConsoleA(out, mark.data(), static_cast<DWORD>(mark.size()), &written, nullptr);
  return static_cast<int>(status);
}
