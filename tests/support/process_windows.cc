// Test processes on Windows: CreateProcess with pipes or a pseudo console,
// named pipes as input.
#ifndef NOMINMAX
#define NOMINMAX
#endif
// The pseudo console's API is declared from Windows 10 1809 on.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#ifndef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000006
#endif
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/console_launcher.h"
#include "support/process.h"
#include "support/win32_errors.h"

#ifndef PELMAR_CONSOLE_LAUNCHER
#error "PELMAR_CONSOLE_LAUNCHER must name the console launcher"
#endif

namespace pelmar::testing {
namespace {

constexpr DWORD kTimeoutMs = 60 * 1000;
constexpr DWORD kMarkTimeoutMs = 10 * 1000;  // from the launcher's end to its mark

// Throws, naming the call and the error it left in GetLastError, when ok is false.
void Check(bool ok, const char* what) {
  if (!ok) {
    const DWORD code = ::GetLastError();
    throw std::runtime_error(std::string(what) + " failed: " + ErrorText(code));
  }
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

// Quotes one argument so that the C runtime's parser gives it back unchanged.
std::wstring Quote(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < arg.size() && arg[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == arg.size()) {
      out.append(2 * backslashes, L'\\');
      break;
    }
    out.append(arg[i] == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    out.push_back(arg[i]);
  }
  out.push_back(L'"');
  return out;
}

// The current environment with options.env applied, as a block for CreateProcessW.
std::wstring EnvironmentBlock(const ProcessOptions& options) {
  std::map<std::wstring, std::wstring> vars;  // upper-case name -> "Name=value"
  wchar_t* block = ::GetEnvironmentStringsW();
  for (const wchar_t* p = block; *p != L'\0'; p += std::wcslen(p) + 1) {
    const std::wstring entry = p;
    const size_t equals = entry.find(L'=', 1);
    if (equals == std::wstring::npos) continue;
    std::wstring key = entry.substr(0, equals);
    std::transform(key.begin(), key.end(), key.begin(), ::towupper);
    vars[key] = entry;
  }
  ::FreeEnvironmentStringsW(block);
  for (const auto& [name, value] : options.env) {
    std::wstring key = Wide(name);
    std::transform(key.begin(), key.end(), key.begin(), ::towupper);
    if (value) {
      vars[key] = Wide(name) + L"=" + Wide(*value);
    } else {
      vars.erase(key);
    }
  }
  std::wstring out;
  for (const auto& [key, entry] : vars) out += entry + L'\0';
  out += L'\0';
  return out;
}

// Reads a pipe to its end (or to limit bytes, then closes it).
void Drain(HANDLE pipe, std::string* sink, long limit) {
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
    sink->append(buffer, got);
    if (limit >= 0 && static_cast<long>(sink->size()) >= limit) break;
  }
  ::CloseHandle(pipe);
}

// A pipe's two ends, closed with the object unless released.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  explicit Pipe(bool inherit_read, bool inherit_write) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Check(::CreatePipe(&read, &write, &inherit, 0) != 0, "CreatePipe");
    if (!inherit_read) ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    if (!inherit_write) ::SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0);
  }
  ~Pipe() {
    Close(&read);
    Close(&write);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  static void Close(HANDLE* handle) {
    if (*handle != nullptr && *handle != INVALID_HANDLE_VALUE) ::CloseHandle(*handle);
    *handle = nullptr;
  }
  HANDLE Release(HANDLE* handle) {
    const HANDLE out = *handle;
    *handle = nullptr;
    return out;
  }
};

// The console's width: wine's console takes every byte of an SGR sequence for
// a cell and breaks lines at the width even inside a sequence, so that the
// widest coloured row must fit.
constexpr SHORT kConsoleWidth = 1000;
constexpr SHORT kConsoleHeight = 50;

// A pipe for what the console emits: a named pipe, so that its read end can
// be read with a timeout.
void MakeScreenPipe(HANDLE* read, HANDLE* write) {
  static std::atomic<int> serial{0};
  const std::wstring name = L"\\\\.\\pipe\\pelmar-console-" +
                            std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(++serial);
  *read = ::CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr);
  Check(*read != INVALID_HANDLE_VALUE, "CreateNamedPipeW");
  *write = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (*write == INVALID_HANDLE_VALUE) ::CloseHandle(*read);
  Check(*write != INVALID_HANDLE_VALUE, "open the console's pipe");
}

