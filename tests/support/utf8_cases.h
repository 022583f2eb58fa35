// UTF-8 built from the bits of each code point, independently of the code
// under test: every scalar value, and the ill-formed sequences at the edges
// of each lead byte's range.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pelmar::testing {

// The scalar values: every code point but the surrogates.
inline constexpr char32_t kLastCodePoint = 0x10FFFF;
inline bool IsScalarValue(char32_t c) { return c <= kLastCodePoint && (c < 0xD800 || c > 0xDFFF); }

// The UTF-8 of a scalar value, built from its bits.
inline std::string Utf8Of(char32_t c) {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (c < 0x80) return {byte(c)};
  if (c < 0x800) return {byte(0xC0 | c >> 6), byte(0x80 | (c & 0x3F))};
  if (c < 0x10000) {
    return {byte(0xE0 | c >> 12), byte(0x80 | (c >> 6 & 0x3F)), byte(0x80 | (c & 0x3F))};
  }
  return {byte(0xF0 | c >> 18), byte(0x80 | (c >> 12 & 0x3F)), byte(0x80 | (c >> 6 & 0x3F)),
          byte(0x80 | (c & 0x3F))};
}

// Each lead byte's sequence length and the range of its second byte, taken
// from the UTF-8 of every scalar value; a length of 0 for a byte that begins
// none.
struct LeadRange {
  size_t length = 0;
  uint8_t low = 0xFF;
  uint8_t high = 0x00;
};

inline std::array<LeadRange, 256> LeadRanges() {
  std::array<LeadRange, 256> leads{};
  for (char32_t c = 0x80; c <= kLastCodePoint; ++c) {
    if (!IsScalarValue(c)) continue;
    const std::string utf8 = Utf8Of(c);
    LeadRange& lead = leads[static_cast<uint8_t>(utf8[0])];
    lead.length = utf8.size();
    lead.low = std::min(lead.low, static_cast<uint8_t>(utf8[1]));
    lead.high = std::max(lead.high, static_cast<uint8_t>(utf8[1]));
  }
  return leads;
}

// Sequences that are not UTF-8, at the edges of every range: a second byte
// just outside its lead's range, a later byte just outside 80-BF, a sequence
// cut short, a byte that begins none. No byte after a lead here begins a
// sequence, so each byte from 0x80 on stands alone.
inline std::vector<std::string> IllFormedAtTheEdges() {
  const std::array<LeadRange, 256> leads = LeadRanges();
  std::vector<std::string> cases;
  for (int value = 0x80; value <= 0xFF; ++value) {
    const auto lead = static_cast<char>(value);
    const LeadRange& range = leads[static_cast<size_t>(value)];
    if (range.length == 0) {
      cases.push_back({lead});
      cases.push_back(std::string{lead} + "\x80\x80\x80z");
      continue;
    }
    const std::string rest(range.length - 2, '\x80');
    for (const int second : {range.low - 1, range.high + 1}) {
      cases.push_back(std::string{lead, static_cast<char>(second)} + rest + "z");
    }
    // A later byte just outside 80-BF, after well-formed bytes at both ends.
    for (const uint8_t second : {range.low, range.high}) {
      for (size_t bad = 2; bad < range.length; ++bad) {
        for (const char outside : {'\x7F', '\xC0'}) {
          std::string bytes{lead, static_cast<char>(second)};
          bytes += std::string(bad - 2, '\xBF') + outside + "z";
          cases.push_back(bytes);
        }
      }
    }
    // Cut short: at the text's end, and before ASCII.
    for (size_t cut = 1; cut < range.length; ++cut) {
      const std::string start = std::string{lead, static_cast<char>(range.low)} + rest;
      cases.push_back(start.substr(0, cut));
      cases.push_back(start.substr(0, cut) + "z");
    }
  }
  return cases;
}

}  // namespace pelmar::testing
