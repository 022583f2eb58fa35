// The name rule of a terminal on POSIX systems, from the locale that the
// environment selects.
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string_view>

#include "platform/locale.h"
#include "text/locale_name.h"

namespace pelmar::platform {

NameRule TerminalNameRule() {
  if (std::setlocale(LC_CTYPE, "") != nullptr) return NameRuleForCodeset(::nl_langinfo(CODESET));
  // The locale is not installed, so the C library knows only its name; a
  // name that says UTF-8 is taken at its word (a container image often sets
  // one and installs no locale). Any other leaves the C locale, 7-bit ASCII.
  const std::string_view name =
      SelectedLocaleName(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  return LocaleNameSaysUtf8(name) ? NameRule::kUtf8 : NameRule::kAscii;
}

}  // namespace pelmar::platform
