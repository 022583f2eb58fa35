// Console control events (Ctrl+C, Ctrl+Break, closing the window) while
// colour is on a console.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "platform/win32.h"

namespace pelmar::platform {

// Held for each console write call: the control handler waits for a call
// that has begun and keeps the run from making another, so that nothing the
// run writes can follow the reset.
class ConsoleWriteGuard {
 public:
  ConsoleWriteGuard();
  ~ConsoleWriteGuard();
  ConsoleWriteGuard(const ConsoleWriteGuard&) = delete;
  ConsoleWriteGuard& operator=(const ConsoleWriteGuard&) = delete;
};

// Turns on the console's virtual-terminal processing while the restorer
// lives, and restores the mode when it goes and on a console control event,
// which also resets the colour first. Null when the console cannot show
// colour.
std::unique_ptr<TerminalRestorer> TurnOnConsoleColour(HANDLE console);

}  // namespace pelmar::platform
