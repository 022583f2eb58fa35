// What a terminal shows of a stream of text and SGR sequences.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace pelmar::testing {

// What a terminal shows of out: the characters, and for each the SGR
// sequence in effect, by number. The tool's sequences each set the whole
// look. A sequence cut short by the ESC of the next is dropped, as a
// terminal drops it.
struct Shown {
  std::string text;
  std::string looks;
  bool operator==(const Shown&) const = default;
};

inline Shown Render(const std::string& out) {
  Shown shown;
  std::vector<std::string> known = {"\x1b[0m"};
  char look = 0;
  for (size_t i = 0; i < out.size();) {
    if (out[i] != '\x1b') {
      shown.text += out[i++];
      shown.looks += look;
      continue;
    }
    const size_t end = out.find_first_not_of("[0123456789;", i + 1);
    if (end == std::string::npos) break;
    if (out[end] == '\x1b') {
      i = end;
      continue;
    }
    const std::string sequence = out.substr(i, end + 1 - i);
    const auto at = std::find(known.begin(), known.end(), sequence);
    look = static_cast<char>(at - known.begin());
    if (at == known.end()) known.push_back(sequence);
    i = end + 1;
  }
  return shown;
}

}  // namespace pelmar::testing
