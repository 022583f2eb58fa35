// Lookup tables for upper-case hex digits and the printable column.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pelmar {

struct HexTables {
  std::array<std::array<char, 2>, 256> pair{};   // "00".."FF"
  std::array<std::array<char, 3>, 256> group{};  // "00 ".."FF ": a dump group
  std::array<char, 256> shown{};                 // the byte if 0x20..0x7E, else '.'
};

constexpr HexTables MakeHexTables() {
  constexpr char kDigits[] = "0123456789ABCDEF";
  HexTables tables;
  for (size_t value = 0; value < 256; ++value) {
    tables.pair[value] = {kDigits[value >> 4], kDigits[value & 15]};
    tables.group[value] = {kDigits[value >> 4], kDigits[value & 15], ' '};
    tables.shown[value] = value >= 0x20 && value <= 0x7E ? static_cast<char>(value) : '.';
  }
  return tables;
}

inline constexpr HexTables kHex = MakeHexTables();

// Writes value as 8 upper-case hex digits and returns the end.
inline char* PutHex8(char* p, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto& digits = kHex.pair[(value >> shift) & 0xFF];
    *p++ = digits[0];
    *p++ = digits[1];
  }
  return p;
}

}  // namespace pelmar
