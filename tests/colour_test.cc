#include "text/colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "dump/coloured_rows.h"
#include "dump/hex_dump.h"
#include "dump/row_layout.h"
#include "platform/cpu.h"
#include "support/colour_cases.h"
#include "support/doubles.h"
#include "support/reference.h"
#include "support/test_data.h"

namespace pelmar {
namespace {

TEST(ColourWanted, FollowsTheTerminalAndTheVariables) {
  const auto text = [](const std::optional<std::string>& value) {
    return value ? value->c_str() : nullptr;
  };
  for (const testing::ColourCase& c : testing::ColourCases()) {
    EXPECT_EQ(ColourWanted(c.terminal, text(c.no_color), text(c.force), text(c.term)), c.coloured)
        << c.what;
  }
}

// The colour each byte must have, written out from the classes' definitions.
std::string ExpectedColour(int value) {
  if (value == 0x00) return "\x1b[0;90m";                                      // NUL
  if (value >= 0x21 && value <= 0x7E) return "\x1b[0;36m";                     // printable ASCII
  if (value == 0x20 || (value >= 0x09 && value <= 0x0D)) return "\x1b[0;32m";  // whitespace
  if (value < 0x80) return "\x1b[0;35m";  // other ASCII controls
  return "\x1b[0;33m";                    // non-ASCII
}

// The dump of bytes as a block at 0x40.
std::string ColouredDump(const std::string& bytes) {
  MemorySource source(std::string(0x40, 'z') + bytes);
  testing::ScriptedSink sink;
  Output out(sink, 1000);
  HexDumper dumper(platform::HostRowWriter());
  dumper.Dump(source, 0x40, static_cast<uint32_t>(bytes.size()), out, TextStyle::kColoured);
  out.Flush();
  return sink.text;
}

TEST(ColouredDump, EveryByteHasItsClassColourAndTheTextIsThePlainOne) {
  const std::string bytes = testing::EveryByteValue() + "tail";  // a short last row
  const std::string text = ColouredDump(bytes);
  EXPECT_EQ(testing::WithoutSgr(text), testing::ReferenceDump(bytes, 0x40));

  // Walk each row: the colour in force at each byte's hex digits and at its
  // column character must be its class's.
  size_t row_start = 0;
  for (size_t row = 0; row * 16 < bytes.size(); ++row) {
    const size_t row_end = text.find('\n', row_start);
    ASSERT_NE(row_end, std::string::npos);
    const std::string line = text.substr(row_start, row_end - row_start);
    EXPECT_EQ(line.substr(line.size() - 4), std::string(sgr::kReset)) << "row " << row;
    std::string colour;
    size_t plain_column = 0;  // position in the row without colour
    for (size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b') {
        const size_t end = line.find('m', i);
        colour = line.substr(i, end + 1 - i);
        i = end + 1;
        continue;
      }
      const size_t n = std::min<size_t>(16, bytes.size() - row * 16);
      size_t byte = SIZE_MAX;
      if (plain_column >= kGroupsAt && plain_column < kGroupsAt + 3 * n &&
          (plain_column - kGroupsAt) % 3 != 2) {
        byte = (plain_column - kGroupsAt) / 3;
      } else if (plain_column >= kColumnAt && plain_column < kColumnAt + n) {
        byte = plain_column - kColumnAt;
      }
      if (byte != SIZE_MAX) {
        const auto value = static_cast<uint8_t>(bytes[row * 16 + byte]);
        EXPECT_EQ(colour, ExpectedColour(value))
            << "byte " << static_cast<int>(value) << " at " << plain_column;
      }
      ++plain_column;
      ++i;
    }
    row_start = row_end + 1;
  }
}

TEST(ColouredDump, ARunOfOneClassSharesOneSequence) {
  // Label, one colour for the groups, reset, one colour for the column, reset.
  const std::string text = ColouredDump(std::string(16, 'A') + std::string(16, '\0') + "A\nB\n");
  const auto count = [](const std::string& line) { return testing::SgrSequences(line).size(); };
  const size_t first = text.find('\n');
  const size_t second = text.find('\n', first + 1);
  EXPECT_EQ(count(text.substr(0, first)), 5u);
  EXPECT_EQ(count(text.substr(first + 1, second - first - 1)), 5u);
  // A, LF, B, LF: four class changes in each half.
  EXPECT_EQ(count(text.substr(second + 1)), 1u + 4 + 1 + 4 + 1);
}

TEST(ColouredDump, RowsWithAColourAtEveryByteMeetTheBufferEndAnywhere) {
  // NUL and 'A' in turn: a new colour before every byte, the longest rows,
  // and a short last row.
  std::string bytes;
  for (size_t k = 0; k < 24 * kRowBytes + 7; ++k) bytes += k % 2 == 0 ? '\0' : 'A';
  MemorySource source(std::string(0x40, 'z') + bytes);
  const auto dump = [&](ByteSink& sink, size_t capacity) {
    Output out(sink, capacity);
    HexDumper dumper(platform::HostRowWriter());
    EXPECT_TRUE(
        dumper.Dump(source, 0x40, static_cast<uint32_t>(bytes.size()), out, TextStyle::kColoured));
    EXPECT_TRUE(out.Flush());
  };
  testing::ScriptedSink whole;
  dump(whole, size_t{1} << 20);  // one buffer for all of it
  ASSERT_EQ(testing::WithoutSgr(whole.text), testing::ReferenceDump(bytes, 0x40));
  // Capacities over more than a full row's length put the buffer's end at
  // every place in a row, in both of its halves.
  for (size_t capacity = Output::kMinCapacity; capacity < Output::kMinCapacity + 512; ++capacity) {
    testing::ScriptedSink sink;
    dump(sink, capacity);
    ASSERT_FALSE(sink.sizes.empty()) << capacity;
    EXPECT_LE(std::ranges::max(sink.sizes), capacity) << capacity;
    ASSERT_EQ(sink.text, whole.text) << "capacity " << capacity;
  }
}

}  // namespace
}  // namespace pelmar
