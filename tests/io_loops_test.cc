// The loops between the tool and one OS read or write call: short and
// interrupted calls, errors, the end of a stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "support/doubles.h"
#include "support/test_data.h"
#include "terminal/output.h"

namespace pelmar {
namespace {

using testing::RandomBytes;
using testing::Script;
using testing::ScriptedFile;
using testing::ScriptedSink;
using testing::SinkScript;

// The string starts at the full request and is cut to the count ReadAt returns, so a short result
// compares as a shorter string and not as one padded with zeros.
std::string ReadAll(RawFileSource& source, uint64_t offset, size_t n) {
  std::string out(n, '\0');
  out.resize(source.ReadAt(offset, reinterpret_cast<uint8_t*>(out.data()), n));
  return out;
}

TEST(RawFileSource, ContinuesShortAndInterruptedReadsAndStopsAtTheEndOrAnError) {
  const std::string bytes = RandomBytes(1000, 1);
  // A script gives the most bytes a call delivers, which calls are interrupted (0 for none) and
  // the offset at which reads fail (SIZE_MAX for nowhere). With 64 and an error at 300, four full
  // reads give 256 bytes, and the 44 before the error must still arrive.
  const struct {
    const char* name;
    Script script;
    size_t expected;  // bytes of a 1000-byte request at offset 0
  } cases[] = {
      {"whole reads", {}, 1000},
      {"one byte a call", {1, 0, SIZE_MAX}, 1000},
      {"short reads", {7, 0, SIZE_MAX}, 1000},
      {"every second call interrupted", {64, 2, SIZE_MAX}, 1000},
      {"an error ends the data", {64, 0, 300}, 300},
      {"an error after interruptions", {10, 3, 55}, 55},
  };
  for (const auto& c : cases) {
    RawFileSource source(std::make_unique<ScriptedFile>(bytes, c.script));
    EXPECT_EQ(ReadAll(source, 0, 1000), bytes.substr(0, c.expected)) << c.name;
  }
  // Only 10 of the 100 bytes asked for exist from 990 on. The same source is then asked for an
  // offset beyond the end, so having met the end once must not disturb a later read.
  RawFileSource source(std::make_unique<ScriptedFile>(bytes, Script{13, 2, SIZE_MAX}));
  EXPECT_EQ(ReadAll(source, 990, 100), bytes.substr(990)) << "past the end";
  EXPECT_EQ(ReadAll(source, 5000, 10), "") << "beyond the end";
}

TEST(ReadToEnd, ReadsEveryChunkUntilTheEndOrAnError) {
  // The extra five bytes keep the length, 307,205, from being a round number of KiB, so the last
  // read is a partial one.
  const std::string bytes = RandomBytes(300 * 1024 + 5, 2);
  const struct {
    const char* name;
    Script script;
    size_t expected;
  } cases[] = {
      {"several chunks", {}, bytes.size()},
      {"short reads", {1000, 0, SIZE_MAX}, bytes.size()},
      {"interrupted reads", {4096, 3, SIZE_MAX}, bytes.size()},
      {"an error mid-stream", {4096, 0, 100000}, 100000},
  };
  for (const auto& c : cases) {
    ScriptedFile file(bytes, c.script);
    EXPECT_EQ(ReadToEnd(file), bytes.substr(0, c.expected)) << c.name;
  }
  ScriptedFile empty("", {});
  EXPECT_EQ(ReadToEnd(empty), "");
}

TEST(StreamSink, OffersTheRestAfterShortAndInterruptedWrites) {
  const std::string bytes = RandomBytes(100000, 3);
  // The failing case accepts five writes of 1000 bytes, hence 5000 bytes in the sink. Comparing
  // the sink's text on failure as well shows that what went out before it is neither repeated nor
  // out of order.
  const struct {
    const char* name;
    SinkScript script;
    bool ok;
    size_t written;
  } cases[] = {
      {"whole writes", {}, true, bytes.size()},
      {"short writes", {.most = 999}, true, bytes.size()},
      {"one byte a call", {.most = 1}, true, bytes.size()},
      {"interrupted writes", {.most = 4096, .interrupt_every = 2}, true, bytes.size()},
      {"a failure after five writes", {.most = 1000, .accepted = 5}, false, 5000},
  };
  for (const auto& c : cases) {
    ScriptedSink sink(c.script);
    EXPECT_EQ(sink.Write(bytes.data(), bytes.size()), c.ok) << c.name;
    EXPECT_EQ(sink.text, bytes.substr(0, c.written)) << c.name;
  }
}

}  // namespace
}  // namespace pelmar
