/*
 * Picks the locale name by precedence and tests whether its codeset part means UTF-8.
 */
#include "text/locale_name.h"

namespace pelmar {
namespace {

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

// Folds only A-Z, and only in text, so lower must already be in lower case.
bool SameLetters(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view SelectedLocaleName(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* value : {lc_all, lc_ctype, lang}) {
    if (IsSet(value)) return value;
  }
  return {};
}

bool LocaleNameSaysUtf8(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  // Without an '@', find gives npos and the whole codeset stays; "UTF-8@euro" becomes "UTF-8".
  codeset = codeset.substr(0, codeset.find('@'));
  return SameLetters(codeset, "utf-8") || SameLetters(codeset, "utf8");
}

}  // namespace pelmar
