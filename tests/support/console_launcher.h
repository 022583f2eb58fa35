// What the console launcher and the harness that starts it agree on.
#pragma once

namespace pelmar::testing {

// Written on the console once the command has ended.
inline constexpr char kConsoleEndMark[] = "[console launcher: the command has ended]";

// The launcher's exit status when it has killed the command after its timeout.
inline constexpr unsigned long kLauncherTimedOut = 124;

// Its exit status when it could not start the command; what failed is then
// the last line it wrote on its standard output.
inline constexpr unsigned long kLauncherFailed = 125;

// The start of the line it writes, before the console's state after the
// command, when it could not generate the control event it was asked for.
inline constexpr char kNoControlEvent[] = "cannot generate the control event: ";

// The start of the line it writes, before the console's state after the
// command, with the milliseconds from the control event to the command's end.
inline constexpr char kEventToEnd[] = "from the control event to the end, ms: ";

// The start of the line it writes, between the console's states before and
// after the command, with the console's state just before it generates the
// control event: whether the command had changed the console by then.
inline constexpr char kStateAtEvent[] = "the console at the control event: ";

// The start of the line it writes, before the console's state after the
// command, for each start of the command that failed and was tried again:
// the try's number and the error.
inline constexpr char kStartTriedAgain[] = "the command's start is tried again after try ";

}  // namespace pelmar::testing
