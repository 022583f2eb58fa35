// What the console turn holder and the test that starts it agree on.
#pragma once

namespace pelmar::testing {

// The holder writes this line on the console in this colour, and leaves the
// colour on.
inline constexpr char kTurnHolderColour[] = "\x1b[33m";
inline constexpr char kTurnHolderLine[] =
    "a console write call holds the console's turn; "
    "0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Its exit status when the control event has not ended it within its wait.
inline constexpr int kTurnHolderNotEnded = 3;

}  // namespace pelmar::testing
