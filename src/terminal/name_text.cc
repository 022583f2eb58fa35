#include "terminal/name_text.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "text/locale_name.h"
#include "text/utf8_sequence.h"

namespace pelmar {
namespace {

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

void WriteUtf8Name(Output& out, std::string_view name) {
  while (!name.empty()) {
    const auto byte = static_cast<uint8_t>(name[0]);
    if (byte < 0x80) {
      out.Put(IsTerminalControl(byte) ? '?' : name[0]);
      name.remove_prefix(1);
      continue;
    }
    const size_t length = SequenceLength(name);
    if (length == 0) {
      out.Put('?');  // reading goes on at the next byte
      name.remove_prefix(1);
    } else if (IsTerminalControl(CodePoint(name, length))) {
      out.Put('?');  // the whole sequence
      name.remove_prefix(length);
    } else {
      out.Write(name.substr(0, length));
      name.remove_prefix(length);
    }
  }
}

}  // namespace

NameRule NameRule::ForSingleByteCharset(const std::array<char32_t, 256>& characters) {
  if (std::all_of(characters.begin() + 0x80, characters.end(),
                  [](char32_t c) { return c == kNoCharacter; })) {
    return kAscii;  // no converter for it: what its bytes are is not known
  }
  NameRule rule = kSingleByte;
  for (size_t byte = 0; byte < characters.size(); ++byte) {
    if (characters[byte] != kNoCharacter && IsTerminalControl(characters[byte])) {
      rule.Mask(static_cast<uint8_t>(byte));
    }
  }
  return rule;
}

NameRule NameRuleForCodeset(std::string_view codeset) {
  if (CodesetSaysUtf8(codeset)) return NameRule::kUtf8;
  std::string key;
  for (const char c : codeset) {
    if (c == '-' || c == '_') continue;
    key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (key == "ANSIX3.41968" || key == "ASCII" || key == "USASCII" || key == "646") {
    return NameRule::kAscii;
  }
  return NameRule::kSingleByte;
}

void WriteName(Output& out, std::string_view name, const NameRule& rule) {
  switch (rule.kind()) {
    case NameRule::Kind::kExact:
      out.Write(name);
      return;
    case NameRule::Kind::kUtf8:
      WriteUtf8Name(out, name);
      return;
    case NameRule::Kind::kAscii:
    case NameRule::Kind::kSingleByte:
      for (const char c : name) out.Put(rule.Masks(static_cast<uint8_t>(c)) ? '?' : c);
      return;
  }
}

}  // namespace pelmar
