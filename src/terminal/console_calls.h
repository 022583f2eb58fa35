// UTF-16 text handed to a console one write call at a time, so that each
// character reaches it whole within one call.
#pragma once

#include <cstddef>
#include <string_view>

namespace pelmar {

// The console's write call.
class ConsoleCall {
 public:
  virtual ~ConsoleCall() = default;

  // Writes up to n units and returns how many the console took; 0 when the
  // call failed or took nothing.
  virtual size_t WriteUnits(const char16_t* units, size_t n) = 0;
};

// Hands text to console in calls of at most `most` units (two at least),
// each ending at a character's end. When the console takes only part of a call and the part
// ends between the halves of a surrogate pair, the pair goes again whole in
// the next call (unless the console takes a single unit at a time). Returns
// false when a call fails.
bool WriteInWholeCharacters(std::u16string_view text, size_t most, ConsoleCall& console);

}  // namespace pelmar
