#include "terminal/line_ends.h"

#include <gtest/gtest.h>

#include <string>

#include "support/doubles.h"
#include "support/test_data.h"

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

// Each LF as CR LF, one byte at a time: what the sink must hand on.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(CrLfSink, OneByteWritesAndLongWritesOfVariedBytesArriveWhole) {
  // One byte a write: each byte is passed on, an LF as CR LF.
  testing::ScriptedSink bytewise;
  CrLfSink one(bytewise);
  const std::string text = "a\nb\r\n\n\rz";
  for (const char c : text) EXPECT_TRUE(one.Write(&c, 1)) << static_cast<int>(c);
  EXPECT_EQ(bytewise.text, WithCrLf(text));

  // Writes longer than the sink's own buffer, of bytes that differ all along,
  // so that a piece written twice or left out shows.
  std::string ends_in_lf = testing::RandomBytes(32 * 1024, 7) + "\n";
  const struct {
    const char* name;
    std::string in;
  } cases[] = {
      {"32 KiB and 1", testing::RandomBytes(32 * 1024 + 1, 5)},
      {"32 KiB and an LF", ends_in_lf},
      {"an LF every other byte, 32 KiB and 1",
       [] {
         std::string lines;
         for (size_t k = 0; k < 32 * 1024 + 1; ++k)
           lines += k % 2 == 0 ? '\n' : static_cast<char>('a' + k % 26);
         return lines;
       }()},
      {"over 64 KiB", testing::RandomBytes(70000, 6)},
  };
  for (const auto& c : cases) {
    testing::ScriptedSink sink;
    CrLfSink text_sink(sink);
    EXPECT_TRUE(text_sink.Write(c.in.data(), c.in.size())) << c.name;
    const std::string expected = WithCrLf(c.in);
    EXPECT_EQ(sink.text.size(), expected.size()) << c.name;
    EXPECT_TRUE(sink.text == expected) << c.name << ": the bytes differ";
  }
}

TEST(CrLfSink, AFailedWriteOfTheNextSinkIsAFailedWrite) {
  const std::string text = testing::RandomBytes(100 * 1024, 8);  // several pieces
  for (const size_t size : {size_t{1}, size_t{100}, text.size()}) {
    testing::ScriptedSink next(testing::SinkScript{.accepted = 0});
    CrLfSink sink(next);
    EXPECT_FALSE(sink.Write(text.data(), size)) << size;
    EXPECT_EQ(next.calls, 1) << size << ": writing went on after the failure";
  }
  // A later piece that fails fails the write too, and ends it.
  testing::ScriptedSink late(testing::SinkScript{.accepted = 1});
  CrLfSink sink(late);
  EXPECT_FALSE(sink.Write(text.data(), text.size()));
  EXPECT_EQ(late.calls, 2);
}

}  // namespace
}  // namespace pelmar
