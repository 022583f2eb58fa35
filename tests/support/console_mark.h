// What the console launcher writes on the console once its command has ended.
#pragma once

namespace pelmar::testing {

inline constexpr char kConsoleEndMark[] = "[console launcher: the command has ended]";

}  // namespace pelmar::testing
