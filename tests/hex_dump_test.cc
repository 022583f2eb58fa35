/*
 * Checks the text of hex dump rows and the dumper that puts them together. Single rows are
 * formatted directly and compared with literal lines, which fixes the layout. Whole dumps go from
 * a byte source through HexDumper and an Output into a sink, and the collected text is compared
 * with a reference dump of the bytes that should appear. The dumper's return value is checked
 * beside the text, because an empty dump can be either complete or cut short.
 */
#include "dump/hex_dump.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "container/cached_source.h"
#include "dump/portable_rows.h"
#include "dump/row_layout.h"
#include "dump/row_writers.h"
#include "platform/cpu.h"
#include "support/doubles.h"
#include "support/reference.h"
#include "support/test_data.h"

namespace pelmar {
namespace {

using testing::RandomBytes;
using testing::ReferenceDump;

struct DumpResult {
  std::string text;
  // What the dumper returned: false when the source ended before datalen bytes were dumped.
  bool complete;
};

DumpResult Dump(ByteSource& source, uint32_t dataptr, uint32_t datalen,
                size_t capacity = Output::kDefaultCapacity) {
  testing::ScriptedSink sink;
  Output out(sink, capacity);
  HexDumper dumper(platform::HostRowWriter());
  const bool complete = dumper.Dump(source, dataptr, datalen, out);
  // The end of the dump may still be in the Output's buffer; the sink's text is whole only after
  // this.
  out.Flush();
  return {sink.text, complete};
}

// The row of n (1..16) bytes at row_offset of the data at dataptr, as the
// dumper writes it: a full row by the process's writer, a short one by the
// portable code.
std::string FormatRow(uint32_t dataptr, uint32_t row_offset, const uint8_t* bytes, size_t n) {
  char prefix[kPrefixSize];
  MakePrefix(prefix, dataptr);
  char text[kMaxRowText];
  // The process's writer takes a number of rows, here 1, while the portable code takes the number
  // of bytes. Both return the end of what they wrote, which gives the length.
  const char* end = n == kRowBytes
                        ? platform::HostRowWriter().write(text, prefix, row_offset, bytes, 1)
                        : PutRowPortable(text, prefix, row_offset, bytes, n);
  return std::string(text, static_cast<size_t>(end - text));
}

TEST(FormatRow, LaysOutFullAndShortRows) {
  // Both edges of the printable range are here: 0x20 and 0x7E show as themselves, 0x1F and 0x7F as
  // dots. A real '|' and '.' are shown unchanged.
  const uint8_t bytes[16] = {'A', 0x20, 0x7E, 0x7F, 0x80, 0xFF, 0x00, 0x1F,
                             'z', '0',  '|',  '.',  0x0A, 0x0D, 0x41, 0x5A};
  EXPECT_EQ(
      FormatRow(0x0000ABCD, 0x10, bytes, 16),
      "0000ABCD+00000010: 41 20 7E 7F 80 FF 00 1F 7A 30 7C 2E 0A 0D 41 5A | A ~.....z0|...AZ\n");
  // The address and the row offset are printed side by side and never added, so the largest
  // address is shown intact beside a large offset.
  const std::string short_row = FormatRow(0xFFFFFFFF, 0x7FFFFFF0, bytes, 1);
  // The 15 missing bytes leave 45 blanks, which keeps the text column in the same place as in a
  // full row.
  EXPECT_EQ(short_row, "FFFFFFFF+7FFFFFF0: 41                                              | A\n");
  EXPECT_EQ(short_row.size(), kColumnAt + 1 + 1);
}

// Lengths 0 to 64 give up to four full rows with every possible remainder, from starts on and off
// a multiple of 16. The furthest byte asked for is below 33 + 64 = 97, so the 200-byte file never
// runs out.
TEST(HexDumper, MatchesTheReferenceForEveryShortLengthAndStart) {
  const std::string file = RandomBytes(200, 7);
  for (uint32_t dataptr : {0u, 1u, 15u, 16u, 33u}) {
    for (uint32_t length = 0; length <= 64; ++length) {
      MemorySource source(file);
      const DumpResult result = Dump(source, dataptr, length);
      EXPECT_EQ(result.text, ReferenceDump(file.substr(dataptr, length), dataptr))
          << "dataptr " << dataptr << " length " << length;
      EXPECT_TRUE(result.complete);
    }
  }
}

TEST(HexDumper, MatchesTheReferenceForLargeBlocksThroughAnySource) {
  // The last case starts at 3 and takes three chunks and 997 bytes, so it ends exactly at the
  // file's last byte and must still be complete.
  const std::string file = RandomBytes(3 * HexDumper::kChunkSize + 1000, 8);
  const struct {
    uint32_t dataptr;
    uint32_t length;
    size_t capacity;  // output buffer, down to the smallest
  } cases[] = {
      {0, static_cast<uint32_t>(HexDumper::kChunkSize), Output::kDefaultCapacity},
      {5, static_cast<uint32_t>(HexDumper::kChunkSize + 1), 1000},
      {777, static_cast<uint32_t>(2 * HexDumper::kChunkSize + 333), Output::kMinCapacity},
      {3, static_cast<uint32_t>(3 * HexDumper::kChunkSize + 997), 4099},
  };
  for (const auto& c : cases) {
    MemorySource memory(file);
    CachedSource cached(std::make_unique<MemorySource>(file), 12, 2);
    const std::string expected = ReferenceDump(file.substr(c.dataptr, c.length), c.dataptr);
    // The casts give the braced list one element type; pointers to two different classes would not
    // form a list.
    for (ByteSource* source :
         {static_cast<ByteSource*>(&memory), static_cast<ByteSource*>(&cached)}) {
      const DumpResult result = Dump(*source, c.dataptr, c.length, c.capacity);
      EXPECT_EQ(result.text, expected) << "dataptr " << c.dataptr << " length " << c.length;
      EXPECT_TRUE(result.complete);
    }
  }
}

// What the source holds is dumped and the rest is reported through the result: 40 bytes asked for
// at 80 of 100 show 20, a full row and one of four bytes.
TEST(HexDumper, StopsAfterTheLastByteTheSourceHolds) {
  const std::string file = RandomBytes(100, 9);
  const struct {
    const char* name;
    uint32_t dataptr;
    uint32_t datalen;
    std::string shown;
    // Only this flag tells an empty block, which is complete, from a block starting at or past the
    // end, which shows nothing either.
    bool complete;
  } cases[] = {
      {"block runs past the end", 80, 40, file.substr(80), false},
      {"block starts at the end", 100, 5, "", false},
      {"block starts past the end", 0xFFFFFFFF, 5, "", false},
      {"largest positive length", 60, 0x7FFFFFFF, file.substr(60), false},
      // How many of an entry's bytes are dumped is the report's rule: the
      // dumper dumps every length it is given.
      {"a length of 0x80000000", 60, 0x80000000, file.substr(60), false},
      {"all-ones length", 0, 0xFFFFFFFF, file, false},
      {"empty block", 10, 0, "", true},
  };
  for (const auto& c : cases) {
    MemorySource source(file);
    const DumpResult result = Dump(source, c.dataptr, c.datalen);
    EXPECT_EQ(result.text, ReferenceDump(c.shown, c.dataptr)) << c.name;
    EXPECT_EQ(result.complete, c.complete) << c.name;
  }
}

}  // namespace
}  // namespace pelmar
