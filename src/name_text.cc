/*
 * Writes a name to the output under a rule that decides which bytes are replaced by '?'.
 * NameRuleForCodeset picks a rule from a codeset's name and WriteName applies it: the exact rule
 * passes bytes through, the ASCII and single-byte rules judge each byte alone, and the UTF-8 rule
 * checks whole sequences. Nothing is kept between calls, so a sequence split over two calls is
 * masked as malformed.
 */
#include "name_text.h"

#include <cstdint>
#include <string>

namespace pelmar {
namespace {

bool IsC0OrDelete(uint8_t byte) { return byte < 0x20 || byte == 0x7F; }
bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the start of text, or 0.
// The second byte's range excludes overlong forms, surrogates and code
// points past U+10FFFF.
size_t SequenceLength(std::string_view text) {
  const auto at = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = at(0);
  size_t length = 0;
  // The lead byte narrows only the second byte's range: E0 80 80 fails because low is then A0, and
  // ED A0 80 because high is 9F.
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is tested first, so that at(1) is not read past the end of a cut-off sequence.
  if (text.size() < length || at(1) < low || at(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (!IsContinuation(at(i))) return 0;
  }
  return length;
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
    // Only one byte is dropped, so that good text after a bad lead survives: E2 28 A1 comes out as
    // "?(?".
    if (length == 0) {
      out.Put('?');  // reading goes on at the next byte
      name.remove_prefix(1);
    } else if (length == 2 && byte == 0xC2 && static_cast<uint8_t>(name[1]) <= 0x9F) {
      out.Put('?');  // U+0080-U+009F, the C1 controls
      name.remove_prefix(2);
    } else {
      out.Write(name.substr(0, length));
      name.remove_prefix(length);
    }
  }
}

}  // namespace

NameRule NameRuleForCodeset(std::string_view codeset) {
  // Case, '-' and '_' do not count: "utf-8" and "UTF_8" both give the key "UTF8". An empty or
  // unlisted name falls through to kSingleByte.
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
