// The tool's fixed lines, as the end-to-end tests expect them.
#pragma once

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

}  // namespace pelmar::testing
