/*
 * Checks how the text encoding is picked from locale settings: one function chooses among three
 * values, the other decides whether a name means UTF-8. An unset (null) value and an empty one are
 * both passed over, and with nothing left the result is empty.
 */
#include "text/locale_name.h"

#include <gtest/gtest.h>

#include <string>

namespace pelmar {
namespace {

TEST(SelectedLocaleName, IsTheFirstVariableSetAndNotEmpty) {
  const struct {
    const char *lc_all, *lc_ctype, *lang, *selected;
  } cases[] = {
      {"C", "C.UTF-8", "en_US.UTF-8", "C"},
      {"", "C.UTF-8", "C", "C.UTF-8"},
      {nullptr, "", "xx_YY.UTF-8", "xx_YY.UTF-8"},
      {nullptr, nullptr, "C", "C"},
      {"", "", "", ""},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SelectedLocaleName(c.lc_all, c.lc_ctype, c.lang), c.selected) << c.selected;
  }
}

TEST(LocaleNameSaysUtf8, OnlyByItsCodesetPart) {
  // Only what stands between the dot and an optional @ counts, in any letter case and with or
  // without the hyphen. A bare "UTF-8" has no dot.
  const struct {
    const char* name;
    bool utf8;
  } cases[] = {
      {"C.UTF-8", true},
      {"xx_YY.utf8", true},
      {"en_US.Utf-8", true},
      {"de_DE.UTF8@euro", true},
      {"xx.uTf8", true},
      {"en_US.ISO-8859-1", false},
      {"en_US", false},
      {"UTF-8", false},
      {"en_US.UTF-16", false},
      {"en_US.UTF-8x", false},
      {"en_US.UTF_8", false},
      {"en_US@utf8", false},
      {"en_US.", false},
      {"", false},
      {"C", false},
      {"POSIX", false},
      {"en_US.eucJP", false},
      {"sr_RS.UTF-8@latin", true},
  };
  for (const auto& c : cases) EXPECT_EQ(LocaleNameSaysUtf8(c.name), c.utf8) << c.name;
}

}  // namespace
}  // namespace pelmar
