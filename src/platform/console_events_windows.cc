// Console control events while colour is on a console: each first resets
// the colour and restores the console's mode.
#include "platform/console_events_windows.h"

#include <algorithm>
#include <array>
#include <exception>
#include <iterator>

#include "text/text_style.h"

namespace pelmar::platform {
namespace {

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

// Who has the console: the run's write calls take it in turns, and the one
// who ends the colour (a control handler, or the run's end) takes it for
// good. An SRW lock cannot be waited for with a limit, and a control event
// must end the process even while a write call is held up (a selection in
// the console window, Pause), so the state is a word changed by interlocked
// exchanges, which the handler polls.
enum ConsoleState : LONG {
  kFree = 0,     // no write call is being made
  kWriting = 1,  // a write call is being made
  kEnding = 2,   // a control handler ends the process: a write call waits for it
  kClosed = 3,   // the run has ended the colour: no write call is made again
};
volatile LONG g_console_state = kFree;

// The console and its mode before colour was turned on, for the control
// handler, which runs on a thread of its own. g_colour is kOn once the mode
// has been changed, under the console's turn, so that no handler can restore
// the mode before it is changed; whoever restores it makes it kRestoring, then
// kOff.
enum ColourState : LONG { kOff = 0, kOn = 1, kRestoring = 2 };
HANDLE g_console = nullptr;
DWORD g_saved_mode = 0;
volatile LONG g_colour = kOff;

// How long an end of the colour waits for a write call that has begun.
constexpr DWORD kWriteWaitMs = 200;

// Takes the console for good, as `to`, waiting up to kWriteWaitMs for a
// write call that has begun; false when the call has not ended by then (the
// console is then still taken from the run) or when another end has it.
bool TakeConsoleForGood(LONG to) {
  const ULONGLONG start = ::GetTickCount64();
  for (;;) {
    const LONG was = ::InterlockedCompareExchange(&g_console_state, to, kFree);
    if (was == kFree) return true;
    if (was != kWriting) return false;
    if (::GetTickCount64() - start >= kWriteWaitMs) {
      // The call may have ended since the exchange above: then the console
      // is free, and the next pass takes it.
      if (::InterlockedCompareExchange(&g_console_state, to, kWriting) == kFree) continue;
      return false;
    }
    ::Sleep(1);
  }
}

// Writes the reset when the console is taken and restores the mode, once;
// a second end waits, a bounded time, until the first has restored it.
void EndColour(bool console_taken) {
  if (::InterlockedCompareExchange(&g_colour, kRestoring, kOn) != kOn) {
    for (int waited = 0; waited < 2 * static_cast<int>(kWriteWaitMs) && g_colour == kRestoring;
         ++waited) {
      ::Sleep(1);
    }
    return;
  }
  if (console_taken) {
    // The reset in UTF-16: its characters are ASCII.
    static constexpr auto kReset = [] {
      std::array<wchar_t, sgr::kReset.size()> wide{};
      std::copy(sgr::kReset.begin(), sgr::kReset.end(), wide.begin());
      return wide;
    }();
    DWORD written = 0;
    ::WriteConsoleW(g_console, kReset.data(), static_cast<DWORD>(kReset.size()), &written, nullptr);
  }
  ::SetConsoleMode(g_console, g_saved_mode);
  ::InterlockedExchange(&g_colour, kOff);
}

// Resets the colour and restores the console's mode, then hands the event
// on to the default handler, which ends the process. It runs on a thread of
// its own while the run may be writing: it waits a bounded time for a write
// call that has begun and keeps the run from making another.
BOOL WINAPI OnControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    EndColour(TakeConsoleForGood(kEnding));
  }
  return FALSE;
}

// Turns on the console's virtual-terminal processing while it lives, and
// restores the mode, on a console control event too. The handler is in
// place before the mode changes and stays until the mode is restored, so
// that no event ends the process with the mode changed.
class ConsoleColour final : public TerminalRestorer {
 public:
  explicit ConsoleColour(HANDLE console) {
    DWORD mode = 0;
    if (!::GetConsoleMode(console, &mode)) return;
    g_console = console;
    g_saved_mode = mode;
    handler_ = ::SetConsoleCtrlHandler(OnControl, TRUE) != 0;
    const ConsoleWriteGuard turn;
    if (!turn.taken()) return;  // an event ends the process
    enabled_ = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
               ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    if (enabled_) ::InterlockedExchange(&g_colour, kOn);
  }
  ~ConsoleColour() override {
    if (std::uncaught_exceptions() > 0) ResetConsoleNow();  // the run is cut short
    {
      const ConsoleWriteGuard turn;
      if (turn.taken() && ::InterlockedCompareExchange(&g_colour, kRestoring, kOn) == kOn) {
        ::SetConsoleMode(g_console, g_saved_mode);
        ::InterlockedExchange(&g_colour, kOff);
      }
    }
    if (handler_) ::SetConsoleCtrlHandler(OnControl, FALSE);
  }
  ConsoleColour(const ConsoleColour&) = delete;
  ConsoleColour& operator=(const ConsoleColour&) = delete;

  // False when the console cannot show colour.
  bool enabled() const { return enabled_; }

 private:
  bool enabled_ = false;
  bool handler_ = false;
};

}  // namespace

// A call that finds the console taken by a control handler waits for the
// process to end: the handler hands the event on to the default handler. A
// handler that has not ended it long after its own wait (another handler
// kept the event) does not keep the run waiting: the call is not made.
ConsoleWriteGuard::ConsoleWriteGuard() {
  constexpr ULONGLONG kEndWaitMs = 10 * kWriteWaitMs;
  const ULONGLONG start = ::GetTickCount64();
  for (;;) {
    const LONG was = ::InterlockedCompareExchange(&g_console_state, kWriting, kFree);
    if (was == kFree) {
      taken_ = true;
      return;
    }
    if (was == kClosed || (was == kEnding && ::GetTickCount64() - start >= kEndWaitMs)) return;
    ::Sleep(1);
  }
}

ConsoleWriteGuard::~ConsoleWriteGuard() {
  if (taken_) ::InterlockedCompareExchange(&g_console_state, kFree, kWriting);
}

std::unique_ptr<TerminalRestorer> TurnOnConsoleColour(HANDLE console) {
  auto colour = std::make_unique<ConsoleColour>(console);
  if (!colour->enabled()) return nullptr;
  return colour;
}

void ResetConsoleNow() {
  if (g_colour != kOn) return;
  const bool taken = TakeConsoleForGood(kClosed);
  // A control handler that has taken the console writes the reset itself:
  // it is given the same bounded time to begin, and only then is the mode
  // restored from here, without the reset.
  if (!taken && g_console_state == kEnding) {
    for (int waited = 0; waited < 2 * static_cast<int>(kWriteWaitMs) && g_colour == kOn; ++waited) {
      ::Sleep(1);
    }
  }
  EndColour(taken);
}

void EndColourNow() { ResetConsoleNow(); }

}  // namespace pelmar::platform
