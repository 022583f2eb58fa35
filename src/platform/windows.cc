// The platform layer on Windows (Win32 API).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <limits>

#include "container/raw_file.h"
#include "line_ends.h"
#include "platform/platform.h"

namespace pelmar::platform {
namespace {

// ReadFile and WriteFile take a 32-bit count.
constexpr size_t kMaxCall = size_t{1} << 30;

DWORD CallSize(size_t n) { return static_cast<DWORD>(std::min(n, kMaxCall)); }

std::string ToUtf8(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.pop_back();  // the terminating zero
  return out;
}

// False when text is not valid UTF-8.
bool ToWide(const std::string& text, std::wstring* out) {
  out->clear();
  if (text.empty()) return true;
  if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
  const int length = static_cast<int>(text.size());
  const int size =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (size <= 0) return false;
  out->resize(static_cast<size_t>(size));
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, out->data(),
                               size) == size;
}

ReadResult FromCall(BOOL ok, DWORD got) {
  if (ok) return got > 0 ? ReadResult{ReadStatus::kData, got} : ReadResult{ReadStatus::kEnd, 0};
  const DWORD error = ::GetLastError();
  // The end of a disk file, or a pipe whose writer has closed it.
  if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return {ReadStatus::kEnd, 0};
  return {ReadStatus::kError, 0};
}

// An open handle, owned and closed.
class WindowsFile final : public RawFile {
 public:
  explicit WindowsFile(HANDLE handle) : handle_(handle) {}
  ~WindowsFile() override { ::CloseHandle(handle_); }
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;

  ReadResult ReadSomeAt(uint64_t offset, uint8_t* dst, size_t n) override {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const BOOL ok = ::ReadFile(handle_, dst, CallSize(n), &got, &at);
    return FromCall(ok, got);
  }
  ReadResult ReadSome(uint8_t* dst, size_t n) override {
    DWORD got = 0;
    const BOOL ok = ::ReadFile(handle_, dst, CallSize(n), &got, nullptr);
    return FromCall(ok, got);
  }

 private:
  HANDLE handle_;
};

class HandleSink final : public StreamSink {
 public:
  explicit HandleSink(HANDLE handle) : handle_(handle) {}

 protected:
  WriteResult WriteSome(const char* data, size_t n) override {
    DWORD written = 0;
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE ||
        !::WriteFile(handle_, data, CallSize(n), &written, nullptr) || written == 0) {
      return {};
    }
    return {WriteStatus::kWritten, written};
  }

 private:
  HANDLE handle_;
};

// Standard output as text: every LF goes out as CR LF.
class StdoutSink final : public ByteSink {
 public:
  StdoutSink() : raw_(::GetStdHandle(STD_OUTPUT_HANDLE)), text_(raw_) {}
  bool Write(const char* data, size_t n) override { return text_.Write(data, n); }

 private:
  HandleSink raw_;
  CrLfSink text_;
};

}  // namespace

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

std::unique_ptr<ByteSource> FileOpener::Open(const std::string& path) {
  std::wstring wide;
  if (path.empty() || !ToWide(path, &wide)) return nullptr;
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened.
  const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const bool positional = ::GetFileType(handle) == FILE_TYPE_DISK;
  return MakeContainerSource(std::make_unique<WindowsFile>(handle), positional);
}

StdoutStream OpenStdout(StdoutKind kind) {
  return {std::make_unique<StdoutSink>(), WriteSizeFor(kind)};
}

bool StdoutIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

StdoutKind StdoutKindOf() {
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return StdoutKind::kFile;
    case FILE_TYPE_CHAR:
      return StdoutIsTerminal() ? StdoutKind::kTerminal : StdoutKind::kDevice;
    case FILE_TYPE_PIPE:
      return StdoutKind::kPipe;
    default:
      return StdoutKind::kOther;
  }
}

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

TerminalColour::TerminalColour() {
  const HANDLE console = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(console, &mode)) return;
  saved_mode_ = mode;
  enabled_ = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
             ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

TerminalColour::~TerminalColour() {
  if (enabled_) ::SetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), saved_mode_);
}

// The console shows 0x80-0x9F as characters in every code page but UTF-8.
NameRule TerminalNameRule() {
  return ::GetConsoleOutputCP() == CP_UTF8 ? NameRule::kUtf8 : NameRule::kControlsOnly;
}

}  // namespace pelmar::platform
