// When output is coloured.
#pragma once

namespace pelmar {

// Colour is on for a terminal (not TERM=dumb), or wherever CLICOLOR_FORCE is
// set to anything but "" or "0"; a non-empty NO_COLOR turns it off in every
// case. Null stands for an unset variable.
bool ColourWanted(bool terminal, const char* no_color, const char* clicolor_force,
                  const char* term);

}  // namespace pelmar
