#include "line_ends.h"

#include <gtest/gtest.h>

#include <string>

#include "support/doubles.h"

namespace pelmar {
namespace {

TEST(CrLfSink, WritesEveryLfAsCrLfAndNothingElseChanges) {
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"empty", "", ""},
      {"no line end", "abc\r", "abc\r"},
      {"lines", "a\nbc\n\n", "a\r\nbc\r\n\r\n"},
      {"a CR LF already there", "x\r\ny", "x\r\r\ny"},
      {"only line ends", std::string(70000, '\n'),
       [] {
         std::string text;
         for (int i = 0; i < 70000; ++i) text += "\r\n";
         return text;
       }()},
  };
  for (const auto& c : cases) {
    testing::ScriptedSink sink;
    CrLfSink text(sink);
    EXPECT_TRUE(text.Write(c.in.data(), c.in.size())) << c.name;
    EXPECT_EQ(sink.text, c.out) << c.name;
  }
}

}  // namespace
}  // namespace pelmar
