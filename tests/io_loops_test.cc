// The loops between the tool and one OS read or write call: short and
// interrupted calls, errors, the end of a stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "output.h"
#include "support/sources.h"

namespace pelmar {
namespace {

using testing::RandomBytes;
using testing::Script;
using testing::ScriptedFile;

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
  };
  for (const auto& c : cases) {
    RawFileSource source(std::make_unique<ScriptedFile>(bytes, c.script));
    EXPECT_EQ(ReadAll(source, 0, 1000), bytes.substr(0, c.expected)) << c.name;
  }
  RawFileSource source(std::make_unique<ScriptedFile>(bytes, Script{13, 2, SIZE_MAX}));
  EXPECT_EQ(ReadAll(source, 990, 100), bytes.substr(990)) << "past the end";
  EXPECT_EQ(ReadAll(source, 5000, 10), "") << "beyond the end";
}

TEST(ReadToEnd, ReadsEveryChunkUntilTheEndOrAnError) {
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

// A sink whose write calls follow a script.
class ScriptedSink final : public StreamSink {
 public:
  explicit ScriptedSink(Script script) : script_(script) {}
  std::string text;
  int calls = 0;

 protected:
  WriteResult WriteSome(const char* data, size_t n) override {
    if (++calls > 10'000'000) throw std::runtime_error("the writer does not stop calling");
    if (script_.interrupt_every > 0 && calls % script_.interrupt_every == 0) {
      return {WriteStatus::kInterrupted, 0};
    }
    if (text.size() >= script_.fail_at) return {WriteStatus::kFailed, 0};
    const size_t count = std::min(n, script_.most);
    text.append(data, count);
    return {WriteStatus::kWritten, count};
  }

 private:
  Script script_;
};

TEST(StreamSink, OffersTheRestAfterShortAndInterruptedWrites) {
  const std::string bytes = RandomBytes(100000, 3);
  const struct {
    const char* name;
    Script script;
    bool ok;
    size_t written;
  } cases[] = {
      {"whole writes", {}, true, bytes.size()},
      {"short writes", {999, 0, SIZE_MAX}, true, bytes.size()},
      {"one byte a call", {1, 0, SIZE_MAX}, true, bytes.size()},
      {"interrupted writes", {4096, 2, SIZE_MAX}, true, bytes.size()},
      {"a failure", {1000, 0, 5000}, false, 5000},
  };
  for (const auto& c : cases) {
    ScriptedSink sink(c.script);
    EXPECT_EQ(sink.Write(bytes.data(), bytes.size()), c.ok) << c.name;
    EXPECT_EQ(sink.text, bytes.substr(0, c.written)) << c.name;
  }
}

}  // namespace
}  // namespace pelmar
