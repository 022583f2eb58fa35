#include "utf16_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/name_cases.h"

namespace pelmar {
namespace {

std::u16string Encoded(const std::string& text) {
  Utf16Encoder encoder;
  std::u16string out;
  encoder.Encode(text, &out);
  encoder.Finish(&out);
  return out;
}

const struct {
  const char* what;
  std::string in;
  std::u16string out;
} kCases[] = {
    {"ASCII and line ends", "ab\r\nc\x1b[0m", u"ab\r\nc\x1b[0m"},
    {"two bytes", "caf\xC3\xA9", u"caf\u00E9"},
    {"three bytes", "n\xC3\xB6-\xE6\x97\xA5\xE6\x9C\xAC", u"n\u00F6-\u65E5\u672C"},
    {"four bytes, a surrogate pair", "\xF0\x9F\x98\x80!", u"\U0001F600!"},
    {"the highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"a C1 control is a character here", "\xC2\x85", u"\u0085"},
    {"a lone continuation byte", "a\x80z", u"a?z"},
    {"a lone lead byte before ASCII", "\xC3z", u"?z"},
    {"a cut sequence before a new one", "\xE2\x82\xC3\xA9", u"??\u00E9"},
    {"an overlong slash", "\xC0\xAF", u"??"},
    {"an overlong three-byte form", "\xE0\x80\xAF", u"???"},
    {"a surrogate", "\xED\xA0\x80", u"???"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", u"????"},
    {"F5 and FF", "\xF5\xFF", u"??"},
    {"cut at the end of the text", "ab\xF0\x9F\x98", u"ab???"},
};

TEST(Utf16Encoder, TurnsWellFormedUtf8IntoUtf16AndEachByteOfTheRestIntoAQuestionMark) {
  for (const auto& c : kCases) EXPECT_EQ(Encoded(c.in), c.out) << c.what;
}

// The console sink hands the encoder one buffer at a time: a cut anywhere,
// once or at every byte, gives what the whole text gives.
TEST(Utf16Encoder, ASequenceCutBetweenCallsIsCompletedByTheNextCall) {
  std::string text;
  std::u16string whole;
  for (const auto& c : kCases) {
    text += c.in;
    whole += c.out;
  }
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    Utf16Encoder encoder;
    std::u16string out;
    encoder.Encode(std::string_view(text).substr(0, cut), &out);
    encoder.Encode(std::string_view(text).substr(cut), &out);
    encoder.Finish(&out);
    EXPECT_EQ(out, whole) << "cut after " << cut << " bytes";
  }
  Utf16Encoder encoder;
  std::u16string out;
  for (const char c : text) encoder.Encode(std::string_view(&c, 1), &out);
  encoder.Finish(&out);
  EXPECT_EQ(out, whole);

  // Until the rest has come, nothing of a cut sequence is written.
  Utf16Encoder held;
  std::u16string first;
  held.Encode("x\xE6\x97", &first);
  EXPECT_EQ(first, u"x");
  EXPECT_EQ(held.held(), 2u);
  held.Encode("\xA5", &first);
  EXPECT_EQ(first, u"x\u65E5");
  EXPECT_EQ(held.held(), 0u);
}

// Names masked for a UTF-8 terminal are well-formed, so the console shows
// exactly the masked name; the encoder adds no question mark of its own.
TEST(Utf16Encoder, NamesMaskedByTheUtf8RuleComeThroughWhole) {
  for (const testing::NameCase& c : testing::NameCases()) {
    const std::u16string out = Encoded(c.utf8);
    EXPECT_EQ(std::count(out.begin(), out.end(), u'?'),
              std::count(c.utf8.begin(), c.utf8.end(), '?'))
        << c.what;
  }
}

}  // namespace
}  // namespace pelmar
