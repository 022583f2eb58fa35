#include "dump/portable_rows.h"

#include <bit>

namespace pelmar {
namespace {

// A word of 8 bytes, each b.
constexpr uint64_t Each(uint8_t b) { return uint64_t{b} * 0x0101010101010101u; }

// The group "HL " of each byte value and a spare blank, as the four bytes
// lie in memory on this machine.
struct GroupTable {
  uint32_t group[256];
};

constexpr GroupTable MakeGroupTable() {
  GroupTable table{};
  for (size_t value = 0; value < 256; ++value) {
    const auto& g = kHex.group[value];
    const uint32_t in_order[4] = {static_cast<uint8_t>(g[0]), static_cast<uint8_t>(g[1]),
                                  static_cast<uint8_t>(g[2]), ' '};
    table.group[value] =
        std::endian::native == std::endian::little
            ? in_order[0] | in_order[1] << 8 | in_order[2] << 16 | in_order[3] << 24
            : in_order[3] | in_order[2] << 8 | in_order[1] << 16 | in_order[0] << 24;
  }
  return table;
}

constexpr GroupTable kGroups = MakeGroupTable();

// The printable column of the 8 bytes of x, every lane at once: the byte
// where it is 0x20..0x7E, else '.'.
inline uint64_t Column(uint64_t x) {
  const uint64_t high = Each(0x80);
  const uint64_t low7 = x & Each(0x7F);
  // In each lane's top bit: at least 0x20 (of the low seven bits), and
  // neither 0x7F nor 0x80 and above.
  const uint64_t shown = (low7 + Each(0x60)) & ~((low7 + Each(0x01)) | x) & high;
  const uint64_t mask = (shown - (shown >> 7)) | shown;
  return ((x ^ Each('.')) & mask) ^ Each('.');
}

// The 8 hex digits of value, as they lie in memory on this machine.
inline uint64_t OffsetDigits(uint32_t value) {
  const uint64_t v = value;
  uint64_t nibbles;  // one a byte lane, the first in memory the most significant
  if constexpr (std::endian::native == std::endian::little) {
    const uint64_t bytes =
        (v >> 24) | ((v >> 16 & 0xFF) << 16) | ((v >> 8 & 0xFF) << 32) | ((v & 0xFF) << 48);
    nibbles = ((bytes >> 4) & 0x000F000F000F000Fu) | ((bytes & 0x000F000F000F000Fu) << 8);
  } else {
    uint64_t bytes = ((v << 16) & 0x0000FFFF00000000u) | (v & 0xFFFF);
    bytes = ((bytes << 8) & 0x00FF000000FF0000u) | (bytes & 0x000000FF000000FFu);
    nibbles = ((bytes << 4) & 0x0F000F000F000F00u) | (bytes & 0x000F000F000F000Fu);
  }
  // '0' + n, and 7 more for the letters (n + 6 reaches 0x10).
  const uint64_t letters = ((nibbles + Each(0x06)) >> 4) & Each(0x01);
  return nibbles + Each('0') + (letters << 3) - letters;
}

inline void Store4(char* p, uint32_t word) { std::memcpy(p, &word, 4); }
inline void Store8(char* p, uint64_t word) { std::memcpy(p, &word, 8); }

inline uint64_t Load8(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  return word;
}

}  // namespace

// Whole words built and stored at once: the label's digits and the printable
// column eight bytes a word, each group from the table in one four-byte
// store whose spare blank the next group overwrites.
char* PutFullRowsPortable(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                          size_t count) {
  uint64_t prefix_start;
  std::memcpy(&prefix_start, prefix, 8);
  for (size_t row = 0; row < count; ++row) {
    Store8(p, prefix_start);
    p[8] = prefix[8];
    Store8(p + kPrefixSize, OffsetDigits(row_offset));
    p[kPrefixSize + 8] = ':';
    p[kPrefixSize + 9] = ' ';
    for (size_t i = 0; i < kRowBytes; ++i) Store4(p + kGroupsAt + 3 * i, kGroups.group[bytes[i]]);
    p[kBarAt] = '|';
    p[kBarAt + 1] = ' ';
    Store8(p + kColumnAt, Column(Load8(bytes)));
    Store8(p + kColumnAt + 8, Column(Load8(bytes + 8)));
    p[kFullRowEndAt] = '\n';
    p += kMaxRowText;
    bytes += kRowBytes;
    row_offset += static_cast<uint32_t>(kRowBytes);
  }
  return p;
}

}  // namespace pelmar
