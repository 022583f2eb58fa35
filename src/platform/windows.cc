// The platform layer on Windows (Win32 API).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "colour.h"
#include "console_calls.h"
#include "container/raw_file.h"
#include "line_ends.h"
#include "platform/platform.h"
#include "platform/stdout_kind.h"
#include "text_style.h"
#include "utf16_text.h"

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

// Held for each console write call; the control handler takes it and keeps
// it, so that nothing the run writes can follow the reset.
SRWLOCK g_console_lock = SRWLOCK_INIT;

// A console, written in UTF-16 so that what it shows does not depend on its
// code page. A UTF-8 sequence cut at the end of one write is completed by the
// next.
class ConsoleSink final : public ByteSink, private ConsoleCall {
 public:
  explicit ConsoleSink(HANDLE console) : console_(console) {}
  ~ConsoleSink() override {
    text_.clear();
    encoder_.Finish(&text_);
    WriteText();
  }
  ConsoleSink(const ConsoleSink&) = delete;
  ConsoleSink& operator=(const ConsoleSink&) = delete;

  bool Write(const char* data, size_t n) override {
    text_.clear();
    encoder_.Encode(std::string_view(data, n), &text_);
    return WriteText();
  }

 private:
  // Characters a call: a console takes only so much at once.
  static constexpr size_t kConsoleCall = 8 * 1024;

  bool WriteText() { return WriteInWholeCharacters(text_, kConsoleCall, *this); }

  size_t WriteUnits(const char16_t* units, size_t n) override {
    std::copy_n(units, n, call_);
    DWORD written = 0;
    ::AcquireSRWLockExclusive(&g_console_lock);
    const BOOL ok = ::WriteConsoleW(console_, call_, static_cast<DWORD>(n), &written, nullptr);
    ::ReleaseSRWLockExclusive(&g_console_lock);
    return ok ? written : 0;
  }

  HANDLE console_;
  Utf16Encoder encoder_;
  std::u16string text_;
  wchar_t call_[kConsoleCall];
};

// Standard output as text: every LF goes out as CR LF. A console gets the
// text as characters, anything else the bytes.
class StdoutSink final : public ByteSink {
 public:
  StdoutSink(HANDLE handle, bool console)
      : handle_(handle),
        console_(console ? std::make_unique<ConsoleSink>(handle_) : nullptr),
        raw_(handle_),
        text_(console_ ? static_cast<ByteSink&>(*console_) : raw_) {}
  bool Write(const char* data, size_t n) override { return text_.Write(data, n); }

 private:
  HANDLE handle_;
  std::unique_ptr<ConsoleSink> console_;
  HandleSink raw_;
  CrLfSink text_;
};

StdoutKind StdoutKindOf(HANDLE handle, bool console) {
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return StdoutKind::kFile;
    case FILE_TYPE_CHAR:
      return console ? StdoutKind::kTerminal : StdoutKind::kDevice;
    case FILE_TYPE_PIPE:
      return StdoutKind::kPipe;
    default:
      return StdoutKind::kOther;
  }
}

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

// The console and its mode before colour was turned on, for the control
// handler, which runs on a thread of its own.
HANDLE g_console = nullptr;
DWORD g_saved_mode = 0;

// Resets the colour and restores the console's mode, then hands the event
// on to the default handler, which ends the process. It runs on a thread of
// its own while the run may be writing: it waits for a write call that has
// begun and keeps the run from making another.
BOOL WINAPI OnControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    ::AcquireSRWLockExclusive(&g_console_lock);  // never released: the process ends
    static constexpr wchar_t kReset[] = L"\x1b[0m";
    static_assert(std::size(kReset) - 1 == sgr::kReset.size());
    DWORD written = 0;
    ::WriteConsoleW(g_console, kReset, static_cast<DWORD>(std::size(kReset) - 1), &written,
                    nullptr);
    ::SetConsoleMode(g_console, g_saved_mode);
  }
  return FALSE;
}

// Turns on the console's virtual-terminal processing while it lives, and
// restores the mode, on a console control event too.
class ConsoleColour final : public TerminalRestorer {
 public:
  explicit ConsoleColour(HANDLE console) {
    DWORD mode = 0;
    if (!::GetConsoleMode(console, &mode)) return;
    g_console = console;
    g_saved_mode = mode;
    enabled_ = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
               ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    if (enabled_) ::SetConsoleCtrlHandler(OnControl, TRUE);
  }
  ~ConsoleColour() override {
    if (!enabled_) return;
    ::SetConsoleCtrlHandler(OnControl, FALSE);
    ::SetConsoleMode(g_console, g_saved_mode);
  }
  ConsoleColour(const ConsoleColour&) = delete;
  ConsoleColour& operator=(const ConsoleColour&) = delete;

  // False when the console cannot show colour.
  bool enabled() const { return enabled_; }

 private:
  bool enabled_ = false;
};

// Windows has no name for standard input, so the name scripts use for it
// elsewhere stands for it here too. It is read whole first, as a pipe is,
// whatever it is.
constexpr std::string_view kStdinName = "/dev/stdin";

std::unique_ptr<ByteSource> OpenStdin() {
  const HANDLE process = ::GetCurrentProcess();
  const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  HANDLE own = nullptr;
  if (in == nullptr || in == INVALID_HANDLE_VALUE ||
      !::DuplicateHandle(process, in, process, &own, GENERIC_READ, FALSE, 0)) {
    return nullptr;
  }
  return MakeContainerSource(std::make_unique<WindowsFile>(own), false);
}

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
  if (path == kStdinName) return OpenStdin();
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

StdoutSetup OpenStdout() {
  StdoutSetup setup;
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  setup.terminal = ::GetConsoleMode(handle, &mode) != 0;
  const StdoutKind kind = StdoutKindOf(handle, setup.terminal);
  setup.sink = std::make_unique<StdoutSink>(handle, kind == StdoutKind::kTerminal);
  setup.write_size = WriteSizeFor(kind);
  // The console is written in UTF-16 from UTF-8 (see ConsoleSink), so names
  // are shown as on a UTF-8 terminal, whatever the code page.
  setup.names = setup.terminal ? NameRule::kUtf8 : NameRule::kExact;
  setup.colour = ColourWanted(setup.terminal, std::getenv("NO_COLOR"),
                              std::getenv("CLICOLOR_FORCE"), std::getenv("TERM"));
  if (setup.colour && setup.terminal) {
    auto colour = std::make_unique<ConsoleColour>(handle);
    setup.colour = colour->enabled();
    setup.restorer = std::move(colour);
  }
  return setup;
}

}  // namespace pelmar::platform
