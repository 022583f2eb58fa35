// Standard output on Windows: what it is, the size of a write into it, and
// the sink that writes it, in UTF-16 characters to a console.
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/console_events_windows.h"
#include "platform/locale.h"
#include "platform/platform.h"
#include "platform/stdout_kind.h"
#include "platform/win32.h"
#include "terminal/console_calls.h"
#include "terminal/line_ends.h"
#include "terminal/utf16_text.h"
#include "text/colour.h"

namespace pelmar::platform {
namespace {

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
    BOOL ok = FALSE;
    {
      const ConsoleWriteGuard guard;
      if (!guard.taken()) return 0;
      ok = ::WriteConsoleW(console_, call_, static_cast<DWORD>(n), &written, nullptr);
    }
    // After a failed write the console gets the reset where it takes it.
    if (!ok || written == 0) EndColourNow();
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

}  // namespace

bool CloseStdout() {
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return true;
  return ::CloseHandle(handle) != 0;
}

StdoutSetup OpenStdout() {
  StdoutSetup setup;
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  setup.terminal = ::GetConsoleMode(handle, &mode) != 0;
  const StdoutKind kind = StdoutKindOf(handle, setup.terminal);
  setup.sink = std::make_unique<StdoutSink>(handle, kind == StdoutKind::kTerminal);
  setup.write_size = WriteSizeFor(kind);
  setup.name_rule = setup.terminal ? TerminalNameRule() : NameRule::kExact;
  setup.colour = ColourWanted(setup.terminal, std::getenv("NO_COLOR"),
                              std::getenv("CLICOLOR_FORCE"), std::getenv("TERM"));
  if (setup.colour && setup.terminal) {
    setup.restorer = TurnOnConsoleColour(handle);
    setup.colour = setup.restorer != nullptr;
  }
  return setup;
}

}  // namespace pelmar::platform
