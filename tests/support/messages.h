// The tool's fixed lines, as the tests expect them.
#pragma once

#include <string>
#include <string_view>

namespace pelmar::testing {

inline constexpr char kWelcome[] = "*** Welcome to PELMAR ***\n";
inline constexpr char kListmode[] = ">>Listmode\n";
inline constexpr char kSeeking[] = "Seeking completed.\n";
inline constexpr char kPleaseSpecify[] = " please specify filename.\n";
inline constexpr char kBadSignature[] = "pelmar: Incorrect sigunature\n";
inline constexpr char kBadVersion[] = "pelmar: may be version incorrect\n";
inline constexpr char kUnexpectedEnd[] = "pelmar: unexpected end of file\n";

// Whether `text` is exactly the build banner line: "pelmar: build: ", the build
// date and time as the compiler writes them ("Nov 15 2006 23:04:37") and the
// line end.
inline bool IsBuildBanner(std::string_view text) {
  constexpr std::string_view kPrefix = "pelmar: build: ";
  // 'A' stands for an upper-case letter, 'a' for a lower-case one, '9' for a
  // digit and '#' for a digit or a space (the day's tens); the rest is literal.
  constexpr std::string_view kShape = "Aaa #9 9999 99:99:99\n";
  if (text.size() != kPrefix.size() + kShape.size() || !text.starts_with(kPrefix)) return false;
  const std::string_view stamp = text.substr(kPrefix.size());
  const auto in = [](char c, char low, char high) { return c >= low && c <= high; };
  for (size_t i = 0; i < kShape.size(); ++i) {
    const char c = stamp[i];
    bool fits = false;
    switch (kShape[i]) {
      case 'A':
        fits = in(c, 'A', 'Z');
        break;
      case 'a':
        fits = in(c, 'a', 'z');
        break;
      case '9':
        fits = in(c, '0', '9');
        break;
      case '#':
        fits = c == ' ' || in(c, '0', '9');
        break;
      default:
        fits = c == kShape[i];
        break;
    }
    if (!fits) return false;
  }
  return true;
}

// What every run on a valid container prints before its first entry.
inline const std::string kHead = std::string(kWelcome) + kSeeking;
inline const std::string kListHead = std::string(kWelcome) + kListmode + kSeeking;

}  // namespace pelmar::testing
