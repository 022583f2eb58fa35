// What a terminal shows of a stream of text and SGR sequences, as ECMA-48
// defines the parameters of the basic look: each attribute is kept on its
// own, and each is reset by its own parameter and by 0.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace pelmar::testing {

// The look of one character.
struct Look {
  int foreground = 39;  // 30-37 and 90-97, or 39 for the default
  int background = 49;  // 40-47 and 100-107, or 49 for the default
  bool bold = false;
  bool dim = false;
  bool operator==(const Look&) const = default;
  bool red() const { return foreground == 31 || foreground == 91; }
  bool plain() const { return *this == Look{}; }
};

// The characters shown and the look of each; the look after the last; and
// every parameter outside the basic set, which a test may count as a fault.
struct Shown {
  std::string text;
  std::vector<Look> looks;
  Look end;
  std::vector<int> unknown;
  // What a terminal shows: the characters and their looks.
  bool operator==(const Shown& other) const { return text == other.text && looks == other.looks; }
  // The first n characters.
  Shown Prefix(size_t n) const {
    Shown prefix;
    prefix.text = text.substr(0, n);
    prefix.looks.assign(looks.begin(), looks.begin() + static_cast<long>(prefix.text.size()));
    prefix.end = prefix.looks.empty() ? Look{} : prefix.looks.back();
    return prefix;
  }
};

// The length of the SGR sequence ("ESC [", digits and ';', "m") at text[i], or 0.
inline size_t SgrLengthAt(const std::string& text, size_t i) {
  if (text.compare(i, 2, "\x1b[") != 0) return 0;
  const size_t end = text.find_first_not_of("0123456789;", i + 2);
  return end != std::string::npos && text[end] == 'm' ? end + 1 - i : 0;
}

// Applies one SGR parameter to look.
inline void ApplySgrParameter(int p, Look* look, std::vector<int>* unknown) {
  if (p == 0) {
    *look = Look{};
  } else if (p == 1) {
    look->bold = true;
  } else if (p == 2) {
    look->dim = true;
  } else if (p == 22) {
    look->bold = look->dim = false;
  } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97) || p == 39) {
    look->foreground = p;
  } else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107) || p == 49) {
    look->background = p;
  } else {
    unknown->push_back(p);
  }
}

// What a terminal shows of out. An SGR sequence is ESC '[', digits and ';'
// (an empty parameter is 0), then 'm'; one cut short by the ESC of the next
// is dropped, as a terminal drops it, and so is one that out ends inside.
// Any other byte is a character, an ESC too unless another follows it.
inline Shown Render(const std::string& out) {
  Shown shown;
  Look look;
  for (size_t i = 0; i < out.size();) {
    if (out[i] == '\x1b' && (i + 1 == out.size() || out[i + 1] == '\x1b')) {
      ++i;  // an escape sequence cut short by the next, or by the end
      continue;
    }
    const size_t length = SgrLengthAt(out, i);
    const size_t end =
        out.compare(i, 2, "\x1b[") == 0 ? out.find_first_not_of("0123456789;", i + 2) : i;
    if (length == 0 && end == std::string::npos) break;  // out ends inside a sequence
    if (length == 0 && end > i && out[end] == '\x1b') {  // cut short by the next
      i = end;
      continue;
    }
    if (length == 0) {  // any other byte is a character
      shown.text += out[i++];
      shown.looks.push_back(look);
      continue;
    }
    int parameter = 0;
    for (size_t at = i + 2; at < i + length; ++at) {
      if (out[at] == ';' || at + 1 == i + length) {
        ApplySgrParameter(parameter, &look, &shown.unknown);
        parameter = 0;
      } else {
        parameter = std::min(parameter * 10 + (out[at] - '0'), 100000);
      }
    }
    i += length;
  }
  shown.end = look;
  return shown;
}

}  // namespace pelmar::testing
