// Colour on terminals: when it is on, the classes of bytes in a dump, and the
// few accents of a report, in the 16 basic ANSI colours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelmar {

// Colour is on for a terminal (not TERM=dumb), or wherever CLICOLOR_FORCE is
// set to anything but "" or "0"; a non-empty NO_COLOR turns it off in every
// case. Null stands for an unset variable.
bool ColourWanted(bool terminal, const char* no_color, const char* clicolor_force,
                  const char* term);

namespace sgr {
inline constexpr std::string_view kReset = "\x1b[0m";
inline constexpr std::string_view kDim = "\x1b[2m";   // row labels, field labels
inline constexpr std::string_view kBold = "\x1b[1m";  // names, the banner
inline constexpr std::string_view kRed = "\x1b[31m";  // failure lines
inline constexpr size_t kLongest = 7;                 // "\x1b[0;90m"
}  // namespace sgr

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
    "\x1b[0;90m",  // NUL: grey
    "\x1b[0;36m",  // printable ASCII: cyan
    "\x1b[0;32m",  // ASCII whitespace: green
    "\x1b[0;35m",  // other ASCII controls: magenta
    "\x1b[0;33m",  // non-ASCII: yellow
};

// The most a coloured row's two halves take.
inline constexpr size_t kMaxColouredHex = 4 + 19 + 16 * (sgr::kLongest + 3);
inline constexpr size_t kMaxColouredColumn = 4 + 2 + 16 * (sgr::kLongest + 1) + 4 + 1;

// Writes the first half of a coloured row (label and hex groups) and returns
// the end.
char* PutColouredHex(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                     size_t n);
// Writes the second half ("| ", the printable column, the reset and the line end).
char* PutColouredColumn(char* p, const uint8_t* bytes, size_t n);

}  // namespace pelmar
