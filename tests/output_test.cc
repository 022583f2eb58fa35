// The buffered writer at its edges: pieces that straddle the buffer's end, a
// last piece of one byte, a line end that meets a full buffer; and whole runs
// through small buffers and failing reads, against an independent reference.
#include "terminal/output.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "container/writer.h"
#include "platform/cpu.h"
#include "run.h"
#include "support/doubles.h"
#include "support/messages.h"
#include "support/reference.h"
#include "support/test_data.h"

namespace pelmar {
namespace {

using testing::kHead;
using testing::kListHead;
using testing::ScriptedSink;

TEST(Output, PiecesAcrossTheBufferEndArriveWhole) {
  constexpr size_t kCapacity = Output::kMinCapacity;
  const std::string long_text = testing::RandomBytes(3 * kCapacity + 17, 4);
  const struct {
    const char* name;
    std::vector<std::string> pieces;  // "\n" alone goes through Put
    // Size of the final write: what is left after whole buffers have gone out, or a whole buffer
    // when nothing is left over. The first case totals three buffers and 21 bytes; in the last,
    // "b" fills the buffer, so the line end and "c" form a final write of 2.
    size_t last_write;
  } cases[] = {
      {"a piece longer than the buffer", {"ab", long_text, "cd"}, (3 * kCapacity + 21) % kCapacity},
      {"exactly one buffer", {std::string(kCapacity, 'x')}, kCapacity},
      {"one byte past two buffers", {std::string(2 * kCapacity, 'y'), "z"}, 1},
      {"one byte past, by Put", {std::string(2 * kCapacity, 'y'), "\n"}, 1},
      {"a line end meets a full buffer", {std::string(kCapacity - 1, 'a'), "b", "\n", "c"}, 2},
  };
  for (const auto& c : cases) {
    ScriptedSink sink;
    Output out(sink, kCapacity);
    std::string expected;
    for (const std::string& piece : c.pieces) {
      if (piece == "\n") {
        out.Put('\n');
      } else {
        out.Write(piece);
      }
      expected += piece;
    }
    // The sink is compared only after Flush, since bytes still held in the buffer would be absent
    // from its text.
    EXPECT_TRUE(out.Flush()) << c.name;
    EXPECT_EQ(sink.text, expected) << c.name;
    ASSERT_FALSE(sink.sizes.empty()) << c.name;
    EXPECT_EQ(sink.sizes.back(), c.last_write) << c.name;
    for (const size_t size : sink.sizes) EXPECT_LE(size, kCapacity) << c.name;
  }
}

struct RunResult {
  int status;
  std::string text;
  std::vector<size_t> sizes;
};

// Runs the tool on one in-memory container, which the opener serves under the name "f". Nothing
// here flushes out, and the result is copied before out is destroyed, so text holds only what
// reached the sink during Run.
RunResult RunOn(const std::string& file, const std::vector<std::string>& options, size_t capacity,
                testing::Script script = {}, bool positional = true) {
  testing::ScriptedOpener opener({{"f", file}}, script, positional);
  ScriptedSink sink;
  Output out(sink, capacity);
  std::vector<std::string> args = options;
  args.push_back("f");
  const int status = Run(args, opener, out, RunOptions(platform::HostRowWriter()));
  return {status, sink.text, sink.sizes};
}

TEST(Output, LongRunsThroughSmallBuffersAreByteExact) {
  const std::vector<Item> items = testing::ManyItems(3000);
  const std::string file = BuildContainer(items);
  const std::string full = kHead + testing::ReferenceReports(file, items);
  const std::string list = kListHead + testing::ReferenceList(items);
  for (const size_t capacity : {Output::kMinCapacity, size_t{257}, size_t{1000}, size_t{8193}}) {
    const RunResult report = RunOn(file, {}, capacity);
    EXPECT_EQ(report.status, 0) << capacity;
    // A failure here prints the capacity alone; EXPECT_EQ would print both long texts.
    EXPECT_TRUE(report.text == full) << "full reports through a buffer of " << capacity;
    const RunResult names = RunOn(file, {"-l"}, capacity);
    EXPECT_EQ(names.status, 0) << capacity;
    EXPECT_TRUE(names.text == list) << "names through a buffer of " << capacity;
  }
}

TEST(Output, ARunWhoseLastPieceIsOneByteEndsWhole) {
  // 56 bytes of banners, then 97 names of 104 bytes and their line ends: 40
  // buffers of 256 bytes and one byte more, the last line end.
  const std::vector<Item> items(97, {std::string(104, 'n'), ""});
  const RunResult result = RunOn(BuildContainer(items), {"-l"}, 256);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.text, kListHead + testing::ReferenceList(items));
  // 10241 bytes need at least 41 writes of up to 256. With exactly 41 and a last one of 1 byte,
  // the 40 before it carry 10240 bytes, so none of them went out part full.
  ASSERT_EQ(result.sizes.size(), 41u);
  EXPECT_EQ(result.sizes.back(), 1u);
}

TEST(Output, ReadsThatAreShortOrInterruptedGiveTheSameRun) {
  std::vector<Item> items;
  for (size_t k = 0; k < 200; ++k) {
    // Lengths run from 0 to 199 * 7 = 1393 bytes; as 7 and 16 share no factor, last dump rows of
    // every length occur.
    items.push_back({"item" + std::to_string(k), testing::RandomBytes(k * 7, 5)});
  }
  const std::string file = BuildContainer(items);
  const std::string full = kHead + testing::ReferenceReports(file, items);
  const struct {
    const char* name;
    testing::Script script;
    bool positional;
  } cases[] = {
      {"short positional reads", {5, 0, SIZE_MAX}, true},
      {"interrupted positional reads", {1000, 2, SIZE_MAX}, true},
      {"short stream reads", {3, 0, SIZE_MAX}, false},
      {"interrupted stream reads", {4096, 3, SIZE_MAX}, false},
  };
  for (const auto& c : cases) {
    // The expected text is the same for each script: a short or interrupted read must be
    // continued, not taken for the end of the file.
    const RunResult result = RunOn(file, {}, Output::kDefaultCapacity, c.script, c.positional);
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_TRUE(result.text == full) << c.name;
  }
}

TEST(Output, AReadErrorEndsTheWalkLikeTheEndOfTheFile) {
  const std::vector<Item> items = {{"first", std::string(100, 'a')}, {"second", "bb"}};
  const std::string file = BuildContainer(items);
  // The header and three 32-byte entries take 108 bytes and the two names 11, so the first data
  // starts at 119. The file has 221 bytes and the error sits at 171, which leaves 171 - 119 = 52
  // 'a' bytes before it.
  const size_t error_at = file.size() - 50;  // inside the first item's data
  for (const bool positional : {true, false}) {
    const RunResult result =
        RunOn(file, {}, Output::kDefaultCapacity, {SIZE_MAX, 0, error_at}, positional);
    const char* where = positional ? "positional" : "stream";
    EXPECT_EQ(result.status, 1) << where;
    const std::string tail = "\npelmar: unexpected end of file\n";
    ASSERT_GE(result.text.size(), tail.size()) << where;
    EXPECT_EQ(result.text.substr(result.text.size() - tail.size()), tail) << where;
    // The dumps show the bytes before the error and none after; the walk goes on.
    size_t shown = 0;
    // Only the hex column can match: the addresses in a row are followed by '+' or ':', and the
    // text column shows the byte as 'a'.
    for (size_t at = result.text.find("61 "); at != std::string::npos;
         at = result.text.find("61 ", at + 3)) {
      ++shown;
    }
    EXPECT_EQ(shown, 52u) << where << ": the 'a' bytes before the error";
    // Names are stored ahead of all data, so the second name lies before the error and is shown
    // whole; its data lies after it, so its dump is empty.
    EXPECT_NE(result.text.find("NAME: second\ndump:\n\n"), std::string::npos) << where;
  }
}

}  // namespace
}  // namespace pelmar
