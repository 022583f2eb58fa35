// Turns colour on for the console on its standard output, through the
// platform layer as the tool does, writes a coloured line and waits for a
// console control event to end the process, while the console's write turn
// is as the argument says:
//
//   console_turn_holder free|held|MS
//
// free: no write call is being made when the event comes; the line was
//   written through the platform's console sink.
// held: a thread takes the console's write turn as a write call does, writes
//   the line under it and never gives the turn back, as a console write call
//   that the console holds up (a selection in the window, Pause) does not
//   return.
// MS: the same, but the thread gives the turn back MS milliseconds after the
//   event has come to the process.
// The line is kTurnHolderLine in kTurnHolderColour, with the colour left on.
// The event is to end the process through its handlers; when it has not
// within kWaitMs, the program exits with kNotEnded.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "support/console_turn_holder.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console_events_windows.h"
#include "platform/platform.h"

namespace {

using pelmar::testing::kTurnHolderColour;
using pelmar::testing::kTurnHolderLine;

constexpr DWORD kWaitMs = 10 * 1000;
constexpr int kBadArguments = 2;
constexpr int kNotEnded = pelmar::testing::kTurnHolderNotEnded;
constexpr int kNoColour = 4;

// Set by the first control handler the event comes to, this program's own,
// which then hands the event on to the platform's.
HANDLE g_event_came = nullptr;

BOOL WINAPI NoteControl(DWORD) {
  ::SetEvent(g_event_came);
  return FALSE;
}

struct Holder {
  HANDLE console = nullptr;
  long give_back_ms = -1;  // after the event, or never when negative
  HANDLE holding = nullptr;
};

// A write call that does not return: the turn is taken and the line written
// under it, and the turn is given back only as the holder says.
DWORD WINAPI HoldTheTurn(void* argument) {
  const Holder& holder = *static_cast<const Holder*>(argument);
  const pelmar::platform::ConsoleWriteGuard turn;
  if (!turn.taken()) return 1;
  const std::string text = std::string(kTurnHolderColour) + kTurnHolderLine + "\r\n";
  const std::wstring line(text.begin(), text.end());  // ASCII
  DWORD written = 0;
  ::WriteConsoleW(holder.console, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  ::SetEvent(holder.holding);
  if (holder.give_back_ms < 0) {
    ::Sleep(2 * kWaitMs);  // longer than the process waits for its end
  } else if (::WaitForSingleObject(g_event_came, kWaitMs) == WAIT_OBJECT_0) {
    ::Sleep(static_cast<DWORD>(holder.give_back_ms));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return kBadArguments;
  const bool turn_free = std::strcmp(argv[1], "free") == 0;
  Holder holder;
  if (!turn_free) {
    char* end = nullptr;
    holder.give_back_ms = std::strcmp(argv[1], "held") == 0 ? -1 : std::strtol(argv[1], &end, 10);
    if (holder.give_back_ms >= 0 && (end == argv[1] || *end != '\0')) return kBadArguments;
  }
  g_event_came = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  holder.holding = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  holder.console = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (g_event_came == nullptr || holder.holding == nullptr) return kBadArguments;

  const pelmar::platform::StdoutSetup setup = pelmar::platform::OpenStdout();
  if (!setup.colour || !setup.terminal) return kNoColour;
  // Registered after the platform's handler, this one is called first.
  if (!::SetConsoleCtrlHandler(NoteControl, TRUE)) return kBadArguments;
  if (turn_free) {
    const std::string line = std::string(kTurnHolderColour) + kTurnHolderLine + "\n";
    if (!setup.sink->Write(line.data(), line.size())) return kNoColour;
  } else {
    const HANDLE thread = ::CreateThread(nullptr, 0, HoldTheTurn, &holder, 0, nullptr);
    if (thread == nullptr) return kBadArguments;
    const HANDLE either[] = {holder.holding, thread};
    if (::WaitForMultipleObjects(2, either, FALSE, kWaitMs) != WAIT_OBJECT_0) return kBadArguments;
  }
  // The event ends the process from its handler's thread; nothing here is
  // destroyed, since the turn may still be held.
  ::Sleep(kWaitMs);
  ::ExitProcess(kNotEnded);
}
