// The signals that end or stop the process while colour is on a terminal.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace pelmar::platform {

// Catches SIGINT, SIGTERM, SIGQUIT, SIGHUP and SIGTSTP while the restorer
// lives: each writes the colour's reset to standard output first, then takes
// its default action; a stop installs itself again once continued. A signal
// the process was started with ignored stays ignored.
std::unique_ptr<TerminalRestorer> CatchResetSignals();

// True once EndColourNow has written the reset: nothing more is written.
bool ColourEnded();

// How many times the process has been stopped and continued by a stop it
// caught.
unsigned long StopCount();

}  // namespace pelmar::platform
