// The tool's fixed lines, as the tests expect them.
#pragma once

#include <string>

namespace pelmar::testing {

inline constexpr char kWelcome[] = "*** Welcome to PELMAR ***\n";
inline constexpr char kListmode[] = ">>Listmode\n";
inline constexpr char kSeeking[] = "Seeking completed.\n";
inline constexpr char kPleaseSpecify[] = " please specify filename.\n";
inline constexpr char kBadSignature[] = "pelmar: Incorrect sigunature\n";
inline constexpr char kBadVersion[] = "pelmar: may be version incorrect\n";
inline constexpr char kUnexpectedEnd[] = "pelmar: unexpected end of file\n";
inline constexpr char kBuildBannerPattern[] =
    "pelmar: build: [A-Z][a-z][a-z] [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\n";

// What every run on a valid container prints before its first entry.
inline const std::string kHead = std::string(kWelcome) + kSeeking;
inline const std::string kListHead = std::string(kWelcome) + kListmode + kSeeking;

}  // namespace pelmar::testing
