// Coloured dump rows: the label dimmed, each byte's hex group and column
// character in the colour of its class, in the 16 basic ANSI colours.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dump/row_layout.h"
#include "text/text_style.h"

namespace pelmar {

enum class ByteClass : uint8_t { kNul, kPrintable, kWhitespace, kControl, kHigh };

constexpr ByteClass ClassOf(uint8_t byte) {
  if (byte == 0) return ByteClass::kNul;
  if (byte > 0x20 && byte < 0x7F) return ByteClass::kPrintable;
  if (byte == 0x20 || (byte >= 0x09 && byte <= 0x0D)) return ByteClass::kWhitespace;
  if (byte < 0x80) return ByteClass::kControl;
  return ByteClass::kHigh;
}

// Each class's sequence; every one resets what came before.
inline constexpr std::array<std::string_view, 5> kClassColour = {
    sgr::kGreyAfterReset,     // NUL
    sgr::kCyanAfterReset,     // printable ASCII
    sgr::kGreenAfterReset,    // ASCII whitespace
    sgr::kMagentaAfterReset,  // other ASCII controls
    sgr::kYellowAfterReset,   // non-ASCII
};

// The longest of the class sequences.
inline constexpr size_t kLongestClassColour = [] {
  size_t longest = 0;
  for (const std::string_view colour : kClassColour) longest = std::max(longest, colour.size());
  return longest;
}();

// The most a coloured row's two halves take: the dimmed label and a colour
// before each group; the reset, "| ", a colour before each column character,
// the reset and the line end.
inline constexpr size_t kMaxColouredHex =
    sgr::kDim.size() + kLabelSize + kRowBytes * (kLongestClassColour + 3);
inline constexpr size_t kMaxColouredColumn =
    sgr::kReset.size() + 2 + kRowBytes * (kLongestClassColour + 1) + sgr::kReset.size() + 1;

// Writes the first half of a coloured row of n (1..16) bytes (label and hex
// groups) and returns the end.
char* PutColouredHex(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                     size_t n);
// Writes the second half ("| ", the printable column, the reset and the line end).
char* PutColouredColumn(char* p, const uint8_t* bytes, size_t n);

}  // namespace pelmar
