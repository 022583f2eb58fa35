// Data and text helpers shared by the unit and the end-to-end tests.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "container/writer.h"
#include "support/shown_text.h"

namespace pelmar::testing {

// n bytes that are the same for the same seed.
inline std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// The 256 byte values in order.
inline std::string EveryByteValue() {
  std::string bytes(256, '\0');
  for (size_t value = 0; value < 256; ++value) bytes[value] = static_cast<char>(value);
  return bytes;
}

// Names of every length up to 255 and data up to 70 bytes.
inline std::vector<Item> ManyItems(size_t count) {
  std::vector<Item> items;
  for (size_t k = 0; k < count; ++k) {
    items.push_back({std::string(1 + k * 37 % 255, static_cast<char>('a' + k % 26)),
                     RandomBytes(k * 13 % 71, static_cast<unsigned>(k))});
  }
  return items;
}

// The arguments of a run on file, in list mode or in full.
inline std::vector<std::string> ModeArgs(bool list_mode, const std::string& file) {
  return list_mode ? std::vector<std::string>{"-l", file} : std::vector<std::string>{file};
}

// The SGR sequences of text, in order.
inline std::vector<std::string> SgrSequences(const std::string& text) {
  std::vector<std::string> found;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t length = SgrLengthAt(text, i);
    if (length > 0) {
      found.push_back(text.substr(i, length));
      i += length - 1;
    }
  }
  return found;
}

// text as a terminal shows it, without its SGR sequences (see Render).
inline std::string WithoutSgr(const std::string& text) { return Render(text).text; }

}  // namespace pelmar::testing
