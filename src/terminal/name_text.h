// How an item's name reaches the output.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "terminal/output.h"

namespace pelmar {

// What a terminal would take as a control rather than show: C0, DEL, the C1
// controls U+0080-U+009F, and the controls of bidirectional text, which
// reorder what follows them on the line, so that a name could read as
// another (the marks U+200E, U+200F and U+061C; the embeddings, overrides
// and isolates U+202A-U+202E and U+2066-U+2069).
constexpr bool IsTerminalControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// A byte that a character set decodes to no character.
inline constexpr char32_t kNoCharacter = 0xFFFFFFFF;

// How names are shown. Into pipes and files every byte goes out as it is; on
// a terminal, what the terminal's character set would take as a control, or
// cannot show, becomes '?', so that a name cannot steer the terminal or
// reorder the text around it. Every masking rule shows the bytes 0x01-0x1F
// and 0x7F as '?'.
class NameRule {
 public:
  enum class Kind : uint8_t { kExact, kUtf8, kAscii, kSingleByte };

  // Not a terminal.
  static const NameRule kExact;
  // Valid UTF-8 as it is, but each sequence of a terminal control one '?';
  // each other byte '?'.
  static const NameRule kUtf8;
  // Every byte from 0x80 on is '?'.
  static const NameRule kAscii;
  // ISO 8859 and the like, known by name alone: 0x80-0x9F, the C1 controls,
  // are '?'.
  static const NameRule kSingleByte;

  // The rule of a single-byte character set that decodes each byte b to
  // characters[b] (kNoCharacter where it decodes none): besides what
  // kSingleByte masks, each byte that decodes to a terminal control is '?',
  // such as 0xFD and 0xFE in ISO 8859-8, the left-to-right and
  // right-to-left marks. Where no byte from 0x80 on decodes (the C library
  // lacks the character set's converter, as a static executable may), which
  // of them are controls is not known: kAscii.
  static NameRule ForSingleByteCharset(const std::array<char32_t, 256>& characters);

  constexpr Kind kind() const { return kind_; }
  // Whether a rule that goes byte by byte (kAscii, kSingleByte) shows the
  // byte as '?'.
  constexpr bool Masks(uint8_t byte) const { return (masked_[byte / 64] >> (byte % 64) & 1) != 0; }

  friend bool operator==(const NameRule&, const NameRule&) = default;

 private:
  constexpr explicit NameRule(Kind kind) : kind_(kind) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const bool masked = kind == Kind::kAscii
                              ? byte >= 0x80 || IsTerminalControl(byte)
                              : kind == Kind::kSingleByte && IsTerminalControl(byte);
      if (masked) Mask(static_cast<uint8_t>(byte));
    }
  }
  constexpr void Mask(uint8_t byte) { masked_[byte / 64] |= uint64_t{1} << (byte % 64); }

  Kind kind_;
  std::array<uint64_t, 4> masked_{};  // a bit for each byte
};

inline constexpr NameRule NameRule::kExact{Kind::kExact};
inline constexpr NameRule NameRule::kUtf8{Kind::kUtf8};
inline constexpr NameRule NameRule::kAscii{Kind::kAscii};
inline constexpr NameRule NameRule::kSingleByte{Kind::kSingleByte};

// The rule for a terminal whose locale has this character set (the name
// nl_langinfo(CODESET) gives), by its name alone.
NameRule NameRuleForCodeset(std::string_view codeset);

void WriteName(Output& out, std::string_view name, const NameRule& rule);

}  // namespace pelmar
