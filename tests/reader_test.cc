#include "container/reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "container/cached_source.h"
#include "container/raw_file.h"
#include "container/writer.h"
#include "support/doubles.h"
#include "support/test_data.h"

namespace pelmar {
namespace {

TEST(ReadHeader, ChecksSignatureThenVersionThenLength) {
  // The complete header is 12 bytes: signature, version and directory offset, 4 bytes each. A cut
  // reports the first field that is not whole, so 3 bytes give kBadSignature, 4 to 7 kBadVersion
  // and 8 to 11 kTruncated.
  const std::string good = HeaderBytes(kSignature, kVersion, 0x1234);
  const struct {
    const char* name;
    std::string bytes;
    HeaderStatus status;
  } cases[] = {
      {"empty", "", HeaderStatus::kBadSignature},
      {"3 bytes", good.substr(0, 3), HeaderStatus::kBadSignature},
      {"signature only", good.substr(0, 4), HeaderStatus::kBadVersion},
      {"7 bytes", good.substr(0, 7), HeaderStatus::kBadVersion},
      {"8 bytes", good.substr(0, 8), HeaderStatus::kTruncated},
      {"11 bytes", good.substr(0, 11), HeaderStatus::kTruncated},
      {"complete", good, HeaderStatus::kOk},
      {"wrong signature", HeaderBytes(kSignature + 1), HeaderStatus::kBadSignature},
      {"both wrong", HeaderBytes(0, 0), HeaderStatus::kBadSignature},
      {"wrong version", HeaderBytes(kSignature, 0x00010000), HeaderStatus::kBadVersion},
      {"byte-swapped signature", HeaderBytes(0xDF9B5713), HeaderStatus::kBadSignature},
  };
  for (const auto& c : cases) {
    MemorySource source(c.bytes);
    const HeaderResult result = ReadHeader(source);
    EXPECT_EQ(result.status, c.status) << c.name;
    // The offset is compared only for a header that was accepted.
    if (result.status == HeaderStatus::kOk) {
      EXPECT_EQ(result.header.directory_offset, 0x1234u);
    }
  }
}

TEST(DirectoryReader, EndsAtTheFirstZeroNameOffset) {
  DirectoryEntry item;
  // Any nonzero value makes this an item; the test reads no name, so the offset need not point at
  // one.
  item.name_offset = 7;
  item.datalen = 9;
  // Its name_offset keeps the default, which has to be zero for the kEnd cases to hold.
  DirectoryEntry terminator;
  terminator.unknown = 0xFFFFFFFF;  // never examined
  terminator.strlen = 0xFFFFFFFF;
  const std::string file = EntryBytes(item) + EntryBytes(terminator);
  const struct {
    const char* name;
    std::string bytes;
    uint64_t offset;
    // Results expected from successive calls of Next. Four bytes of a terminator are enough for
    // kEnd, since its zero name offset is then complete; with three the entry is kTruncated.
    std::vector<EntryStatus> statuses;
  } cases[] = {
      {"item, then terminator", file, 0, {EntryStatus::kItem, EntryStatus::kEnd}},
      {"terminator first", file, kEntrySize, {EntryStatus::kEnd}},
      {"terminator cut after its first word",
       file.substr(0, kEntrySize + 4),
       0,
       {EntryStatus::kItem, EntryStatus::kEnd}},
      {"terminator cut inside its first word",
       file.substr(0, kEntrySize + 3),
       0,
       {EntryStatus::kItem, EntryStatus::kTruncated}},
      {"item cut short", file.substr(0, kEntrySize - 1), 0, {EntryStatus::kTruncated}},
      {"no terminator",
       file.substr(0, kEntrySize),
       0,
       {EntryStatus::kItem, EntryStatus::kTruncated}},
      {"past the end", file, 1000, {EntryStatus::kTruncated}},
  };
  for (const auto& c : cases) {
    MemorySource source(c.bytes);
    DirectoryReader directory(source, c.offset);
    for (size_t k = 0; k < c.statuses.size(); ++k) {
      DirectoryEntry entry;
      // The assertion stops at the first wrong status, as the later ones depend on the walk being
      // in step.
      ASSERT_EQ(directory.Next(&entry), c.statuses[k]) << c.name << ", entry " << k;
      if (c.statuses[k] == EntryStatus::kItem) {
        EXPECT_EQ(entry.datalen, 9u) << c.name;
      }
    }
  }
}

TEST(DirectoryReader, ReadsDirectoriesLongerThanOneBatch) {
  const size_t count = 2 * DirectoryReader::kBatchSize / kEntrySize + 5;
  const std::string file = BuildContainer(std::vector<Item>(count, {"n", ""}));
  const size_t directory_end = EntryOffset(count + 1);
  for (const size_t length : {file.size(), directory_end - kEntrySize, directory_end - 40}) {
    MemorySource source(file.substr(0, length));
    DirectoryReader directory(source, kHeaderSize);
    DirectoryEntry entry;
    size_t k = 0;
    EntryStatus status;
    while ((status = directory.Next(&entry)) == EntryStatus::kItem) {
      ASSERT_EQ(entry.name_offset, EntryAt(file, k).name_offset) << "entry " << k;
      ++k;
    }
    const bool whole = length == file.size();
    EXPECT_EQ(status, whole ? EntryStatus::kEnd : EntryStatus::kTruncated) << length;
    EXPECT_EQ(k, whole                                  ? count
                 : length == directory_end - kEntrySize ? count
                                                        : count - 1)
        << length;
  }
}

TEST(ReadName, ReadsStrlenBytesUpToAZeroAndCutsAtTheBufferLimit) {
  const std::string long_name(300, 'n');
  const std::string file =
      BuildContainer({{"alpha", ""}, {"", ""}, {std::string("ab\0cd", 5), ""}, {long_name, ""}});
  struct Case {
    const char* name;
    size_t entry;
    std::string text;
    // False only when the source ends before the name does. Stopping at a zero byte or at the
    // limit of 255 bytes still counts as complete.
    bool complete;
  };
  const Case cases[] = {
      {"plain", 0, "alpha", true},
      {"empty", 1, "", true},
      {"zero byte inside", 2, "ab", true},
      {"over 255 bytes", 3, std::string(255, 'n'), true},
  };
  MemorySource source(file);
  // One buffer serves all cases, so bytes left by a longer name must not leak into a shorter one.
  NameBuffer buffer{};
  for (const Case& c : cases) {
    const NameResult result = ReadName(source, EntryAt(file, c.entry), buffer);
    EXPECT_EQ(result.text, c.text) << c.name;
    EXPECT_EQ(result.complete, c.complete) << c.name;
  }

  // A name that runs past the end holds the bytes that are there, and only those.
  DirectoryEntry past_end = EntryAt(file, 0);
  // No item has data, so the file ends in the long name and these last two bytes are "nn"; the
  // entry asks for 8 bytes more than there are.
  past_end.name_offset = static_cast<uint32_t>(file.size() - 2);
  past_end.strlen = 10;
  // Stale bytes that were taken for part of the name would show up as 'x'.
  buffer.fill('x');
  const NameResult cut = ReadName(source, past_end, buffer);
  EXPECT_EQ(cut.text, file.substr(file.size() - 2));
  EXPECT_FALSE(cut.complete);

  // With a length of 10, an end computed in 32 bits would wrap around to 9 and seem to lie inside
  // the file.
  past_end.name_offset = 0xFFFFFFFF;
  const NameResult beyond = ReadName(source, past_end, buffer);
  EXPECT_EQ(beyond.text, "");
  EXPECT_FALSE(beyond.complete);
}

// Name reads in the orders a walk may meet them: each read gives what
// ReadName gives on the file itself, byte for byte and in completeness, and
// a walk that goes back and forth reads the source no more often than its
// cached blocks do. So it does where the file has a bad spot, whatever was
// read before: a read that reaches it stops there, one that starts in it
// fails, one that starts after it reads on; a name's bytes are what a read
// of that name alone gets, through the cache or not.
TEST(NameReader, GivesWhatReadNameGivesInEveryOrder) {
  constexpr size_t kWindow = NameReader::kWindowSize;
  // Random bytes, a zero in about every 256, over five windows.
  const std::string file = testing::RandomBytes(5 * kWindow + 1000, 11);
  const auto name = [](uint64_t offset, uint32_t length) {
    DirectoryEntry entry;
    entry.name_offset = static_cast<uint32_t>(offset);
    entry.strlen = length;
    return entry;
  };
  std::vector<DirectoryEntry> forward;
  for (uint64_t offset = 12, k = 0; offset < file.size(); ++k) {
    const auto length = static_cast<uint32_t>(k * 37 % 300);  // over 255 too
    forward.push_back(name(offset, length));
    offset += length;
  }
  std::vector<DirectoryEntry> backward(forward.rbegin(), forward.rend());
  // Names from the first and the last two windows in turn.
  std::vector<DirectoryEntry> two_regions;
  for (size_t k = 0; k < 3000; ++k) {
    const uint64_t base = k % 2 == 0 ? 12 : 3 * kWindow;
    two_regions.push_back(name(base + k / 2 * 40, 30));
  }
  // Names that run past the end or lie beyond it, after names inside.
  std::vector<DirectoryEntry> past_end;
  for (uint32_t back = 40; back > 0; --back) past_end.push_back(name(file.size() - back, 20));
  const uint64_t size = file.size();
  for (const uint64_t offset :
       {size, size + 1, size + kWindow + 7, uint64_t{0xFFFFFF00}, uint64_t{0xFFFFFFFF}}) {
    past_end.push_back(name(offset, 255));
    past_end.push_back(name(offset, 0));
  }
  std::vector<DirectoryEntry> random;
  std::mt19937 engine(5);
  for (size_t k = 0; k < 3000; ++k) {
    random.push_back(name(engine() % (file.size() + 300), static_cast<uint32_t>(engine() % 270)));
  }
  // Around a bad spot in the second window's range of a walk from the start:
  // a name before it in one block, then names across it, in it and right
  // after it, and one in the same block far after it, in each order.
  constexpr uint64_t kBad = kWindow + 38036;
  std::vector<DirectoryEntry> around_bad;
  for (const uint64_t offset :
       {uint64_t{200}, kBad - 10, kBad - 1, kBad, kBad + 1, kBad + 5, kBad + 500, kBad + 27000}) {
    around_bad.push_back(name(offset, 20));
  }
  std::vector<DirectoryEntry> around_bad_backward(around_bad.rbegin(), around_bad.rend());
  std::vector<DirectoryEntry> across_bad;  // the window's first read stops at the spot
  for (uint64_t offset = kBad - 3000; offset < kBad + 3000; offset += 97) {
    across_bad.push_back(name(offset, 250));
  }
  const struct {
    const char* name;
    const std::vector<DirectoryEntry>& names;
    int most_reads;  // of the source under the cache, where the file reads whole
  } cases[] = {
      // Six blocks of the cache, and the window that first meets the last name.
      {"one after another", forward, 7},
      {"backwards", backward, 7},
      {"two regions in turn", two_regions, 4},
      {"past the end", past_end, 8},
      {"random", random, 3000},
      {"around a bad spot", around_bad, 2},
      {"around a bad spot, backwards", around_bad_backward, 3},
      {"across a bad spot", across_bad, 2},
  };
  const struct {
    const char* name;
    testing::Script script;
  } spots[] = {
      {"", {}},
      {", a bad byte", {.bad_at = kBad}},
      {", 600 bad bytes", {.bad_at = kBad, .bad_length = 600}},
      {", a bad byte at the second window's start", {.bad_at = kWindow}},
  };
  const auto open = [&](const testing::Script& script) {
    return std::make_unique<RawFileSource>(std::make_unique<testing::ScriptedFile>(file, script));
  };
  for (const auto& spot : spots) {
    for (const auto& c : cases) {
      // The file itself, read by ReadName with no cache before it.
      const std::unique_ptr<ByteSource> reference = open(spot.script);
      int reads = 0;
      CachedSource cached(std::make_unique<testing::CountingSource>(open(spot.script), &reads));
      NameReader reader(cached);
      // ReadName through a cache of its own, which the same names pass.
      CachedSource plain_cached(open(spot.script));
      NameBuffer buffer{};
      NameBuffer cached_buffer{};
      for (size_t k = 0; k < c.names.size(); ++k) {
        const DirectoryEntry& entry = c.names[k];
        const NameResult expected = ReadName(*reference, entry, buffer);
        const std::string where = std::string(c.name) + spot.name + ", name " + std::to_string(k);
        if (k % 2 == 0) {
          const NameResult got = reader.Read(entry);
          ASSERT_EQ(got.text, expected.text) << where;
          ASSERT_EQ(got.complete, expected.complete) << where;
        } else {
          // Straight into a buffer, which it fills no further than its room.
          char copy[NameReader::kCopyRoom + 8];
          std::memset(copy, '#', sizeof copy);
          const NameCopy got = reader.CopyTo(entry, copy);
          ASSERT_EQ(std::string_view(copy, got.length), expected.text) << where;
          ASSERT_EQ(got.complete, expected.complete) << where;
          ASSERT_EQ(std::string_view(copy + NameReader::kCopyRoom, 8), "########") << where;
        }
        const NameResult plain = ReadName(plain_cached, entry, cached_buffer);
        ASSERT_EQ(plain.text, expected.text) << where << ", ReadName through the cache";
        ASSERT_EQ(plain.complete, expected.complete) << where << ", ReadName through the cache";
      }
      if (spot.script.bad_at == SIZE_MAX) {
        EXPECT_LE(reads, c.most_reads) << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace pelmar
