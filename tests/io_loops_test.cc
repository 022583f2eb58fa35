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
      {"a bad spot ends the data", {.most = 64, .bad_at = 300}, 300},
  };
  for (const auto& c : cases) {
    RawFileSource source(std::make_unique<ScriptedFile>(bytes, c.script));
    EXPECT_EQ(ReadAll(source, 0, 1000), bytes.substr(0, c.expected)) << c.name;
  }
  RawFileSource source(std::make_unique<ScriptedFile>(bytes, Script{13, 2, SIZE_MAX}));
  EXPECT_EQ(ReadAll(source, 990, 100), bytes.substr(990)) << "past the end";
  EXPECT_EQ(ReadAll(source, 5000, 10), "") << "beyond the end";
}

// A read error is the file's answer for that read only: the bytes after a bad
// spot are read when asked. The end is the file's answer for every read past
// it: once met, reads there make no call, however many there are.
TEST(RawFileSource, ReadsOnAfterABadSpotButNotPastTheEnd) {
  const std::string bytes = RandomBytes(1000, 1);
  auto owned = std::make_unique<ScriptedFile>(bytes, Script{.bad_at = 300, .bad_length = 10});
  ScriptedFile& file = *owned;
  RawFileSource source(std::move(owned));
  EXPECT_EQ(ReadAll(source, 290, 100), bytes.substr(290, 10));
  EXPECT_EQ(ReadAll(source, 305, 100), "");
  EXPECT_EQ(ReadAll(source, 305, 100), "") << "asked again";
  EXPECT_EQ(ReadAll(source, 310, 100), bytes.substr(310, 100));
  EXPECT_EQ(ReadAll(source, 900, 200), bytes.substr(900));
  const long calls = file.calls;
  for (uint64_t offset = 1000; offset < 1100; ++offset) {
    EXPECT_EQ(ReadAll(source, offset, 10), "") << offset;
  }
  EXPECT_EQ(ReadAll(source, 990, 100), bytes.substr(990));
  EXPECT_EQ(file.calls, calls + 1) << "reads past the end call the file";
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

// A stream that never ends: each read delivers all it is asked for, leaving
// the bytes as they are.
class EndlessStream final : public RawFile {
 public:
  ReadResult ReadSomeAt(uint64_t, uint8_t*, size_t) override { return {ReadStatus::kError, 0}; }
  ReadResult ReadSome(uint8_t*, size_t n) override { return {ReadStatus::kData, n}; }
};

// Where a string holds less than a stream may carry (with a 32-bit size), a
// copy whose limit is above that ends where the string is full or memory runs
// out, as it does at the limit, and does not throw: asked for it all in one
// read, the string cannot be allocated, and the copy ends at once.
TEST(ReadToEnd, ALimitAboveWhatAStringHoldsEndsTheCopyWithoutAnError) {
  const size_t most = std::string().max_size();
  if (uint64_t{most} > (uint64_t{1} << 32)) {
    GTEST_SKIP() << "a string here holds more than a stream of a test carries";
  }
  for (const size_t limit : {SIZE_MAX, most + 1}) {
    EndlessStream stream;
    std::string bytes;
    ASSERT_NO_THROW(bytes = ReadToEnd(stream, SIZE_MAX, limit)) << "limit " << limit;
    EXPECT_LE(bytes.size(), most) << "limit " << limit;
  }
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
