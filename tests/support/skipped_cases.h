// A case of a parameterised test that cannot run here skips through
// SKIP_CASE, which keeps its reason. A skip is for the odd case that one
// machine or emulator cannot run, never a way for a test to pass: when
// another case of the same test has skipped in the same run, the case fails
// instead, naming both. Where the platform lacks what a whole test needs (a
// pseudo-terminal, a Windows console), a plain GTEST_SKIP says so.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace pelmar::testing {

// Keeps why the running case skips, and adds a failure when another case of
// its test skipped in this run. The cases of one run are kept in the folder
// that PELMAR_SKIPPED_CASES names, which CTest empties before the run and
// each case's process shares; without it, within the process.
void RecordSkippedCase(const std::string& why);

}  // namespace pelmar::testing

#define SKIP_CASE(why)                                     \
  do {                                                     \
    const std::string pelmar_skip_why = (why);             \
    ::pelmar::testing::RecordSkippedCase(pelmar_skip_why); \
    GTEST_SKIP() << pelmar_skip_why;                       \
  } while (false)
