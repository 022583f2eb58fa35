/*
 * Gathers the arguments in one pass: a later file name replaces an earlier one, while 'l's add up
 * ("-lxl" counts two).
 */
#include "command_line.h"

namespace pelmar {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (const std::string& arg : args) {
    if (arg.empty() || arg[0] != '-') {
      line.file = arg;
      continue;
    }
    for (size_t i = 1; i < arg.size(); ++i) {
      if (arg[i] == 'l') ++line.list_marks;
    }
  }
  return line;
}

}  // namespace pelmar