// What the console emitted, read from its output pipe on a thread until the
// pipe ends or the reader is stopped. No wait here is without a timeout.
class ConsoleReader {
 public:
  explicit ConsoleReader(HANDLE pipe)
      : pipe_(pipe), event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    Check(event_ != nullptr, "CreateEventW");
    thread_ = std::thread([this] { Read(); });
  }
  ~ConsoleReader() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::CloseHandle(event_);
    ::CloseHandle(pipe_);
  }
  ConsoleReader(const ConsoleReader&) = delete;
  ConsoleReader& operator=(const ConsoleReader&) = delete;

  // False when the launcher's end mark has not come within the time.
  bool WaitForMark(DWORD ms) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] {
      return ended_ || text_.find(kConsoleEndMark) != std::string::npos;
    });
  }
  // False when the console has not shown n bytes within the time, or its
  // pipe has ended first.
  bool WaitForSize(size_t n, DWORD ms) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(ms),
                      [this, n] { return ended_ || text_.size() >= n; });
    return text_.size() >= n;
  }
  // Once the console is closed: everything read, when the pipe has ended
  // within the time, or else what had come.
  std::string Finish(DWORD ms) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return ended_; });
    }
    stop_ = true;
    thread_.join();
    return text_;
  }

 private:
  void Read() {
    std::vector<char> buffer(65536);
    while (!stop_) {
      OVERLAPPED at{};
      at.hEvent = event_;
      ::ResetEvent(event_);
      DWORD got = 0;
      if (!::ReadFile(pipe_, buffer.data(), static_cast<DWORD>(buffer.size()), &got, &at)) {
        if (::GetLastError() != ERROR_IO_PENDING) break;
        // Waits in slices, so that a stop is seen.
        while (::WaitForSingleObject(event_, 50) == WAIT_TIMEOUT) {
          if (stop_) {
            ::CancelIoEx(pipe_, &at);
            break;
          }
        }
        if (!::GetOverlappedResult(pipe_, &at, &got, TRUE)) break;
      }
      std::lock_guard lock(mutex_);
      text_.append(buffer.data(), got);
      changed_.notify_all();
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }

  HANDLE pipe_;
  HANDLE event_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
  std::string text_;
  std::thread thread_;
};

// What the pseudo console emits is its screen as a terminal would draw it:
// the text written, with CR LF line ends, and sequences of the console's
// own. These are removed here, and only here:
// - the initial clear, "ESC[2J ESC[m ESC[H", at the start;
// - cursor hide and show, "ESC[?25l" and "ESC[?25h";
// - erase to the end of the line, "ESC[K";
// - window titles, "ESC]0;" up to BEL;
// - the launcher's end mark and everything after it.
// The tool writes none of these itself, and on a console a name cannot carry
// an ESC.
std::string FromConsole(const std::string& raw) {
  std::string text = raw.substr(0, raw.find(kConsoleEndMark));
  const std::string clear = "\x1b[2J\x1b[m\x1b[H";
  if (text.compare(0, clear.size(), clear) == 0) text.erase(0, clear.size());
  for (const std::string added : {"\x1b[?25l", "\x1b[?25h", "\x1b[K"}) {
    for (size_t at = text.find(added); at != std::string::npos; at = text.find(added, at)) {
      text.erase(at, added.size());
    }
  }
  for (size_t at = text.find("\x1b]0;"); at != std::string::npos; at = text.find("\x1b]0;", at)) {
    const size_t end = text.find('\x07', at);
    text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
  }
  return text;
}

// The last SGR sequence in text before end, or "": the console draws the
// launcher's end mark with the attributes that the command left.
std::string LastSgrBefore(const std::string& text, size_t end) {
  if (end == std::string::npos) return {};
  for (size_t esc = text.rfind('\x1b', end); esc != std::string::npos && esc > 0;
       esc = text.rfind('\x1b', esc - 1)) {
    const size_t final_byte = text.find_first_not_of("[0123456789;", esc + 1);
    if (final_byte < end && text[final_byte] == 'm' && text[esc + 1] == '[') {
      return text.substr(esc, final_byte + 1 - esc);
    }
  }
  return {};
}

