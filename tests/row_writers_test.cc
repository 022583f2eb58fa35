// Every full-row writer the build has and this processor runs, against an
// independent reference and against the portable writer. Run a second time on
// an emulated processor with every feature, with PELMAR_EXPECT_EVERY_ROW_WRITER
// set, the run-time-chosen writers must all be there; with
// PELMAR_EXPECT_ROW_WRITER=NAME, NAME must be the one chosen.
#include "dump/row_writers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "container/byte_source.h"
#include "dump/hex_dump.h"
#include "dump/portable_rows.h"
#include "dump/row_layout.h"
#include "platform/cpu.h"
#include "support/doubles.h"
#include "support/reference.h"
#include "support/test_data.h"

namespace pelmar {
namespace {

using testing::RandomBytes;

// The writers this processor runs, and both forms of the portable one, each
// correct everywhere though only one is chosen.
std::vector<RowWriter> HostWriters() {
  std::vector<RowWriter> writers = SupportedRowWriters(platform::HostCpu());
  writers.push_back({"portable, unaligned stores", PutFullRowsUnaligned});
  writers.push_back({"portable, aligned stores", PutFullRowsAligned});
  return writers;
}

std::vector<std::string> Names(const std::vector<RowWriter>& writers) {
  std::vector<std::string> names;
  for (const RowWriter& writer : writers) names.emplace_back(writer.name);
  return names;
}

TEST(RowWriterChoice, TakesTheFastestThisProcessorRuns) {
  const std::vector<RowWriter> built = BuiltRowWriters();
  const std::vector<RowWriter> supported = SupportedRowWriters(platform::HostCpu());
  ASSERT_EQ(Names(built).back(), "portable");
  ASSERT_EQ(Names(supported).back(), "portable");
  EXPECT_STREQ(ChooseRowWriter(platform::HostCpu()).name, supported.front().name);
  EXPECT_STREQ(FastestRowWriter().name, supported.front().name);
  // The writers that need nothing of the processor are always there.
  const std::vector<std::string> names = Names(supported);
  for (const RowWriter& writer : SupportedRowWriters(CpuFeatures{})) {
    EXPECT_NE(std::find(names.begin(), names.end(), writer.name), names.end()) << writer.name;
  }
  if (std::getenv("PELMAR_EXPECT_EVERY_ROW_WRITER") != nullptr) {
    EXPECT_EQ(Names(supported), Names(built));
  }
  if (const char* expected = std::getenv("PELMAR_EXPECT_ROW_WRITER")) {
    EXPECT_STREQ(ChooseRowWriter(platform::HostCpu()).name, expected);
  }
}

// The rows as writer writes them at offset at of a guarded buffer, from the
// bytes at offset from of theirs; fails the test when a byte before or after
// the rows changed.
std::string WriteRows(const RowWriter& writer, uint32_t dataptr, uint32_t row_offset,
                      const std::string& bytes, size_t at, size_t from = 0) {
  const std::string placed = std::string(from, '\0') + bytes;
  char prefix[kPrefixSize];
  MakePrefix(prefix, dataptr);
  const size_t count = bytes.size() / kRowBytes;
  constexpr size_t kGuard = 32;
  std::string buffer(at + count * kMaxRowText + kGuard, '\x5A');
  char* end = writer.write(buffer.data() + at, prefix, row_offset,
                           reinterpret_cast<const uint8_t*>(placed.data() + from), count);
  EXPECT_EQ(end, buffer.data() + at + count * kMaxRowText) << writer.name;
  EXPECT_EQ(buffer.substr(0, at), std::string(at, '\x5A')) << writer.name << " wrote before";
  EXPECT_EQ(buffer.substr(at + count * kMaxRowText), std::string(kGuard, '\x5A'))
      << writer.name << " wrote past the end";
  return buffer.substr(at, count * kMaxRowText);
}

// 256 rows in which every column takes every byte value, each row with
// another mix of printable and unprintable bytes.
std::string EveryValueInEveryColumn() {
  std::string bytes(256 * kRowBytes, '\0');
  for (size_t row = 0; row < 256; ++row) {
    for (size_t column = 0; column < kRowBytes; ++column) {
      bytes[row * kRowBytes + column] = static_cast<char>((row + 97 * column) & 0xFF);
    }
  }
  return bytes;
}

TEST(RowWriters, EachAgreesWithTheReferenceAndThePortableWriter) {
  const std::vector<std::string> blocks = {
      EveryValueInEveryColumn(), RandomBytes(kRowBytes * 4096, 11),
      std::string(kRowBytes * 3, '\0'), std::string(kRowBytes * 3, '\xFF')};
  // Labels whose digits run through 0-F, start at the top of the range, or
  // are not a multiple of the row size.
  const uint32_t dataptrs[] = {0x89ABCDEFu, 0u, 0xFFFFFFFFu, 0x01234567u};
  const uint32_t starts[] = {0u, 0x12345670u, 0xFEDCBA90u, 0x7FFFFFF0u, 0xFFFFFF80u, 0x0000ABCDu};
  for (const RowWriter& writer : HostWriters()) {
    for (const uint32_t dataptr : dataptrs) {
      for (const uint32_t start : starts) {
        for (const std::string& block : blocks) {
          const std::string expected = testing::ReferenceDump(block, dataptr, start);
          ASSERT_EQ(WriteRows(writer, dataptr, start, block, 0), expected)
              << writer.name << " dataptr " << dataptr << " start " << start;
          ASSERT_EQ(WriteRows(writer, dataptr, start, block, 0),
                    WriteRows(RowWriter{"portable", PutFullRowsPortable}, dataptr, start, block, 0))
              << writer.name;
        }
      }
    }
  }
}

TEST(RowWriters, WriteAnyNumberOfRowsAtAnyPlace) {
  const std::string random = RandomBytes(kRowBytes * 9, 5);
  for (const RowWriter& writer : HostWriters()) {
    for (size_t count = 0; count <= 9; ++count) {
      const std::string block = random.substr(0, count * kRowBytes);
      const std::string expected = testing::ReferenceDump(block, 0xC0FFEE00u, 0x30u);
      for (size_t at = 0; at < 16; ++at) {
        for (size_t from = 0; from < 8; ++from) {
          ASSERT_EQ(WriteRows(writer, 0xC0FFEE00u, 0x30u, block, at, from), expected)
              << writer.name << " count " << count << " at " << at << " from " << from;
        }
      }
    }
  }
}

// Through the dumper, full rows by the writer and a short last row of every
// length after them.
TEST(RowWriters, DumpEveryLengthWithTheReferenceShortRows) {
  const std::string random = RandomBytes(200, 3);
  for (const RowWriter& writer : HostWriters()) {
    HexDumper dumper(writer);
    for (uint32_t length = 0; length <= 100; ++length) {
      MemorySource source(random);
      testing::ScriptedSink sink;
      Output out(sink, 300);
      EXPECT_TRUE(dumper.Dump(source, 3, length, out));
      out.Flush();
      ASSERT_EQ(sink.text, testing::ReferenceDump(random.substr(3, length), 3))
          << writer.name << " length " << length;
    }
  }
}

}  // namespace
}  // namespace pelmar
