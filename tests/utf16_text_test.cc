#include "terminal/utf16_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "support/name_cases.h"
#include "support/utf8_cases.h"

namespace pelmar {
namespace {

std::u16string Encoded(const std::string& text) {
  Utf16Encoder encoder;
  std::u16string out;
  encoder.Encode(text, &out);
  encoder.Finish(&out);
  return out;
}

// The text encoded in two calls, the first of them its first `cut` bytes.
std::u16string EncodedInTwoCalls(std::string_view text, size_t cut) {
  Utf16Encoder encoder;
  std::u16string out;
  encoder.Encode(text.substr(0, cut), &out);
  encoder.Encode(text.substr(cut), &out);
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
    EXPECT_EQ(EncodedInTwoCalls(text, cut), whole) << "cut after " << cut << " bytes";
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

// The UTF-16 of a scalar value, built from its bits.
std::u16string Utf16Of(char32_t c) {
  if (c < 0x10000) return {static_cast<char16_t>(c)};
  const char32_t above = c - 0x10000;
  return {static_cast<char16_t>(0xD800 + (above >> 10)),
          static_cast<char16_t>(0xDC00 + (above & 0x3FF))};
}

// Where two texts first differ, for a failure message.
std::string FirstDifference(const std::u16string& got, const std::u16string& expected) {
  const auto [at, unused] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  const auto i = static_cast<size_t>(at - got.begin());
  const auto unit = [](const std::u16string& text, size_t k) {
    return k < text.size() ? std::to_string(static_cast<unsigned>(text[k])) : std::string("end");
  };
  return "unit " + std::to_string(i) + ": " + unit(got, i) + " instead of " + unit(expected, i);
}

TEST(Utf16Encoder, EveryScalarValueAloneAndInOneStreamCutAtVariedSizes) {
  std::string text;
  std::u16string whole;
  int failures = 0;
  std::u16string out;
  for (char32_t c = 0; c <= testing::kLastCodePoint; ++c) {
    if (!testing::IsScalarValue(c)) continue;
    const std::string utf8 = testing::Utf8Of(c);
    const std::u16string utf16 = Utf16Of(c);
    Utf16Encoder encoder;
    out.clear();
    encoder.Encode(utf8, &out);
    encoder.Finish(&out);
    if (out != utf16 && ++failures <= 10) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(c) << ": "
                    << FirstDifference(out, utf16);
    }
    text += utf8;
    whole += utf16;
  }
  ASSERT_EQ(failures, 0);

  // Writes of 1, 2, ... most bytes in turn: with most 1, every byte alone;
  // with 17, every sequence cut at each of its places.
  for (const size_t most : {size_t{1}, size_t{17}, size_t{8192}}) {
    Utf16Encoder encoder;
    out.clear();
    size_t size = 0;
    for (size_t at = 0; at < text.size(); at += size) {
      size = size % most + 1;
      encoder.Encode(std::string_view(text).substr(at, size), &out);
    }
    encoder.Finish(&out);
    EXPECT_TRUE(out == whole) << "writes of up to " << most
                              << " bytes: " << FirstDifference(out, whole);
  }
}

// Each byte of an ill-formed sequence is one '?'; ASCII stays itself.
std::u16string EachByteMasked(const std::string& bytes) {
  std::u16string masked;
  for (const char b : bytes) {
    masked += static_cast<uint8_t>(b) < 0x80 ? static_cast<char16_t>(b) : u'?';
  }
  return masked;
}

// At the edges of every range, a sequence that is not UTF-8 becomes one '?'
// for each of its bytes, and the next byte is read afresh.
TEST(Utf16Encoder, AtTheEdgesOfEveryRangeEachByteOfAnIllFormedSequenceIsOneQuestionMark) {
  const std::vector<std::string> cases = testing::IllFormedAtTheEdges();
  std::string text;
  std::u16string whole;
  for (const std::string& bytes : cases) {
    EXPECT_EQ(Encoded(bytes), EachByteMasked(bytes)) << ::testing::PrintToString(bytes);
    text += bytes;
    whole += EachByteMasked(bytes);
  }
  // All of them in one text, cut once anywhere.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    const std::u16string out = EncodedInTwoCalls(text, cut);
    ASSERT_TRUE(out == whole) << "cut after " << cut << ": " << FirstDifference(out, whole);
  }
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