// CreateProcessW with inherited handles, tried again while it fails with a
// passing error (see IsLastingStartError).
// On failure *error is the last error and *attempts the number of tries.
bool StartProcess(std::wstring* command, DWORD flags, std::wstring* environment,
                  STARTUPINFOW* startup, PROCESS_INFORMATION* process, DWORD* error,
                  int* attempts) {
  for (*attempts = 1;; ++*attempts) {
    if (::CreateProcessW(nullptr, command->data(), nullptr, nullptr, TRUE, flags,
                         environment->data(), nullptr, startup, process) != 0) {
      return true;
    }
    *error = ::GetLastError();
    if (IsLastingStartError(*error) || *attempts == kStartAttempts) return false;
    ::Sleep(static_cast<DWORD>(100 * *attempts));
  }
}

// A started program (on a console, the launcher that runs it) and the
// harness's ends of its streams.
struct Child {
  PROCESS_INFORMATION process{};
  HANDLE job = nullptr;  // on a console, the launcher and the program's
  HPCON console = nullptr;
  std::unique_ptr<ConsoleReader> console_reader;
  std::unique_ptr<Pipe> keys;  // the console's input, open while the console lives
  HANDLE out = nullptr;        // stdout's read end (on a console, the launcher's)
  HANDLE err = nullptr;
  HANDLE feed = nullptr;  // stdin's write end, when the test gives the bytes
  HANDLE go = nullptr;    // the launcher's stdin, for an event due by bytes
  bool on_console = false;
};

// Makes the program's streams as the options ask (on a console, a pseudo
// console and the launcher in it) and starts it.
Child Start(const std::string& program, const std::vector<std::string>& args,
            const ProcessOptions& options) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const bool on_console = options.stdout_to == StdoutTo::kTerminal;
  Pipe out(false, true);
  Pipe err(false, true);
  std::optional<Pipe> in;
  HANDLE stdin_handle = nullptr;
  if (options.stdin_bytes) {
    in.emplace(true, false);
    stdin_handle = in->read;
  } else if (!options.stdin_path.empty()) {
    stdin_handle = ::CreateFileW(Wide(options.stdin_path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    Check(stdin_handle != INVALID_HANDLE_VALUE, "open stdin file");
  } else if (!options.close_stdin) {
    stdin_handle = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
    Check(stdin_handle != INVALID_HANDLE_VALUE, "open NUL");
  }
  // An event due once the console has shown so many bytes: the launcher
  // generates it when a byte comes on its stdin, which the program does not
  // get (its stdin is the console's).
  const bool event_by_bytes =
      on_console && options.console_event && options.console_event->after_bytes > 0;
  std::optional<Pipe> go;
  if (event_by_bytes) {
    if (stdin_handle != nullptr && stdin_handle != INVALID_HANDLE_VALUE && !in) {
      ::CloseHandle(stdin_handle);
    }
    go.emplace(true, false);
    stdin_handle = go->read;
  }
  // On a console the pipe is the launcher's stdout, which carries the
  // console's state; the program's stdout is the console.
  HANDLE stdout_handle = out.write;
  HANDLE stdout_file = nullptr;
  if (options.stdout_to == StdoutTo::kClosed) {
    stdout_handle = nullptr;
  } else if (options.stdout_to == StdoutTo::kFile) {
    stdout_file = ::CreateFileW(Wide(options.stdout_path).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    Check(stdout_file != INVALID_HANDLE_VALUE, "open stdout file");
    stdout_handle = stdout_file;
  }

  // On a console the launcher runs in it and starts the program.
  std::wstring command;
  if (on_console) {
    command = Quote(Wide(PELMAR_CONSOLE_LAUNCHER));
    if (options.console_code_page != 0) {
      command += L" --code-page " + std::to_wstring(options.console_code_page);
    }
    if (options.console_event) {
      command += options.console_event->ctrl_break ? L" --ctrl-event break " : L" --ctrl-event c ";
      command += options.console_event->after_bytes > 0
                     ? std::wstring(L"go")
                     : std::to_wstring(options.console_event->after_ms);
    }
    command += L" ";
  }
  command += Quote(Wide(program));
  for (const std::string& arg : args) command += L" " + Quote(Wide(arg));
  std::wstring environment = EnvironmentBlock(options);

  Child child;
  child.on_console = on_console;
  std::vector<char> attributes;
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup.StartupInfo;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = stdin_handle;
  startup.StartupInfo.hStdOutput = stdout_handle;
  startup.StartupInfo.hStdError = err.write;
  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  if (on_console) {
    child.keys = std::make_unique<Pipe>(false, false);
    HANDLE screen_read = nullptr;  // what the console emits
    HANDLE screen_write = nullptr;
    MakeScreenPipe(&screen_read, &screen_write);
    child.console_reader = std::make_unique<ConsoleReader>(screen_read);
    const HRESULT made = ::CreatePseudoConsole({kConsoleWidth, kConsoleHeight}, child.keys->read,
                                               screen_write, 0, &child.console);
    ::CloseHandle(screen_write);
    Pipe::Close(&child.keys->read);
    if (FAILED(made)) ::SetLastError(static_cast<DWORD>(made));
    Check(SUCCEEDED(made), "CreatePseudoConsole");
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributes.resize(size);
    startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    Check(::InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size) != 0,
          "InitializeProcThreadAttributeList");
    Check(
        ::UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE,
                                    child.console, sizeof child.console, nullptr, nullptr) != 0,
        "UpdateProcThreadAttribute");
    startup.StartupInfo.cb = sizeof startup;
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }
  // On a console the launcher and the program run in a job, so that a
  // timeout ends both, and nothing outlives the run.
  HANDLE& job = child.job;
  if (on_console) {
    job = ::CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    Check(job != nullptr && ::SetInformationJobObject(job, JobObjectExtendedLimitInformation,
                                                      &limits, sizeof limits) != 0,
          "CreateJobObjectW");
    flags |= CREATE_SUSPENDED;
  }
  PROCESS_INFORMATION& process = child.process;
  DWORD start_error = ERROR_SUCCESS;
  int attempts = 0;
  const bool started = StartProcess(&command, flags, &environment, &startup.StartupInfo, &process,
                                    &start_error, &attempts);
  if (started && job != nullptr) {
    if (!::AssignProcessToJobObject(job, process.hProcess)) {
      ::CloseHandle(job);
      job = nullptr;
    }
    ::ResumeThread(process.hThread);
  }
  if (started && attempts > 1) {
    std::cout << "the start of " << program << " was tried again: it took " << attempts
              << " tries, the last failure " << ErrorText(start_error) << "\n";
  }
  if (startup.lpAttributeList != nullptr) ::DeleteProcThreadAttributeList(startup.lpAttributeList);
  Pipe::Close(&out.write);
  Pipe::Close(&err.write);
  if (in) {
    Pipe::Close(&in->read);
  } else if (go) {
    Pipe::Close(&go->read);
  } else if (stdin_handle != nullptr && stdin_handle != INVALID_HANDLE_VALUE) {
    ::CloseHandle(stdin_handle);
  }
  if (stdout_file != nullptr) ::CloseHandle(stdout_file);
  if (!started) {
    if (child.console != nullptr) ::ClosePseudoConsole(child.console);
    if (job != nullptr) ::CloseHandle(job);
    throw std::runtime_error("CreateProcessW failed after " + std::to_string(attempts) +
                             (attempts == 1 ? " try: " : " tries: ") + ErrorText(start_error));
  }

  child.out = out.Release(&out.read);
  child.err = err.Release(&err.read);
  if (in) child.feed = in->Release(&in->write);
  if (go) child.go = go->Release(&go->write);
  return child;
}

