// Plain or coloured text, and the SGR sequences that colour it: the report's
// accents, the failure lines and the coloured dump rows all use these.
#pragma once

#include <string_view>

namespace pelmar {

enum class TextStyle { kPlain, kColoured };

namespace sgr {
inline constexpr std::string_view kReset = "\x1b[0m";
inline constexpr std::string_view kDim = "\x1b[2m";   // row labels, field labels
inline constexpr std::string_view kBold = "\x1b[1m";  // names, the banner
inline constexpr std::string_view kRed = "\x1b[31m";  // failure lines
// The dump's byte classes, each after a reset of what came before.
inline constexpr std::string_view kGreyAfterReset = "\x1b[0;90m";
inline constexpr std::string_view kCyanAfterReset = "\x1b[0;36m";
inline constexpr std::string_view kGreenAfterReset = "\x1b[0;32m";
inline constexpr std::string_view kMagentaAfterReset = "\x1b[0;35m";
inline constexpr std::string_view kYellowAfterReset = "\x1b[0;33m";
}  // namespace sgr

}  // namespace pelmar
