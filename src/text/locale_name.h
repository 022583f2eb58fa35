// What a locale's name says about its character set, for a locale that the
// system may not have installed.
#pragma once

#include <string_view>

namespace pelmar {

// The locale name that selects LC_CTYPE: the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty (null stands for an unset variable), or "".
std::string_view SelectedLocaleName(const char* lc_all, const char* lc_ctype, const char* lang);

// True when a character set's name is "UTF-8" or "utf8" in any case: the
// one rule for the name nl_langinfo(CODESET) gives and for a locale name's
// codeset part.
bool CodesetSaysUtf8(std::string_view codeset);

// True when the name's codeset part, after the '.' and before any '@', says
// UTF-8: "C.UTF-8", "en_US.utf8", "de_DE.UTF-8@euro".
bool LocaleNameSaysUtf8(std::string_view name);

}  // namespace pelmar
