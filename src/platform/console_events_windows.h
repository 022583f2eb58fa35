// Console control events (Ctrl+C, Ctrl+Break, closing the window) while
// colour is on a console.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "platform/win32.h"

namespace pelmar::platform {

// Held for each console write call: the control handler waits for a call
// that has begun, for a bounded time, and keeps the run from making another,
// so that nothing the run writes can follow the reset.
class ConsoleWriteGuard {
 public:
  ConsoleWriteGuard();
  ~ConsoleWriteGuard();
  ConsoleWriteGuard(const ConsoleWriteGuard&) = delete;
  ConsoleWriteGuard& operator=(const ConsoleWriteGuard&) = delete;

  // False when the run has ended the colour: the call is not to be made.
  bool taken() const { return taken_; }

 private:
  bool taken_ = false;
};

// Turns on the console's virtual-terminal processing while the restorer
// lives, and restores the mode when it goes and on a console control event,
// which also resets the colour first. Null when the console cannot show
// colour.
std::unique_ptr<TerminalRestorer> TurnOnConsoleColour(HANDLE console);

// While colour is on a console: resets the colour and restores the
// console's mode, as a control event does, waiting for a write call no
// longer than the handler does; no console write follows. For a run that
// ends otherwise than by finishing its output.
void ResetConsoleNow();

}  // namespace pelmar::platform
