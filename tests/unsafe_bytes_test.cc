// The oracle of what a terminal could take as a control, against UTF-8 built
// from the bits of every code point: an oracle that let an ill-formed
// sequence or a control through would let the tests it serves pass a tool
// that shows them raw.
#include "support/unsafe_bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "support/utf8_cases.h"

namespace pelmar::testing {
namespace {

TEST(FirstUnsafeByte, UnderUtf8EveryScalarValueIsSafeButTheControls) {
  for (char32_t c = 0; c <= kLastCodePoint; ++c) {
    if (!IsScalarValue(c)) continue;
    const bool control = (c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F) || IsBidiControl(c);
    const std::string text = "a" + Utf8Of(c) + "b";
    ASSERT_EQ(FirstUnsafeByte(text, NameRule::kUtf8), control ? 1 : std::string::npos)
        << std::hex << static_cast<uint32_t>(c);
  }
}

TEST(FirstUnsafeByte, UnderUtf8EveryIllFormedSequenceIsUnsafeAtItsLead) {
  for (const std::string& sequence : IllFormedAtTheEdges()) {
    EXPECT_EQ(FirstUnsafeByte("a" + sequence, NameRule::kUtf8), 1u)
        << ::testing::PrintToString(sequence);
  }
  // A surrogate, an overlong form and a code point past U+10FFFF, each with
  // continuation bytes that a check of the lead byte alone would let pass.
  for (const std::string sequence : {"\xED\xA0\x80", "\xE0\x80\x80", "\xF4\x90\x80\x80"}) {
    EXPECT_EQ(FirstUnsafeByte(sequence, NameRule::kUtf8), 0u) << ::testing::PrintToString(sequence);
  }
}

TEST(FirstUnsafeByte, EachRuleFlagsWhatItsCharacterSetTakesAsControls) {
  for (int value = 0; value <= 0xFF; ++value) {
    const std::string text = {'x', static_cast<char>(value)};
    const bool c0 = (value < 0x20 && value != '\n') || value == 0x7F;
    EXPECT_EQ(FirstUnsafeByte(text, NameRule::kAscii) == 1, c0 || value >= 0x80) << value;
    EXPECT_EQ(FirstUnsafeByte(text, NameRule::kSingleByte) == 1,
              c0 || (value >= 0x80 && value <= 0x9F))
        << value;
    EXPECT_EQ(FirstUnsafeByte(text, NameRule::kExact), std::string::npos) << value;
  }
}

}  // namespace
}  // namespace pelmar::testing