// Reads the program's output and errors to their ends, feeds its stdin,
// sends the launcher its byte when the event is due by bytes, and waits for
// the program's end (killing it after the timeout) and, on a console, for
// the launcher's end mark; then closes the console.
void Pump(Child& child, const ProcessOptions& options, ProcessResult* result,
          std::string* launcher_out) {
  std::thread out_reader(Drain, child.out, child.on_console ? launcher_out : &result->raw_out,
                         options.read_limit);
  std::thread err_reader(Drain, child.err, &result->err, -1);
  std::thread feeder;
  if (child.feed != nullptr) {
    feeder = std::thread([pipe = child.feed, &bytes = *options.stdin_bytes] {
      size_t done = 0;
      while (done < bytes.size()) {
        DWORD put = 0;
        const DWORD n = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        if (!::WriteFile(pipe, bytes.data() + done, n, &put, nullptr) || put == 0) break;
        done += put;
      }
      ::CloseHandle(pipe);
    });
  }
  // Sends the launcher its byte once the console has shown enough, or gives
  // up when the launcher has ended or the time is out; closing the pipe
  // without a byte tells the launcher that no event is to come.
  std::thread event_sender;
  if (child.go != nullptr) {
    event_sender = std::thread([pipe = child.go, &reader = *child.console_reader,
                                bytes = options.console_event->after_bytes,
                                launcher = child.process.hProcess] {
      const ULONGLONG start = ::GetTickCount64();
      while (::GetTickCount64() - start < kTimeoutMs) {
        if (reader.WaitForSize(bytes, 50)) {
          DWORD put = 0;
          ::WriteFile(pipe, "g", 1, &put, nullptr);
          break;
        }
        if (::WaitForSingleObject(launcher, 0) != WAIT_TIMEOUT) break;
      }
      ::CloseHandle(pipe);
    });
  }
  if (::WaitForSingleObject(child.process.hProcess, kTimeoutMs) == WAIT_TIMEOUT) {
    result->timed_out = true;
    if (child.job != nullptr) ::TerminateJobObject(child.job, 1);
    ::TerminateProcess(child.process.hProcess, 1);
    ::WaitForSingleObject(child.process.hProcess, INFINITE);
  }
  if (event_sender.joinable()) event_sender.join();
  if (child.console != nullptr) {
    // Everything the program wrote has been shown once the mark has come.
    if (!result->timed_out && !child.console_reader->WaitForMark(kMarkTimeoutMs))
      result->timed_out = true;
    ::ClosePseudoConsole(child.console);
    child.keys.reset();
    const std::string screen = child.console_reader->Finish(kMarkTimeoutMs);
    result->raw_out = FromConsole(screen);
    result->console_end_look = LastSgrBefore(screen, screen.find(kConsoleEndMark));
  }
  if (child.job != nullptr) ::CloseHandle(child.job);
  out_reader.join();
  err_reader.join();
  if (feeder.joinable()) feeder.join();
}

