// Starts a command inside the console this program was started in, with the
// console's own input and screen buffer as the command's standard input and
// output, and its own standard error handed on. The test harness starts it in
// a pseudo console, whose process may not get the console as its standard
// handles.
//
//   console_launcher [--code-page N] [--ctrl-event c|break MS|go] command [argument...]
//
// With --code-page the console's input and output code pages are set to N
// before the command starts. With --ctrl-event the launcher generates that
// console control event (Ctrl+C or Ctrl+Break) for every process on the
// console MS milliseconds after the command has started, or with "go" once
// a byte comes on the launcher's standard input (none comes when the pipe is
// closed first), and survives it itself. On its standard output the launcher writes the
// console's state before and after the command (see ConsoleState), and once
// the command has ended it writes kConsoleEndMark on the console, so that whoever
// reads the console knows that everything the command wrote has been shown.
// A start that failed with a passing error and is tried again is reported
// with a kStartTriedAgain line, and the console's state as the event is
// generated with a kStateAtEvent line. Exits with the command's exit status; after
// kTimeoutMs it kills the command and exits with kLauncherTimedOut.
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

// Sets the event given once a byte comes on standard input.
DWORD WINAPI WaitForGo(void* go) {
  char byte = 0;
  DWORD got = 0;
  if (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got == 1) {
    ::SetEvent(static_cast<HANDLE>(go));
  }
  return 0;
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
  bool event_on_go = false;
  if (argc > skip + 2 && std::wcscmp(argv[skip], L"--ctrl-event") == 0) {
    ctrl_event = true;
    event = std::wcscmp(argv[skip + 1], L"break") == 0 ? CTRL_BREAK_EVENT : CTRL_C_EVENT;
    event_on_go = std::wcscmp(argv[skip + 2], L"go") == 0;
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
  PROCESS_INFORMATION process{};
  for (int attempt = 1;; ++attempt) {
    if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                         &startup, &process)) {
      break;
    }
    const DWORD error = ::GetLastError();
    if (attempt < pelmar::testing::kStartAttempts) {
      Report(pelmar::testing::kStartTriedAgain + std::to_string(attempt) + ": " + ErrorText(error));
    }
    if (pelmar::testing::IsLastingStartError(error) || attempt == pelmar::testing::kStartAttempts) {
      Report("cannot start the command after " + std::to_string(attempt) +
             " tries: " + ErrorText(error));
      return static_cast<int>(kFailed);
    }
    ::Sleep(static_cast<DWORD>(100 * attempt));
  }
  DWORD status = 0;
  bool due = false;
  if (ctrl_event && event_on_go) {
    const HANDLE go = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The thread ends with the launcher if no byte comes.
    const HANDLE reader = ::CreateThread(nullptr, 0, WaitForGo, go, 0, nullptr);
    const HANDLE either[] = {process.hProcess, go};
    due = go != nullptr && reader != nullptr &&
          ::WaitForMultipleObjects(2, either, FALSE, kTimeoutMs) == WAIT_OBJECT_0 + 1 &&
          ::WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
  } else if (ctrl_event) {
    due = ::WaitForSingleObject(process.hProcess, event_after_ms) == WAIT_TIMEOUT;
  }
  ctrl_event = due;  // else the command ended first: the test sees the run uncut
  if (due) Report(pelmar::testing::kStateAtEvent + ConsoleState(in, out));
  // Taken before the event is generated, so that the time to the end holds
  // all that the command's handlers take.
  const ULONGLONG event_time = ::GetTickCount64();
  if (due && !::GenerateConsoleCtrlEvent(event, 0)) {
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
  if (ctrl_event) {
    Report(pelmar::testing::kEventToEnd + std::to_string(::GetTickCount64() - event_time));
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
