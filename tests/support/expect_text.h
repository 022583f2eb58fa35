// Comparing long texts in a test: a failure names the first difference
// rather than printing both texts whole.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace pelmar::testing {

inline void ExpectSameText(const std::string& actual, const std::string& expected,
                           const std::string& where) {
  if (actual == expected) return;
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  ADD_FAILURE() << where << ": " << actual.size() << " bytes instead of " << expected.size()
                << ", first difference at byte " << at << ": \""
                << actual.substr(at > 40 ? at - 40 : 0, 80) << "\" instead of \""
                << expected.substr(at > 40 ? at - 40 : 0, 80) << "\"";
}

}  // namespace pelmar::testing
