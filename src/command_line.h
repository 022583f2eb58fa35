// The command line: option groups and the container file's name.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pelmar {

struct CommandLine {
  int list_marks = 0;               // each 'l' prints its own ">>Listmode" line
  std::optional<std::string> file;  // the last plain argument

  bool list_mode() const { return list_marks > 0; }
};

// Scans the arguments after the program's name. An argument that begins with
// '-' is an option group whose letters after the dash are examined ('l' selects
// list mode, others are ignored); any other argument, even an empty one,
// names the file.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace pelmar
