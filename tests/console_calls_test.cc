// The console's write calls: each character within one call, whatever part of
// a call the console takes.
#include "terminal/console_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelmar {
namespace {

bool IsHighHalf(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowHalf(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

using Take = size_t (*)(size_t n);

// A console that takes as much of each call as `take` says, and shows a
// character only when one call brings it whole: the first half of a pair at
// the end of what it takes is lost, as is a second half at a call's start.
class PartialConsole final : public ConsoleCall {
 public:
  explicit PartialConsole(Take take) : take_(take) {}

  size_t WriteUnits(const char16_t* units, size_t n) override {
    // A loop that never stops calling fails the test instead of hanging it.
    if (calls.size() > 1'000'000) throw std::runtime_error("the writer does not stop calling");
    calls.emplace_back(units, n);
    const size_t taken = std::min(take_(n), n);
    std::u16string part(units, taken);
    if (!part.empty() && IsLowHalf(part.front())) part.erase(0, 1);
    if (!part.empty() && IsHighHalf(part.back())) part.pop_back();
    shown += part;
    taken_units += std::u16string(units, taken);
    return taken;
  }

  std::vector<std::u16string> calls;  // what each call was given
  std::u16string shown;
  std::u16string taken_units;  // everything taken, in order

 private:
  Take take_;
};

// Letters, a character of the basic plane and surrogate pairs, in an order
// that puts a pair at every place of a short call.
std::u16string MixedText() {
  std::u16string text;
  for (int k = 0; k < 200; ++k) {
    text += std::u16string(static_cast<size_t>(k % 5), u'a');
    text += k % 3 == 0 ? u"\u20AC" : u"\U0001F600";
  }
  return text;
}

TEST(ConsoleCalls, APartTakenOfACallNeverLeavesHalfAPair) {
  const std::u16string text = MixedText();
  const struct {
    const char* what;
    Take take;
  } consoles[] = {
      {"all of each call", [](size_t n) { return n; }},
      {"one unit fewer", [](size_t n) { return n > 2 ? n - 1 : n; }},
      {"half of each call", [](size_t n) { return std::max(n / 2, std::min<size_t>(n, 2)); }},
      {"at most 3 units", [](size_t n) { return std::min<size_t>(n, 3); }},
      {"at most 5 units", [](size_t n) { return std::min<size_t>(n, 5); }},
  };
  for (const auto& console : consoles) {
    for (const size_t most : {size_t{2}, size_t{3}, size_t{7}, size_t{8192}}) {
      const std::string where = std::string(console.what) + ", calls of " + std::to_string(most);
      PartialConsole console_double(console.take);
      ASSERT_TRUE(WriteInWholeCharacters(text, most, console_double)) << where;
      EXPECT_TRUE(console_double.shown == text) << where;
      for (const std::u16string& call : console_double.calls) {
        ASSERT_FALSE(call.empty()) << where;
        EXPECT_LE(call.size(), most) << where;
        EXPECT_FALSE(IsLowHalf(call.front())) << where << ": a call begins inside a pair";
        EXPECT_FALSE(IsHighHalf(call.back())) << where << ": a call ends inside a pair";
      }
    }
  }
  // Whole calls: nothing is given twice.
  PartialConsole whole([](size_t n) { return n; });
  ASSERT_TRUE(WriteInWholeCharacters(text, 7, whole));
  EXPECT_TRUE(whole.taken_units == text);
}

// The characters at the edges of the surrogate ranges (the first and the
// last of the planes past the basic one, and those whose halves are the
// edges of each half's range), at every place of a call that the console
// takes one unit short of: each is shown whole, once.
TEST(ConsoleCalls, CharactersAtTheEdgesOfTheSurrogateRangesAreShownWholeWhereverACallEnds) {
  const char16_t* const edges[] = {
      u"\U00010000",  // D800 DC00: the first high half, the first low half
      u"\U0010FFFF",  // DBFF DFFF: the last of each
      u"\U0001F3FF",  // D83C DFFF
      u"\U0001F400",  // D83D DC00
      u"\U000103FF",  // D800 DFFF
      u"\U0010FC00",  // DBFF DC00
  };
  // And the characters just outside the ranges, each a unit of its own.
  const std::u16string outside = u"\uD7FF\uE000";
  for (const char16_t* edge : edges) {
    // Calls of two units, one short, take a unit at a time (see above).
    for (const size_t most : {size_t{3}, size_t{4}, size_t{5}, size_t{8}}) {
      for (size_t before = 0; before < 2 * most; ++before) {
        const std::u16string text = std::u16string(before, u'a') + edge + outside + edge + u"z";
        PartialConsole console([](size_t n) { return n > 1 ? n - 1 : n; });
        ASSERT_TRUE(WriteInWholeCharacters(text, most, console));
        const std::string where = "U+" + std::to_string(static_cast<unsigned>(edge[0])) + " " +
                                  std::to_string(static_cast<unsigned>(edge[1])) + ", calls of " +
                                  std::to_string(most) + ", after " + std::to_string(before);
        EXPECT_TRUE(console.shown == text) << where;
      }
    }
  }
}

// A console that takes one unit at a time cannot be given a pair whole: the
// text still goes out once, in order, to its end.
TEST(ConsoleCalls, AConsoleTakingOneUnitAtATimeGetsEveryUnitOnce) {
  const std::u16string text = MixedText();
  PartialConsole one_by_one([](size_t) { return size_t{1}; });
  ASSERT_TRUE(WriteInWholeCharacters(text, 8192, one_by_one));
  EXPECT_TRUE(one_by_one.taken_units == text);
  EXPECT_EQ(one_by_one.calls.size(), text.size());
}

TEST(ConsoleCalls, ACallThatTakesNothingIsAFailure) {
  PartialConsole refusing([](size_t) { return size_t{0}; });
  EXPECT_FALSE(WriteInWholeCharacters(u"abc", 8192, refusing));
  EXPECT_EQ(refusing.calls.size(), 1u);
  PartialConsole nothing_to_do([](size_t) { return size_t{0}; });
  EXPECT_TRUE(WriteInWholeCharacters(u"", 8192, nothing_to_do));
  EXPECT_TRUE(nothing_to_do.calls.empty());
}

}  // namespace
}  // namespace pelmar
