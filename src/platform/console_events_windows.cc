// Console control events while colour is on a console: each first resets
// the colour and restores the console's mode.
#include "platform/console_events_windows.h"

#include <iterator>

#include "text/text_style.h"

namespace pelmar::platform {
namespace {

// Held for each console write call; the control handler takes it and keeps
// it, so that nothing the run writes can follow the reset.
SRWLOCK g_console_lock = SRWLOCK_INIT;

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

}  // namespace

ConsoleWriteGuard::ConsoleWriteGuard() { ::AcquireSRWLockExclusive(&g_console_lock); }

ConsoleWriteGuard::~ConsoleWriteGuard() { ::ReleaseSRWLockExclusive(&g_console_lock); }

std::unique_ptr<TerminalRestorer> TurnOnConsoleColour(HANDLE console) {
  auto colour = std::make_unique<ConsoleColour>(console);
  if (!colour->enabled()) return nullptr;
  return colour;
}

}  // namespace pelmar::platform
