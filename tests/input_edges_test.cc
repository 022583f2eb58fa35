// Input through the platform layer: a pipe as the container, a byte just
// past a 64 KiB boundary, a closed stdin.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "container/writer.h"
#include "support/expect_text.h"
#include "support/messages.h"
#include "support/process.h"
#include "support/reference.h"
#include "support/test_data.h"

namespace pelmar::testing {
namespace {

// A pipe as the container is read whole and gives what the same bytes in a
// regular file give: names and data before the directory, which a stream
// reader cannot walk without holding them, two entries for one name and data
// block, a cut, and feeds that are slow or a byte at a time.
TEST(PipeInput, GivesWhatTheSameBytesInARegularFileGive) {
  TempDir dir;
  const Placement directory_last = {.directory_last = true};
  const std::vector<Item> items = ManyItems(40);
  const std::string names_first = BuildContainer(items, directory_last);
  std::string shared = BuildContainer({{"abc", std::string(40, 'D')}}, directory_last);
  shared.insert(shared.size() - kEntrySize, EntryBytes(EntryAt(shared, 0)));
  const struct {
    const char* name;
    std::string bytes;
    FeedOptions feed;
    int status;
    const char* list_shows = nullptr;  // what the regular file's output holds
    const char* full_shows = nullptr;
  } cases[] = {
      {"larger than a read chunk",
       BuildContainer({{"big", RandomBytes(700 * 1024, 1)}, {"after", "x"}}, directory_last),
       {},
       0},
      {"names before the directory", names_first, {}, 0},
      {"data, then names, then the directory",
       BuildContainer(items, {.directory_last = true, .names_after_data = true}),
       {},
       0},
      {"two entries for one name and data block", shared, {}, 0, "abc\nabc\n", "| DDDDDDDD\n\n"},
      {"cut inside the terminating entry", names_first.substr(0, names_first.size() - 30), {}, 1},
      {"one byte at a time", BuildContainer({{"one", "byte"}, {"at a", "time"}}), {1}, 0},
      {"slowly", names_first, {512, std::chrono::milliseconds(2)}, 0},
      {"empty", "", {}, 1},
  };
  for (const auto& c : cases) {
    const std::string file = dir.Write("c.ctr", c.bytes);
    for (const bool list_mode : {true, false}) {
      const std::string where = std::string(c.name) + (list_mode ? " -l" : "");
      const ProcessResult expected = RunPelmar(ModeArgs(list_mode, file));
      EXPECT_EQ(expected.status, c.status) << where;
      const char* shows = list_mode ? c.list_shows : c.full_shows;
      if (shows != nullptr) {
        EXPECT_NE(expected.out.find(shows), std::string::npos) << where << "\n" << expected.out;
      }
      PipeInput pipe(dir, c.bytes, c.feed);
      const ProcessResult result = RunPelmar(ModeArgs(list_mode, pipe.path()));
      EXPECT_FALSE(result.timed_out) << where;
      EXPECT_EQ(result.status, expected.status) << where;
      ExpectSameText(result.out, expected.out, where);
      EXPECT_EQ(result.err, "") << where;
    }
  }
}

TEST(BlockBoundaries, ALoneByteJustPastA64KiBBoundaryIsShown) {
  TempDir dir;
  constexpr size_t kBlock = 64 * 1024;
  const struct {
    const char* name;
    size_t size;  // of the file; its last byte is 'Z'
    uint32_t name_offset, strlen, dataptr, datalen;
    std::string list, dump;  // what list mode and the first dump show
    int status;
  } cases[] = {
      {"a name at 64 KiB", kBlock + 1, kBlock, 5, 12, 0, "Z\n", "", 1},
      {"a name at 128 KiB", 2 * kBlock + 1, 2 * kBlock, 9, 12, 0, "Z\n", "", 1},
      {"data at 64 KiB", kBlock + 1, 100, 1, kBlock, 16, "\n", ReferenceDump("Z", kBlock), 1},
      {"data at 128 KiB", 2 * kBlock + 1, 100, 1, 2 * kBlock, 3, "\n",
       ReferenceDump("Z", 2 * kBlock), 1},
  };
  for (const auto& c : cases) {
    std::string bytes(c.size - 1, '\0');
    bytes += 'Z';
    bytes.replace(0, kHeaderSize, HeaderBytes(kSignature, kVersion, 32));
    DirectoryEntry entry;
    entry.name_offset = c.name_offset;
    entry.strlen = c.strlen;
    entry.dataptr = c.dataptr;
    entry.datalen = entry.datalen2 = c.datalen;
    bytes.replace(32, kEntrySize, EntryBytes(entry));
    const std::string file = dir.Write("c.ctr", bytes);
    const ProcessResult list = RunPelmar({"-l", file});
    EXPECT_EQ(list.out, kListHead + c.list + (c.list == "\n" ? "" : kUnexpectedEnd)) << c.name;
    const ProcessResult full = RunPelmar({file});
    EXPECT_EQ(full.status, c.status) << c.name;
    EXPECT_NE(full.out.find("dump:\n" + c.dump + "\n"), std::string::npos) << c.name << full.out;
  }
  // A block that ends one byte into the next chunk of the dump, all there.
  const std::vector<Item> items = {{"chunk", RandomBytes(kBlock + 1, 3)}};
  const std::string bytes = BuildContainer(items);
  const ProcessResult whole = RunPelmar({dir.Write("whole.ctr", bytes)});
  EXPECT_EQ(whole.status, 0);
  ExpectSameText(whole.out, ReferenceOutput(bytes, items, false), "one byte into the next chunk");
}

TEST(ClosedStdin, TheNamedFileStillOpensAndIsWalked) {
  TempDir dir;
  const std::vector<Item> items = ManyItems(20);
  const std::string bytes = BuildContainer(items);
  const std::string file = dir.Write("c.ctr", bytes);
  ProcessOptions options;
  options.close_stdin = true;
  for (const bool list_mode : {true, false}) {
    const ProcessResult result = RunPelmar(ModeArgs(list_mode, file), options);
    EXPECT_EQ(result.status, 0) << list_mode;
    ExpectSameText(result.out, ReferenceOutput(bytes, items, list_mode), "stdin closed");
  }
}

}  // namespace
}  // namespace pelmar::testing
