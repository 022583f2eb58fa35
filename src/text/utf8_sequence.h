// The shape of a well-formed UTF-8 sequence, as its lead byte decides it: the
// one table that the name rule and the UTF-16 encoder both read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pelmar {

// The range of every byte of a sequence after the lead.
inline constexpr uint8_t kContinuationLow = 0x80;
inline constexpr uint8_t kContinuationHigh = 0xBF;

// What a lead byte begins: the sequence's length in bytes (1 for ASCII, 0
// for a byte that begins none) and the range of its second byte, which
// excludes overlong forms, surrogates and code points past U+10FFFF.
struct Utf8Sequence {
  uint8_t length = 0;
  uint8_t low = kContinuationLow;
  uint8_t high = kContinuationHigh;

  // The code point's bits that the lead byte carries.
  uint32_t LeadBits(uint8_t lead) const { return lead & (length == 1 ? 0x7Fu : 0x7Fu >> length); }
};

namespace utf8_detail {

struct LeadRow {
  uint8_t first, last;  // the lead bytes
  Utf8Sequence sequence;
};

inline constexpr LeadRow kLeadRows[] = {
    {0x00, 0x7F, {1}},
    {0xC2, 0xDF, {2}},
    {0xE0, 0xE0, {3, 0xA0, 0xBF}},
    {0xE1, 0xEC, {3}},
    {0xED, 0xED, {3, 0x80, 0x9F}},
    {0xEE, 0xEF, {3}},
    {0xF0, 0xF0, {4, 0x90, 0xBF}},
    {0xF1, 0xF3, {4}},
    {0xF4, 0xF4, {4, 0x80, 0x8F}},
};

inline constexpr std::array<Utf8Sequence, 256> kSequences = [] {
  std::array<Utf8Sequence, 256> sequences{};
  for (const LeadRow& row : kLeadRows) {
    for (size_t lead = row.first; lead <= row.last; ++lead) sequences[lead] = row.sequence;
  }
  return sequences;
}();

}  // namespace utf8_detail

inline Utf8Sequence Utf8SequenceFrom(uint8_t lead) { return utf8_detail::kSequences[lead]; }

}  // namespace pelmar
