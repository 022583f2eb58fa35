// The name rule of a console on Windows.
#include "platform/locale.h"

namespace pelmar::platform {

// The console is written in UTF-16 from UTF-8 (see stdout_windows.cc), so
// names are shown as on a UTF-8 terminal, whatever the code page.
NameRule TerminalNameRule() { return NameRule::kUtf8; }

}  // namespace pelmar::platform
