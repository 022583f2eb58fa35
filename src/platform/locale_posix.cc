// The name rule of a terminal on POSIX systems, from the locale that the
// environment selects.
#include <langinfo.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <cuchar>
#include <cwchar>
#include <string_view>

#include "platform/locale.h"
#include "text/locale_name.h"

namespace pelmar::platform {
namespace {

// What the locale's single-byte character set decodes each byte to, by the
// C library's own conversion to UTF-32.
std::array<char32_t, 256> SingleByteCharacters() {
  std::array<char32_t, 256> characters{};
  for (size_t byte = 0; byte < characters.size(); ++byte) {
    const char in = static_cast<char>(static_cast<unsigned char>(byte));
    std::mbstate_t state{};
    char32_t c = 0;
    const size_t length = std::mbrtoc32(&c, &in, 1, &state);
    characters[byte] = length <= 1 ? c : kNoCharacter;  // 0 for the zero byte
  }
  return characters;
}

}  // namespace

NameRule TerminalNameRule() {
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const NameRule rule = NameRuleForCodeset(::nl_langinfo(CODESET));
    // Decided once for the run: which of a single-byte character set's bytes
    // are characters that a terminal takes as controls. A character set of
    // more bytes a character keeps the rule its name gives.
    if (rule == NameRule::kSingleByte && MB_CUR_MAX == 1) {
      return NameRule::ForSingleByteCharset(SingleByteCharacters());
    }
    return rule;
  }
  // The locale is not installed, so the C library knows only its name; a
  // name that says UTF-8 is taken at its word (a container image often sets
  // one and installs no locale). Any other leaves the C locale, 7-bit ASCII.
  const std::string_view name =
      SelectedLocaleName(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  return LocaleNameSaysUtf8(name) ? NameRule::kUtf8 : NameRule::kAscii;
}

}  // namespace pelmar::platform
