// How names reach a terminal on standard output; each platform implements
// it in a file of its own (locale_posix.cc, locale_windows.cc).
#pragma once

#include "terminal/name_text.h"

namespace pelmar::platform {

// The name rule for standard output when it is a terminal: on POSIX by the
// character set of the locale the environment selects, which sets the
// process's LC_CTYPE, and for a single-byte one by the bytes its mapping
// decodes to terminal controls; on Windows, whose console is written in
// UTF-16, the UTF-8 rule whatever the code page.
NameRule TerminalNameRule();

}  // namespace pelmar::platform
