#include "terminal/console_calls.h"

#include <algorithm>

namespace pelmar {
namespace {

// Whether text[at - 1] and text[at] are the two halves of one surrogate pair.
bool InsidePair(std::u16string_view text, size_t at) {
  if (at == 0 || at >= text.size()) return false;
  const char16_t high = text[at - 1];
  const char16_t low = text[at];
  return high >= 0xD800 && high <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF;
}

}  // namespace

bool WriteInWholeCharacters(std::u16string_view text, size_t most, ConsoleCall& console) {
  while (!text.empty()) {
    size_t n = std::min(text.size(), std::max<size_t>(most, 2));
    if (InsidePair(text, n)) --n;
    size_t taken = std::min(console.WriteUnits(text.data(), n), n);
    if (taken == 0) return false;
    // The console has the pair's first half only: the pair goes again, unless
    // nothing else was taken and going again would not move on.
    if (taken > 1 && InsidePair(text, taken)) --taken;
    text.remove_prefix(taken);
  }
  return true;
}

}  // namespace pelmar
