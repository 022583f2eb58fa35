// Test processes on Windows: CreateProcess with pipes, named pipes as input.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <stdexcept>
#include <thread>

#include "support/process.h"

namespace pelmar::testing {
namespace {

constexpr DWORD kTimeoutMs = 60 * 1000;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + " failed");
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

}  // namespace

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out_read = nullptr;
  HANDLE out_write = nullptr;
  HANDLE err_read = nullptr;
  HANDLE err_write = nullptr;
  Check(::CreatePipe(&out_read, &out_write, &inherit, 0) != 0, "CreatePipe");
  Check(::CreatePipe(&err_read, &err_write, &inherit, 0) != 0, "CreatePipe");
  ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  HANDLE in_read = nullptr;
  if (!options.close_stdin) {
    in_read = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            OPEN_EXISTING, 0, nullptr);
  }
  HANDLE stdout_handle = out_write;
  HANDLE stdout_file = nullptr;
  // A pseudo console is not there yet: StdoutTo::kTerminal gets the pipe.
  if (options.stdout_to == StdoutTo::kClosed) {
    stdout_handle = nullptr;
  } else if (options.stdout_to == StdoutTo::kFile) {
    stdout_file = ::CreateFileW(Wide(options.stdout_path).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    Check(stdout_file != INVALID_HANDLE_VALUE, "open stdout file");
    stdout_handle = stdout_file;
  }

  std::wstring command = Quote(Wide(program));
  for (const std::string& arg : args) command += L" " + Quote(Wide(arg));
  std::wstring environment = EnvironmentBlock(options);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = stdout_handle;
  startup.hStdError = err_write;
  PROCESS_INFORMATION process{};
  const BOOL started =
      ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                       environment.data(), nullptr, &startup, &process);
  ::CloseHandle(out_write);
  ::CloseHandle(err_write);
  if (in_read != nullptr && in_read != INVALID_HANDLE_VALUE) ::CloseHandle(in_read);
  if (stdout_file != nullptr) ::CloseHandle(stdout_file);
  Check(started != 0, "CreateProcessW");

  ProcessResult result;
  std::thread out_reader(Drain, out_read, &result.raw_out, options.read_limit);
  std::thread err_reader(Drain, err_read, &result.err, -1);
  if (::WaitForSingleObject(process.hProcess, kTimeoutMs) == WAIT_TIMEOUT) {
    result.timed_out = true;
    ::TerminateProcess(process.hProcess, 1);
    ::WaitForSingleObject(process.hProcess, INFINITE);
  }
  out_reader.join();
  err_reader.join();
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  result.status = static_cast<int>(code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  result.out = FromPlatformLineEnds(result.raw_out, &result.line_ends_ok);
  return result;
}

bool HasPseudoTerminals() { return false; }
bool HasFifosAndDevices() { return false; }
int BrokenPipeSignal() { return 0; }
bool UnderEmulator() { return false; }
bool HasIoShim() { return false; }
bool HasAddressSpaceLimit() { return false; }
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