// Removes every line of text that begins with prefix, and returns them
// without their line ends.
std::vector<std::string> TakeLines(std::string* text, const char* prefix) {
  std::vector<std::string> lines;
  for (size_t at = text->find(prefix); at != std::string::npos; at = text->find(prefix, at)) {
    if (at > 0 && (*text)[at - 1] != '\n') {
      ++at;
      continue;
    }
    const size_t end = text->find('\n', at);
    lines.push_back(text->substr(at, end - at));
    text->erase(at, end == std::string::npos ? end : end + 1 - at);
  }
  return lines;
}

// Takes the program's exit status, and on a console what the launcher
// reported: the console's state before and after, and the event's, with
// the console's state at the event in *at_event.
void Reap(const Child& child, std::string* launcher_out, ProcessResult* result,
          std::string* at_event) {
  std::string& launcher_out_text = *launcher_out;
  DWORD code = 0;
  ::GetExitCodeProcess(child.process.hProcess, &code);
  result->status = static_cast<int>(code);
  if (child.on_console && code == kLauncherTimedOut) result->timed_out = true;
  // The launcher's own failure is shown where the test looks for the
  // program's complaints.
  if (child.on_console && code == kLauncherFailed)
    result->err += "console launcher: " + launcher_out_text;
  ::CloseHandle(child.process.hThread);
  ::CloseHandle(child.process.hProcess);
  if (child.on_console) {
    for (const std::string& line : TakeLines(&launcher_out_text, kNoControlEvent)) {
      result->console_event_error = line;
    }
    for (const std::string& line : TakeLines(&launcher_out_text, kEventToEnd)) {
      result->console_event_to_end_ms = std::stol(line.substr(std::strlen(kEventToEnd)));
    }
    for (const std::string& line : TakeLines(&launcher_out_text, kStateAtEvent)) {
      *at_event = line.substr(std::strlen(kStateAtEvent));
    }
    for (const std::string& line : TakeLines(&launcher_out_text, kStartTriedAgain)) {
      std::cout << "console launcher: " << line << "\n";
    }
    const size_t line_end = launcher_out_text.find('\n');
    result->console_before = launcher_out_text.substr(0, line_end);
    if (line_end != std::string::npos) {
      result->console_after = launcher_out_text.substr(line_end + 1);
      result->console_after = result->console_after.substr(0, result->console_after.find('\n'));
    }
  }
  result->out = FromPlatformLineEnds(result->raw_out, &result->line_ends_ok);
}

// On a console, *at_event is the console's state as the control event came.
ProcessResult RunOnce(const std::string& program, const std::vector<std::string>& args,
                      const ProcessOptions& options, std::string* at_event) {
  Child child = Start(program, args, options);
  ProcessResult result;
  std::string launcher_out;
  Pump(child, options, &result, &launcher_out);
  Reap(child, &launcher_out, &result, at_event);
  return result;
}

