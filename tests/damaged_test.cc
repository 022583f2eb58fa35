// Damaged and hostile files, through the binary: the walk always ends, shows
// only bytes the file holds, and reports any shortfall with status 1.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "container/writer.h"
#include "support/messages.h"
#include "support/process.h"
#include "support/reference.h"

namespace pelmar::testing {
namespace {

// The loop stops short of a whole header, so a word is always missing or cut, and the message
// names the first such word.
TEST(DamagedTest, ShortHeaderNamesTheFirstMissingWord) {
  const std::string header = HeaderBytes();
  for (size_t length = 0; length < kHeaderSize; ++length) {
    // Header words are four bytes each: lengths 0 to 3 lack a whole signature, 4 to 7 a whole
    // version, and from 8 on it is the directory offset that cannot be read.
    const std::string expected = length < 4   ? kBadSignature
                                 : length < 8 ? kBadVersion
                                              : kUnexpectedEnd;
    const ProcessResult result = RunOnBytes(header.substr(0, length));
    EXPECT_EQ(result.status, 1) << length << " bytes";
    EXPECT_EQ(result.out, std::string(kWelcome) + expected) << length << " bytes";
  }
}

// The walk knows a terminator by its first word alone: four bytes of one end the directory with
// status 0, while three bytes, or none, count as a file cut short. In both failing and sound cases
// the entry before that point is still listed.
TEST(DamagedTest, DirectoryEndsWhenTheFileEnds) {
  // Header, then name and data, then the directory at the end of the file.
  const std::string built = BuildContainer({{"nm", "abc"}}, {.directory_last = true});
  // The last entry-sized piece of the built file is its terminator; without it the body ends right
  // after the entry for "nm", and each case adds its own ending.
  const std::string body = built.substr(0, built.size() - kEntrySize);
  const std::string entry = EntryBytes(EntryAt(built, 0));
  const std::string terminator = EntryBytes(DirectoryEntry{});
  const struct {
    const char* name;
    std::string file;
    int status;
    std::string tail;
  } cases[] = {
      {"no terminator", body, 1, std::string("nm\n") + kUnexpectedEnd},
      {"a terminator's first three bytes", body + terminator.substr(0, 3), 1,
       std::string("nm\n") + kUnexpectedEnd},
      {"a terminator's first word", body + terminator.substr(0, 4), 0, "nm\n"},
      {"a whole terminator", body + terminator, 0, "nm\n"},
      {"an entry cut short", body + entry.substr(0, 31), 1, std::string("nm\n") + kUnexpectedEnd},
  };
  for (const auto& c : cases) {
    const ProcessResult result = RunOnBytes(c.file, {"-l"});
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.out, kListHead + c.tail) << c.name;
  }
  const ProcessResult full = RunOnBytes(body);
  EXPECT_EQ(full.status, 1);
  // The data address follows from the layout: a 12-byte header and the two bytes of "nm" put "abc"
  // at 14, which is 0000000E.
  const std::string report_end = "NAME: nm\ndump:\n0000000E+00000000: 61 62 63";
  ASSERT_NE(full.out.find(report_end), std::string::npos) << full.out;
  const std::string tail = std::string("| abc\n\n") + kUnexpectedEnd;
  EXPECT_EQ(full.out.substr(full.out.size() - tail.size()), tail);
}

// At size - 3 only three bytes remain, too few for an entry's first word. The largest offsets
// check that positions are not reckoned in wrapping or signed 32-bit numbers: 0xFFFFFFFF plus 4
// would wrap to 3, inside the file.
TEST(DamagedTest, DirectoryOffsetPastTheEnd) {
  const std::string valid = BuildContainer({{"a", "b"}});
  const auto size = static_cast<uint32_t>(valid.size());
  for (const uint32_t offset : {size - 3, size, 1000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    std::string file = valid;
    // The word at byte 8 of the header is the directory's offset.
    PutWord(file, 8, offset);
    const ProcessResult result = RunOnBytes(file);
    EXPECT_EQ(result.status, 1) << offset;
    EXPECT_EQ(result.out, kHead + kUnexpectedEnd) << offset;
  }
}

// A name of 300 bytes is shown as its first 255, and the cut is not a shortfall: the status stays
// 0 and the next entry is listed as usual.
TEST(DamagedTest, LongNameIsCutToTheBufferWithoutComplaint) {
  const std::string name(300, 'q');
  const ProcessResult result = RunOnBytes(BuildContainer({{name, ""}, {"next", ""}}), {"-l"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kListHead + std::string(255, 'q') + "\nnext\n");
}

// A shortfall in one entry does not stop the walk. It is remembered and reported once, after the
// last entry, together with status 1.
TEST(DamagedTest, NameOrDataPastTheEndShowsWhatIsThereAndTheWalkGoesOn) {
  // Entry 0 points into the last bytes of the file; entry 1 is sound.
  std::string file = BuildContainer({{"first", "abc"}, {"second", "xyz"}});
  const auto size = static_cast<uint32_t>(file.size());
  DirectoryEntry entry = EntryAt(file, 0);
  // The file ends with the second item's data, "xyz". A 10-byte name at size - 2 therefore finds
  // only "yz", and 20 bytes of data at size - 3 find only "xyz".
  entry.name_offset = size - 2;
  entry.strlen = 10;
  entry.dataptr = size - 3;
  entry.datalen = 20;
  PutEntry(file, 0, entry);
  const ProcessResult list = RunOnBytes(file, {"-l"});
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(list.out, kListHead + "yz\nsecond\n" + kUnexpectedEnd);

  const ProcessResult full = RunOnBytes(file);
  EXPECT_EQ(full.status, 1);
  // The next report's COUNT line is joined to the first report, so this also shows that no message
  // comes between the two entries.
  const std::string first = ReferenceReport(entry, 0, "yz", "xyz") + "COUNT: 1\n";
  EXPECT_NE(full.out.find(first), std::string::npos) << full.out;
  EXPECT_NE(full.out.find("NAME: second\n"), std::string::npos);
  const std::string tail = std::string("| xyz\n\n") + kUnexpectedEnd;
  EXPECT_EQ(full.out.substr(full.out.size() - tail.size()), tail);
  // The first place the message is found is also the end of the output, so it is written only
  // once.
  EXPECT_EQ(full.out.find(kUnexpectedEnd), full.out.size() - std::string(kUnexpectedEnd).size());
}

// With nothing readable at the offset, the name is empty and the dump has no rows, but the report
// keeps its shape. The offsets near 2^32 would land at the file's start if a sum wrapped:
// 0xFFFFFFF0 plus 16 is 0.
TEST(DamagedTest, OffsetsBeyondTheFileShowNothing) {
  for (const uint32_t offset : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
    std::string file = BuildContainer({{"name", "data"}});
    DirectoryEntry entry = EntryAt(file, 0);
    entry.name_offset = offset;
    entry.dataptr = offset;
    PutEntry(file, 0, entry);
    const ProcessResult result = RunOnBytes(file);
    EXPECT_EQ(result.status, 1) << offset;
    EXPECT_NE(result.out.find("NAME: \ndump:\n\n"), std::string::npos) << offset;
    EXPECT_EQ(result.out.substr(result.out.size() - std::string(kUnexpectedEnd).size()),
              kUnexpectedEnd);
  }
}

// Every hex byte a dump row shows must be the file's byte at that position.
void ExpectRowsShowOnlyFileBytes(const std::string& out, const std::string& file, size_t length) {
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    // A dump row has 8 digits, '+', 8 digits and ": ", then 16 places of 3 characters from column
    // 19 and "| " up to column 69. The length is tested first, so the later indexing stays inside
    // the line.
    if (line.size() < 69 || line[8] != '+' || line.substr(17, 2) != ": ") continue;
    const unsigned long dataptr = std::stoul(line.substr(0, 8), nullptr, 16);
    const unsigned long row = std::stoul(line.substr(9, 8), nullptr, 16);
    // Byte i has its two digits at column 19 + 3 * i; a blank there ends a short row.
    for (size_t i = 0; i < 16 && line[19 + 3 * i] != ' '; ++i) {
      // For a row "0000000E+00000010: ", byte 2 is the file's byte 14 + 16 + 2 = 32.
      const size_t at = dataptr + row + i;
      // The file passed in is the uncut one, so the position is held against the cut's length: a
      // byte past the cut must not appear even if its value is right.
      ASSERT_LT(at, length) << "cut at " << length << ": " << line;
      ASSERT_EQ(std::stoul(line.substr(19 + 3 * i, 2), nullptr, 16),
                static_cast<unsigned char>(file[at]))
          << "cut at " << length << ": " << line;
    }
  }
}

TEST(DamagedTest, EveryCutOfAValidFileFailsCalmly) {
  const std::vector<Item> items = {
      {"alpha", "0123456789abcdefXYZ"}, {"", "\x01\x02"}, {"gamma", std::string(40, '\x7f')}};
  const std::string file = BuildContainer(items);
  // EntryOffset(4) is just past the three entries and the terminator, where the names begin; they
  // take 5 + 0 + 5 = 10 bytes. A cut from there on leaves list mode all it needs.
  const size_t names_end = EntryOffset(items.size() + 1) + 10;  // list mode reads no data
  for (size_t length = 0; length <= file.size(); ++length) {
    const std::string cut = file.substr(0, length);
    for (const bool list_mode : {false, true}) {
      const bool whole = length >= (list_mode ? names_end : file.size());
      const ProcessResult result =
          RunOnBytes(cut, list_mode ? std::vector<std::string>{"-l"} : std::vector<std::string>{});
      const std::string where = "cut at " + std::to_string(length) + (list_mode ? " -l" : "");
      ASSERT_EQ(result.status, whole ? 0 : 1) << where;
      const std::string head = std::string(kWelcome) + (list_mode ? kListmode : "");
      ASSERT_EQ(result.out.substr(0, head.size()), head) << where;
      if (whole) continue;
      const std::string last = length < 4   ? kBadSignature
                               : length < 8 ? kBadVersion
                                            : kUnexpectedEnd;
      ASSERT_EQ(result.out.substr(result.out.size() - last.size()), last) << where;
      // Found first at the very end, so the message is neither repeated nor written earlier.
      ASSERT_EQ(result.out.find(last), result.out.size() - last.size()) << where;
      ASSERT_EQ(result.out.find(kSeeking) != std::string::npos, length >= kHeaderSize) << where;
      if (list_mode) {
        // Each listed name is a prefix of the name the whole file holds.
        std::istringstream lines(result.out.substr(head.size()));
        std::string line;
        // Drops the line after the head, which is the seeking line, or the error itself when the
        // header is short; neither is a name.
        std::getline(lines, line);
        // An empty line is a name too, since the second item has none, so only the closing message
        // or the end of the output stops the loop.
        for (size_t k = 0; std::getline(lines, line) && line + "\n" != last; ++k) {
          ASSERT_LT(k, items.size()) << where;
          ASSERT_EQ(items[k].name.substr(0, line.size()), line) << where;
        }
      } else {
        ExpectRowsShowOnlyFileBytes(result.out, file, length);
      }
    }
  }
}

}  // namespace
}  // namespace pelmar::testing
