#include "terminal/name_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "support/doubles.h"
#include "support/name_cases.h"
#include "support/utf8_cases.h"

namespace pelmar {
namespace {

std::string Written(const std::string& name, NameRule rule) {
  testing::ScriptedSink sink;
  Output out(sink);
  // The reader hands on at most 255 bytes.
  WriteName(out, std::string_view(name).substr(0, 255), rule);
  out.Flush();
  return sink.text;
}

TEST(WriteName, EachRuleMasksWhatItsTerminalWouldTakeAsControls) {
  for (const testing::NameCase& c : testing::NameCases()) {
    EXPECT_EQ(Written(c.name, NameRule::kUtf8), c.utf8) << c.what;
    EXPECT_EQ(Written(c.name, NameRule::kAscii), c.ascii) << c.what;
    EXPECT_EQ(Written(c.name, NameRule::kSingleByte), c.single_byte) << c.what;
    EXPECT_EQ(Written(c.name, NameRule::kExact), c.name.substr(0, 255)) << c.what;
  }
}

TEST(WriteName, EveryValidSequenceButTheControlsIsShown) {
  // The first and last code points of each length and each gap.
  for (const std::string sequence :
       {"\xC2\xA0", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF",
        "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF"}) {
    EXPECT_EQ(Written(sequence, NameRule::kUtf8), sequence);
  }
  for (int low = 0x80; low <= 0x9F; ++low) {
    const std::string c1 = {'\xC2', static_cast<char>(low)};
    EXPECT_EQ(Written(c1, NameRule::kUtf8), "?") << low;
  }
}

// The controls of bidirectional text, which would reorder the line around
// them; one '?' each, and their neighbours shown.
TEST(WriteName, TheUtf8RuleMasksEachBidirectionalControlAsOneQuestionMark) {
  const struct {
    char32_t code;
    bool masked;
  } cases[] = {
      {0x061B, false}, {0x061C, true},  {0x061D, false},                   // ALM
      {0x200D, false}, {0x200E, true},  {0x200F, true},  {0x2010, false},  // LRM, RLM
      {0x2029, false}, {0x202A, true},  {0x202B, true},  {0x202C, true},   // LRE, RLE, PDF
      {0x202D, true},  {0x202E, true},  {0x202F, false},                   // LRO, RLO
      {0x2065, false}, {0x2066, true},  {0x2067, true},  {0x2068, true},   // LRI, RLI, FSI
      {0x2069, true},  {0x206A, false},                                    // PDI
  };
  for (const auto& c : cases) {
    const std::string utf8 = testing::Utf8Of(c.code);
    const std::string name = "txt." + utf8 + "exe";
    EXPECT_EQ(Written(name, NameRule::kUtf8), c.masked ? "txt.?exe" : name)
        << std::hex << static_cast<uint32_t>(c.code);
    EXPECT_EQ(Written(name, NameRule::kExact), name);
  }
}

// What the UTF-8 rule masks of the well-formed: C0, DEL, C1 and the
// bidirectional controls.
bool MaskedByTheUtf8Rule(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The UTF-8 rule over every scalar value, each written as a name of its own:
// shown as it is but for C0, DEL, C1 and the bidirectional controls; and at
// the edges of every range,
// each byte of a sequence that is not UTF-8 is one '?'.
TEST(WriteName, TheUtf8RuleShowsEveryScalarValueButTheControlsAndMasksIllFormedBytes) {
  testing::ScriptedSink sink;
  Output out(sink);
  std::string expected;
  for (char32_t c = 0; c <= testing::kLastCodePoint; ++c) {
    if (!testing::IsScalarValue(c)) continue;
    const std::string utf8 = testing::Utf8Of(c);
    WriteName(out, utf8, NameRule::kUtf8);
    expected += MaskedByTheUtf8Rule(c) ? "?" : utf8;
  }
  for (const std::string& bytes : testing::IllFormedAtTheEdges()) {
    WriteName(out, bytes, NameRule::kUtf8);
    for (const char b : bytes) {
      const auto byte = static_cast<uint8_t>(b);
      expected += byte < 0x20 || byte >= 0x7F ? '?' : b;
    }
  }
  out.Flush();
  const auto differ = std::mismatch(sink.text.begin(), sink.text.end(), expected.begin()).first;
  EXPECT_TRUE(sink.text == expected) << "they differ from byte " << differ - sink.text.begin();
}

// A single-byte character set's own mapping decides which of its bytes are
// terminal controls, on top of what every single-byte rule masks.
TEST(WriteName, TheRuleOfASingleByteCharsetMasksTheBytesItDecodesToControls) {
  std::array<char32_t, 256> characters{};
  for (size_t byte = 0; byte < characters.size(); ++byte)
    characters[byte] = static_cast<char32_t>(0x0400 + byte);
  characters[0xFD] = 0x200E;  // the marks, as in ISO 8859-8
  characters[0xFE] = 0x200F;
  characters[0xA1] = 0x202E;  // the right-to-left override
  characters[0xA2] = 0x061C;
  characters[0xA3] = 0x2069;
  characters[0xA4] = 0x2065;  // no control: beside the isolates
  characters[0xA5] = 0x001B;  // a high byte that decodes to ESC
  characters[0xA6] = kNoCharacter;
  characters[0x80] = 0x20AC;  // the euro sign, as in CP1255: still a C1 byte
  characters['A'] = 0x202D;
  const NameRule rule = NameRule::ForSingleByteCharset(characters);
  const struct {
    std::string name, shown;
  } cases[] = {
      {"\xFE"
       "exe.gpj\xFD",
       "?exe.gpj?"},
      {"\xA1\xA2\xA3\xA4\xA5\xA6", "???\xA4?\xA6"},
      {"\x80\x9F\xA0\xFF", "??\xA0\xFF"},
      {"xA\x1B\x7F", "x???"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Written(c.name, rule), c.shown) << c.name;
    EXPECT_EQ(Written(c.name, NameRule::kExact), c.name);
  }
  // Without a mapping, the single-byte rule masks only C0, DEL and C1.
  EXPECT_EQ(Written("\xFE"
                    "exe.gpj\xFD",
                    NameRule::kSingleByte),
            "\xFE"
            "exe.gpj\xFD");
  std::array<char32_t, 256> latin1{};
  for (size_t byte = 0; byte < latin1.size(); ++byte) latin1[byte] = static_cast<char32_t>(byte);
  EXPECT_TRUE(NameRule::ForSingleByteCharset(latin1) == NameRule::kSingleByte);
  // A character set that the C library cannot convert: nothing from 0x80 on
  // is known, so none of it is shown.
  std::array<char32_t, 256> unknown = latin1;
  std::fill(unknown.begin() + 0x80, unknown.end(), kNoCharacter);
  EXPECT_TRUE(NameRule::ForSingleByteCharset(unknown) == NameRule::kAscii);
  unknown[0xE0] = 0x05D0;  // one letter known: the others are letters it cannot name
  EXPECT_EQ(Written("\xFE\xE0\xFD", NameRule::ForSingleByteCharset(unknown)), "\xFE\xE0\xFD");
}

TEST(NameRuleForCodeset, KnowsUtf8AndAsciiByAnySpelling) {
  const struct {
    const char* codeset;
    NameRule rule;
  } cases[] = {
      {"UTF-8", NameRule::kUtf8},
      {"utf8", NameRule::kUtf8},
      {"ANSI_X3.4-1968", NameRule::kAscii},
      {"US-ASCII", NameRule::kAscii},
      {"ISO-8859-1", NameRule::kSingleByte},
      {"KOI8-R", NameRule::kSingleByte},
      {"Utf-8", NameRule::kUtf8},
      {"UTF_8", NameRule::kSingleByte},  // as a locale name's codeset: UTF-8 or utf8 only
      {"us-ascii", NameRule::kAscii},
      {"ansi_x3.4-1968", NameRule::kAscii},
      {"Ascii", NameRule::kAscii},
      {"646", NameRule::kAscii},
  };
  for (const auto& c : cases) EXPECT_EQ(NameRuleForCodeset(c.codeset), c.rule) << c.codeset;
}

}  // namespace
}  // namespace pelmar
