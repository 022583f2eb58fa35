#include "terminal/name_text.h"

#include <cstdint>
#include <string>

#include "text/utf8_sequence.h"

namespace pelmar {
namespace {

bool IsC0OrDelete(uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// The length of the well-formed UTF-8 sequence at the start of text, or 0.
size_t SequenceLength(std::string_view text) {
  const auto at = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const Utf8Sequence sequence = Utf8SequenceFrom(at(0));
  const size_t length = sequence.length;
  if (length == 0 || text.size() < length) return 0;
  if (length > 1 && (at(1) < sequence.low || at(1) > sequence.high)) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (at(i) < kContinuationLow || at(i) > kContinuationHigh) return 0;
  }
  return length;
}

// The code point of the well-formed sequence of length bytes at the start of
// text.
uint32_t CodePoint(std::string_view text, size_t length) {
  const auto lead = static_cast<uint8_t>(text[0]);
  uint32_t code = Utf8SequenceFrom(lead).LeadBits(lead);
  for (size_t i = 1; i < length; ++i) code = code << 6 | (static_cast<uint8_t>(text[i]) & 0x3Fu);
  return code;
}

// What a UTF-8 terminal would take as a control rather than show: the C1
// controls, and the controls of bidirectional text, which reorder what
// follows them on the line, so that a name could read as another (the marks
// U+200E, U+200F and U+061C; the embeddings, overrides and isolates
// U+202A-U+202E and U+2066-U+2069).
bool IsMaskedCodePoint(uint32_t code) {
  return (code >= 0x80 && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
         (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

void WriteUtf8Name(Output& out, std::string_view name) {
  while (!name.empty()) {
    const auto byte = static_cast<uint8_t>(name[0]);
    if (byte < 0x80) {
      out.Put(IsC0OrDelete(byte) ? '?' : name[0]);
      name.remove_prefix(1);
      continue;
    }
    const size_t length = SequenceLength(name);
    if (length == 0) {
      out.Put('?');  // reading goes on at the next byte
      name.remove_prefix(1);
    } else if (IsMaskedCodePoint(CodePoint(name, length))) {
      out.Put('?');  // the whole sequence
      name.remove_prefix(length);
    } else {
      out.Write(name.substr(0, length));
      name.remove_prefix(length);
    }
  }
}

}  // namespace

NameRule NameRuleForCodeset(std::string_view codeset) {
  std::string key;
  for (const char c : codeset) {
    if (c == '-' || c == '_') continue;
    key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (key == "UTF8") return NameRule::kUtf8;
  if (key == "ANSIX3.41968" || key == "ASCII" || key == "USASCII" || key == "646") {
    return NameRule::kAscii;
  }
  return NameRule::kSingleByte;
}

void WriteName(Output& out, std::string_view name, NameRule rule) {
  switch (rule) {
    case NameRule::kExact:
      out.Write(name);
      return;
    case NameRule::kUtf8:
      WriteUtf8Name(out, name);
      return;
    case NameRule::kAscii:
    case NameRule::kSingleByte:
      for (const char c : name) {
        const auto byte = static_cast<uint8_t>(c);
        const bool masked = IsC0OrDelete(byte) || (rule == NameRule::kAscii && byte >= 0x80) ||
                            (rule == NameRule::kSingleByte && byte >= 0x80 && byte <= 0x9F);
        out.Put(masked ? '?' : c);
      }
      return;
  }
}

}  // namespace pelmar
