// The entry report against the end of the writer's buffer: whatever room is
// left when an entry begins, the report is the same bytes, and nothing is
// written past the buffer.
#include "entry_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "container/writer.h"
#include "platform/cpu.h"
#include "support/reference.h"
#include "support/test_data.h"

namespace pelmar {
namespace {

// Keeps what it is given after its first `skip` bytes, and the largest write.
class TailSink final : public ByteSink {
 public:
  bool Write(const char* data, size_t n) override {
    largest = std::max(largest, n);
    const size_t dropped = std::min(n, skip);
    skip -= dropped;
    tail.append(data + dropped, n - dropped);
    return true;
  }
  size_t skip = 0;
  size_t largest = 0;
  std::string tail;
};

// The buffer the tool writes a file through.
constexpr size_t kFileBuffer = size_t{64} * 1024;

// Every field line shown, data after the name, and counts of 1 to 11
// characters: for each room from none to the whole report, the field block,
// the name's end and each dump row meet the buffer's end at each of their
// places, coloured and plain, with names written whole or byte by byte.
TEST(EntryReport, EveryPartMeetsTheBufferEndAtEachOfItsPlaces) {
  const std::string name = "item \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 n";
  const std::string data = testing::RandomBytes(37, 3);
  std::string file = BuildContainer({{name, data}});
  DirectoryEntry entry = EntryAt(file, 0);
  entry.unknown = 0xFFFFFFFF;
  entry.datalen2 = 0xDA7A1E22;
  entry.zero1 = 0x11;
  entry.zero2 = 0xFFFFFFFF;
  PutEntry(file, 0, entry);
  MemorySource source(file);
  const std::string filler(kFileBuffer, 'f');
  for (const TextStyle style : {TextStyle::kColoured, TextStyle::kPlain}) {
    for (const NameRule rule : {NameRule::kExact, NameRule::kUtf8}) {
      TailSink sink;
      Output out(sink, kFileBuffer);
      EntryReporter reporter(source, out, platform::HostRowWriter(), rule, style);
      for (const uint32_t count : {7u, 100u, 1000u, 99999u, 0x80000000u}) {
        const std::string where = std::string(style == TextStyle::kPlain ? "plain" : "coloured") +
                                  (rule == NameRule::kExact ? "" : ", UTF-8 rule") + ", count " +
                                  std::to_string(count);
        sink.tail.clear();
        ASSERT_TRUE(reporter.Report(entry, count)) << where;
        out.Flush();
        const std::string report = sink.tail;
        const std::string plain = testing::ReferenceReport(entry, count, name, data);
        ASSERT_EQ(style == TextStyle::kPlain ? report : testing::WithoutSgr(report), plain)
            << where;
        for (size_t room = 0; room <= report.size() + 1; ++room) {
          sink.skip = kFileBuffer - room;
          sink.tail.clear();
          out.Write(std::string_view(filler).substr(0, kFileBuffer - room));
          reporter.Report(entry, count);
          out.Flush();
          ASSERT_LE(sink.largest, kFileBuffer) << where << ", room " << room;
          ASSERT_EQ(sink.tail, report) << where << ", room " << room;
        }
      }
    }
  }
}

// The data is dumped as a signed count: a datalen of 0x80000000 or more dumps
// no row and the report is complete, while 0x7FFFFFFF dumps what the file
// holds and says the data ran past its end.
TEST(EntryReport, DataLengthsFrom0x80000000DumpNothing) {
  const std::string data = testing::RandomBytes(40, 5);
  std::string file = BuildContainer({{"n", data}});
  const DirectoryEntry item = EntryAt(file, 0);
  MemorySource source(file);
  const struct {
    uint32_t datalen;
    std::string dumped;
    bool complete;
  } cases[] = {
      {0x7FFFFFFF, data, false},
      {0x80000000, "", true},
      {0xFFFFFFFF, "", true},
  };
  for (const auto& c : cases) {
    TailSink sink;
    Output out(sink, kFileBuffer);
    EntryReporter reporter(source, out, platform::HostRowWriter(), NameRule::kExact,
                           TextStyle::kPlain);
    DirectoryEntry entry = item;
    entry.datalen = c.datalen;
    EXPECT_EQ(reporter.Report(entry, 0), c.complete) << c.datalen;
    out.Flush();
    EXPECT_EQ(sink.tail, testing::ReferenceReport(entry, 0, "n", c.dumped)) << c.datalen;
  }
}

// List mode at the end of the writer's buffer: for names of every length, with
// each room from none to a little more than a whole line's when the first
// name comes, and in buffers of the smallest capacity and of a file's, the
// lines are the names, nothing is written past the buffer and the sink gets
// no more than a buffer at a time. Names are copied in whole words, so the
// line of a 255-byte name takes 256 bytes while it is written.
TEST(EntryReport, ListedNamesMeetTheBufferEndAtEachOfTheirPlaces) {
  for (const size_t capacity : {Output::kMinCapacity, kFileBuffer}) {
    for (size_t length = 0; length <= kMaxNameLength; ++length) {
      std::vector<Item> items;
      std::string expected;
      for (const char letter : {'a', 'b', 'c'}) {
        items.push_back({std::string(length, letter), ""});
        expected += items.back().name + "\n";
      }
      const std::string file = BuildContainer(items);
      MemorySource source(file);
      TailSink sink;
      Output out(sink, capacity);
      EntryReporter reporter(source, out, platform::HostRowWriter(), NameRule::kExact,
                             TextStyle::kPlain);
      const std::string filler(capacity, 'f');
      for (size_t room = 0; room <= std::min(capacity, kMaxNameLength + 16); ++room) {
        const std::string where = "capacity " + std::to_string(capacity) + ", names of " +
                                  std::to_string(length) + " bytes, room " + std::to_string(room);
        sink.skip = capacity - room;
        sink.tail.clear();
        out.Write(std::string_view(filler).substr(0, capacity - room));
        ASSERT_TRUE(reporter.Walk(kHeaderSize, WalkMode::kList)) << where;
        out.Flush();
        ASSERT_LE(sink.largest, capacity) << where;
        ASSERT_EQ(sink.tail, expected) << where;
      }
    }
  }
}

}  // namespace
}  // namespace pelmar
