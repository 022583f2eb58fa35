#include "text/colour.h"

#include <string_view>

#include "text/environment.h"

namespace pelmar {

bool ColourWanted(bool terminal, const char* no_color, const char* clicolor_force,
                  const char* term) {
  if (IsSet(no_color)) return false;
  // A value of "0" does not turn colour off; the terminal test below decides.
  if (IsSet(clicolor_force) && std::string_view(clicolor_force) != "0") return true;
  return terminal && !(term != nullptr && std::string_view(term) == "dumb");
}

}  // namespace pelmar
