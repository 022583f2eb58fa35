// The colour policy's cases: whether output is coloured, from whether it is a
// terminal and from NO_COLOR, CLICOLOR_FORCE and TERM. The policy's own test
// and the run's test read the same table.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pelmar::testing {

struct ColourCase {
  const char* what;
  bool terminal;
  std::optional<std::string> no_color, force, term;  // nullopt: unset
  bool coloured;
};
inline void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.what; }

inline std::vector<ColourCase> ColourCases() {
  const std::optional<std::string> unset;
  return {
      {"a terminal", true, unset, unset, "xterm", true},
      {"a terminal, TERM unset", true, unset, unset, unset, true},
      {"a terminal, NO_COLOR=1", true, "1", unset, "xterm", false},
      {"a terminal, NO_COLOR empty", true, "", unset, "xterm", true},
      {"a terminal, TERM=dumb", true, unset, unset, "dumb", false},
      {"a terminal, TERM=dumb and CLICOLOR_FORCE=1", true, unset, "1", "dumb", true},
      {"a pipe", false, unset, unset, "xterm", false},
      {"a pipe, CLICOLOR_FORCE=1", false, unset, "1", "xterm", true},
      {"a pipe, CLICOLOR_FORCE=yes and TERM unset", false, unset, "yes", unset, true},
      {"a pipe, CLICOLOR_FORCE=1 and NO_COLOR=1", false, "1", "1", "xterm", false},
      {"a pipe, CLICOLOR_FORCE=1 and NO_COLOR empty", false, "", "1", "xterm", true},
      {"a pipe, CLICOLOR_FORCE=0", false, unset, "0", "xterm", false},
      {"a pipe, CLICOLOR_FORCE empty", false, unset, "", "xterm", false},
  };
}

}  // namespace pelmar::testing
