// What a terminal could take as a control rather than show, for each name
// rule's character set: the oracle that masked output is checked with. It is
// written from the definitions of the character sets, UTF-8 decoded from the
// bits of each sequence, and reads none of the tool's tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/name_text.h"

namespace pelmar::testing {

// The controls of bidirectional text, which reorder what follows them on the
// line: the marks U+061C, U+200E and U+200F, the embeddings and overrides
// U+202A-U+202E and the isolates U+2066-U+2069.
inline bool IsBidiControl(uint32_t code) {
  return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

// The length of the well-formed UTF-8 sequence at text[i] and its code
// point, or a length of 0: a lead byte outside C2-F4, a byte after it
// outside 80-BF, a sequence cut short, an overlong form, a surrogate or a
// code point past U+10FFFF.
struct Decoded {
  size_t length = 0;
  uint32_t code = 0;
};
inline Decoded DecodeUtf8At(std::string_view text, size_t i) {
  const auto at = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = at(i);
  if (lead < 0x80) return {1, lead};
  size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC0 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF7) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return {};
  }
  if (i + length > text.size()) return {};
  for (size_t k = 1; k < length; ++k) {
    if ((at(i + k) & 0xC0) != 0x80) return {};
    code = code << 6 | (at(i + k) & 0x3Fu);
  }
  constexpr uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {length, code};
}

// The first byte of text that a terminal whose character set the rule serves
// could take as a control, or npos: everywhere a C0 control but the line end,
// and DEL; under the UTF-8 rule also a byte of a sequence that is not
// well-formed UTF-8, a C1 control (U+0080-U+009F) and a bidirectional
// control; under the ASCII rule every byte from 0x80 on; under the
// single-byte rule the C1 bytes 0x80-0x9F. Into a pipe (the exact rule)
// every byte is safe.
inline size_t FirstUnsafeByte(std::string_view text, NameRule rule) {
  if (rule == NameRule::kExact) return std::string::npos;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return i;
    if (byte < 0x80) {
      ++i;
      continue;
    }
    if (rule == NameRule::kAscii || (rule == NameRule::kSingleByte && byte <= 0x9F)) return i;
    if (rule == NameRule::kSingleByte) {
      ++i;
      continue;
    }
    const Decoded sequence = DecodeUtf8At(text, i);
    if (sequence.length == 0 || sequence.code <= 0x9F || IsBidiControl(sequence.code)) return i;
    i += sequence.length;
  }
  return std::string::npos;
}

}  // namespace pelmar::testing