// Under wine, a console control event that lands while wine's own code
// starts the program can leave the process hanging before the program has
// run at all (wine's host C library reports it on the test's own stderr).
// Such a run timed out with nothing of the program's on the console and the
// console as it was before, at the event and after the run: each program
// started with an event (the tool, the console turn holder) turns the
// console's colour on first.
// Any other run that a control event was to end and that timed out is a
// hang of the program's own.
bool WineLeftItUnstarted(const ProcessOptions& options, const ProcessResult& result,
                         const std::string& at_event) {
  return options.console_event && result.timed_out && UnderWine() && result.raw_out.empty() &&
         !result.console_before.empty() && at_event == result.console_before &&
         result.console_after == result.console_before;
}

}  // namespace

// A run that wine left unstarted is made once more, and the test's output
// says so; a run that a control event was to end and that timed out
// otherwise, or twice, fails the test here, so that no second run of the
// caller's can pass in its place.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
  std::string at_event;
  ProcessResult result = RunOnce(program, args, options, &at_event);
  const bool unstarted = WineLeftItUnstarted(options, result, at_event);
  if (unstarted) {
    std::cout << "wine left " << program << " unstarted: the run timed out after the console "
              << "control event, with nothing shown on the console and the console as before "
              << "at the event and after the run (" << result.console_after
              << "); the run is made again\n";
    result = RunOnce(program, args, options, &at_event);
  }
  if (options.console_event && result.timed_out) {
    const size_t shown = result.raw_out.size();
    ADD_FAILURE() << program << " did not end after the console control event"
                  << (unstarted ? ", in a second run" : "") << "; the console showed " << shown
                  << " bytes, ending "
                  << result.raw_out.substr(shown - std::min<size_t>(shown, 200))
                  << "; its mode before: " << result.console_before
                  << "; after: " << result.console_after;
  }
  return result;
}

bool HasPseudoTerminals() { return true; }
bool HasConsoles() { return true; }

bool UnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string AsTerminalShows(const std::string& text) {
  if (!UnderWine()) return text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0xF0 && byte <= 0xF4 && i + 3 < text.size()) {
      out += "\xEF\xBF\xBD\xEF\xBF\xBD";
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}
bool HasFifosAndDevices() { return false; }
int BrokenPipeSignal() { return 0; }
bool UnderEmulator() { return false; }
bool HasSignals() { return false; }
bool HasIoShim() { return false; }
bool HasAddressSpaceLimit() { return false; }
bool HasAllocationFaults() { return false; }
const char* PlatformLineEnd() { return "\r\n"; }

std::string CodesetUnder(const EnvChanges&) { return ""; }

bool MakeLocale(const std::string&, const std::string&, const std::string&, const std::string&,
                std::string* why) {
  *why = "Windows has no POSIX locales";
  return false;
}

struct PipeInput::State {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  std::atomic<bool> connected{false};
  std::thread writer;
};

PipeInput::PipeInput(const TempDir&, std::string bytes, FeedOptions feed)
    : state_(std::make_unique<State>()) {
  static std::atomic<int> serial{0};
  path_ = "\\\\.\\pipe\\pelmar-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
          std::to_string(++serial);
  state_->pipe = ::CreateNamedPipeW(Wide(path_).c_str(), PIPE_ACCESS_OUTBOUND,
                                    PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr);
  Check(state_->pipe != INVALID_HANDLE_VALUE, "CreateNamedPipeW");
  state_->writer = std::thread([this, bytes = std::move(bytes), feed] {
    const HANDLE pipe = state_->pipe;
    if (!::ConnectNamedPipe(pipe, nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED) {
      ::CloseHandle(pipe);
      return;
    }
    state_->connected = true;
    size_t done = 0;
    while (done < bytes.size()) {
      DWORD put = 0;
      const DWORD n = static_cast<DWORD>(std::min(feed.chunk, bytes.size() - done));
      if (!::WriteFile(pipe, bytes.data() + done, n, &put, nullptr) || put == 0) break;
      done += put;
      if (feed.pause.count() > 0) std::this_thread::sleep_for(feed.pause);
    }
    // The reader sees the end once the last byte is read and the pipe closed.
    ::FlushFileBuffers(pipe);
    ::CloseHandle(pipe);
  });
}

PipeInput::~PipeInput() {
  if (!state_->connected) {
    // Nobody opened the pipe: connect to it here, so the writer stops waiting.
    const HANDLE client =
        ::CreateFileW(Wide(path_).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (client != INVALID_HANDLE_VALUE) ::CloseHandle(client);
  }
  state_->writer.join();
}

}  // namespace pelmar::testing
