#include "text/locale_name.h"

#include "text/environment.h"

namespace pelmar {
namespace {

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

bool CodesetSaysUtf8(std::string_view codeset) {
  return SameLetters(codeset, "utf-8") || SameLetters(codeset, "utf8");
}

bool LocaleNameSaysUtf8(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view codeset = name.substr(dot + 1);
  return CodesetSaysUtf8(codeset.substr(0, codeset.find('@')));
}

}  // namespace pelmar
