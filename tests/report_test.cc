// Full-mode entry reports and list mode, through the binary.
#include <gtest/gtest.h>

#include <string>

#include "container/writer.h"
#include "support/messages.h"
#include "support/process.h"
#include "support/test_data.h"

namespace pelmar::testing {
namespace {

// The output of a run that must succeed.
std::string OutputOf(const std::string& bytes, const std::vector<std::string>& options = {}) {
  const ProcessResult result = RunOnBytes(bytes, options);
  // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void; after a
  // wrong status the caller still gets the output to compare.
  EXPECT_EQ(result.status, 0);
  return result.out;
}

// The text between "dump:\n" and the empty line that closes the first report.
std::string FirstDump(const std::string& out) {
  const size_t start = out.find("dump:\n") + 6;
  // The search starts one character early so that the line end of "dump:" can be the first of the
  // pair: an empty dump is found at start - 1, which gives a length of 0. For other dumps the + 1
  // keeps the last row's own line end.
  return out.substr(start, out.find("\n\n", start - 1) + 1 - start);
}

TEST(FullReport, PrintsEveryEntryExactly) {
  // Two entries and the terminator, 32 bytes each, follow the 12-byte header, so names start at
  // 0x6C. All names come before all data: the empty second name and the first data share 0x75, and
  // the second data follows 4 bytes later at 0x79. Its 17 bytes need a second row.
  const std::string file = BuildContainer({{"hello.txt", "Hi!\n"}, {"", std::string(17, 'x')}});
  EXPECT_EQ(
      OutputOf(file),
      kHead +
          "COUNT: 0\n"
          "Offset: 0000006C\n"
          "[unknown]: 00000000\n"
          "strlen: 00000009\n"
          "dataptr: 00000075\n"
          "datalen: 00000004\n"
          "NAME: hello.txt\n"
          "dump:\n"
          "00000075+00000000: 48 69 21 0A                                     | Hi!.\n"
          "\n"
          "COUNT: 1\n"
          "Offset: 00000075\n"
          "[unknown]: 00000000\n"
          "strlen: 00000000\n"
          "dataptr: 00000079\n"
          "datalen: 00000011\n"
          "NAME: \n"
          "dump:\n"
          "00000079+00000000: 78 78 78 78 78 78 78 78 78 78 78 78 78 78 78 78 | xxxxxxxxxxxxxxxx\n"
          "00000079+00000010: 78                                              | x\n"
          "\n");
}

TEST(FullReport, DumpRowsByLength) {
  // One entry and the terminator end at 12 + 64 = 0x4C, where the one-byte name lies, so the data
  // starts at 0x4D.
  const std::string row16 =
      "0000004D+00000000: 30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66 | 0123456789abcdef\n";
  const struct {
    const char* name;
    std::string data;
    std::string dump;
  } cases[] = {
      {"empty", "", ""},
      {"one full row", "0123456789abcdef", row16},
      {"a second row of one byte", "0123456789abcdefg",
       row16 + "0000004D+00000010: 67                                              | g\n"},
      {"printable edges", "\x1f\x20\x7e\x7f\x80\xff",
       "0000004D+00000000: 1F 20 7E 7F 80 FF                               | . ~...\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstDump(OutputOf(BuildContainer({{"n", c.data}}))), c.dump) << c.name;
  }
}

TEST(FullReport, DumpsAllByteValues) {
  const std::string data = EveryByteValue();
  const std::string dump = FirstDump(OutputOf(BuildContainer({{"bytes", data}})));
  std::string expected;
  const char digits[] = "0123456789ABCDEF";
  for (int row = 0; row < 16; ++row) {
    // The five-byte name puts the data at 0x4C + 5 = 0x51. Each row starts at 16 times its number,
    // so its offset ends in one hex digit and a 0, as in A0 for row 10.
    expected += "00000051+000000";
    expected += {digits[row], '0', ':', ' '};
    std::string column;
    for (int i = 0; i < 16; ++i) {
      const int value = row * 16 + i;
      expected += {digits[value >> 4], digits[value & 15], ' '};
      column += value >= 0x20 && value <= 0x7E ? static_cast<char>(value) : '.';
    }
    expected += "| " + column + "\n";
  }
  EXPECT_EQ(dump, expected);
}

// The datalen2 line appears only where that field differs from datalen, here 1, and a zero word's
// line only where the word is not 0. Both zero words print under the same label, so with both set
// only their order tells them apart.
TEST(FullReport, ConditionalFieldLines) {
  const struct {
    const char* name;
    uint32_t datalen2, zero1, zero2;
    std::string lines;  // between "datalen: 00000001\n" and "NAME:"
  } cases[] = {
      {"all as usual", 1, 0, 0, ""},
      {"datalen2 differs", 0xABCDEF01, 0, 0, "datalen2: ABCDEF01\n"},
      {"second zero word set", 1, 0, 5, "0: 00000005\n"},
      {"first zero word set", 1, 3, 0, "0: 00000003\n"},
      {"all three", 0, 0xFFFFFFFF, 0x10, "datalen2: 00000000\n0: FFFFFFFF\n0: 00000010\n"},
  };
  for (const auto& c : cases) {
    std::string file = BuildContainer({{"n", "d"}});
    DirectoryEntry entry = EntryAt(file, 0);
    entry.unknown = 0xDEADBEEF;
    entry.datalen2 = c.datalen2;
    entry.zero1 = c.zero1;
    entry.zero2 = c.zero2;
    PutEntry(file, 0, entry);
    const std::string out = OutputOf(file);
    const std::string start =
        "[unknown]: DEADBEEF\nstrlen: 00000001\ndataptr: 0000004D\ndatalen: 00000001\n";
    EXPECT_NE(out.find(start + c.lines + "NAME: n\n"), std::string::npos) << c.name << "\n" << out;
  }
}

TEST(FullReport, CountsEntriesFromZero) {
  const std::string out = OutputOf(BuildContainer(std::vector<Item>(11, {"n", ""})));
  EXPECT_NE(out.find("COUNT: 0\n"), std::string::npos);
  // The count is decimal, so the eleventh entry is number 10; the absence of an 11 shows that the
  // terminator is not counted.
  EXPECT_NE(out.find("COUNT: 10\nOffset:"), std::string::npos);
  EXPECT_EQ(out.find("COUNT: 11\n"), std::string::npos);
}

TEST(FullReport, NegativeLengthDumpsNoRowsAndTheWalkGoesOn) {
  std::string file = BuildContainer({{"a", "abc"}, {"b", "xyz"}});
  DirectoryEntry entry = EntryAt(file, 0);
  // As a signed 32-bit number this is negative. datalen2 keeps its 3 and now differs from datalen,
  // which is why its line is in the expected text.
  entry.datalen = 0x80000000;
  PutEntry(file, 0, entry);
  const std::string out = OutputOf(file);
  EXPECT_NE(out.find("datalen: 80000000\ndatalen2: 00000003\nNAME: a\ndump:\n\nCOUNT: 1\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("| xyz\n\n"), std::string::npos);
}

TEST(FullReport, NamesAndDataMayPointAnywhere) {
  std::string file = BuildContainer({{"x", ""}, {"y", ""}});
  DirectoryEntry inside_header = EntryAt(file, 0);
  inside_header.name_offset = 1;  // the signature's last three bytes
  inside_header.strlen = 3;
  inside_header.dataptr = 0;
  inside_header.datalen = 12;
  PutEntry(file, 0, inside_header);
  PutEntry(file, 1, inside_header);  // the same name and data again
  const std::string out = OutputOf(file);
  // The name's bytes are written raw, while the dump's text column shows 9B and 13 as dots.
  const std::string report =
      "NAME: \x9bW\x13\ndump:\n"
      "00000000+00000000: DF 9B 57 13 00 00 02 00 0C 00 00 00             | ..W.........\n\n";
  EXPECT_NE(out.find("COUNT: 0\n"), std::string::npos);
  const size_t first = out.find(report);
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find(report, first + 1), std::string::npos) << out;
}

TEST(ListMode, PrintsOneNameALine) {
  // The explicit length of 8 carries the zero byte into the stored name, and the list cuts the
  // name there. An empty name still takes a line of its own.
  EXPECT_EQ(
      OutputOf(BuildContainer(
                   {{"first", "1"}, {"", "2"}, {std::string("cut\0here", 8), "3"}, {"last", ""}}),
               {"-l"}),
      kListHead + "first\n\ncut\nlast\n");
  EXPECT_EQ(OutputOf(BuildContainer({}), {"-l"}), kListHead);
  EXPECT_EQ(OutputOf(BuildContainer({})), kHead);
}

TEST(ListMode, TheTerminatorsOtherWordsAreIgnored) {
  std::string file = BuildContainer({{"only", ""}});
  DirectoryEntry terminator;
  // name_offset stays at its default of zero, which alone ends the walk. Entry 1 is the slot right
  // after the only item.
  terminator.unknown = terminator.strlen = terminator.dataptr = terminator.datalen = 0xFFFFFFFF;
  PutEntry(file, 1, terminator);
  EXPECT_EQ(OutputOf(file, {"-l"}), kListHead + "only\n");
}

}  // namespace
}  // namespace pelmar::testing
