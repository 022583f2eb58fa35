// Colour through the binary: on for terminals, never into pipes and files
// unless forced, and with every SGR sequence removed, the plain output.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <string>

#include "support/container_writer.h"
#include "support/messages.h"
#include "support/process.h"
#include "support/reference.h"

namespace pelmar::testing {
namespace {

const std::regex sgr("\x1b\\[[0-9;]*m");

// Every "ESC [ parameters m" removed; a loop, for outputs of many megabytes.
std::string WithoutSgr(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = i + 2;
      while (end < text.size() &&
             (std::isdigit(static_cast<unsigned char>(text[end])) != 0 || text[end] == ';')) {
        ++end;
      }
      if (end < text.size() && text[end] == 'm') {
        i = end;
        continue;
      }
    }
    plain += text[i];
  }
  return plain;
}

TEST(ColourRun, OnlyOnTerminalsOrWhenForcedAndStrippedItIsThePlainOutput) {
  TempDir dir;
  std::string every_byte;
  for (int value = 0; value < 256; ++value) every_byte += static_cast<char>(value);
  const std::string file =
      dir.Write("c.ctr", BuildContainer({{"na\x1b[2Jme\x07", every_byte}, {"two", "x"}}));
  const std::string bad = dir.Write("bad.ctr", "not a container");
  const std::optional<std::string> unset;
  const struct {
    const char* what;
    bool pty;
    std::optional<std::string> no_color, force, term;
    bool coloured;
  } cases[] = {
      {"a terminal", true, unset, unset, "xterm", true},
      {"a terminal, NO_COLOR=1", true, "1", unset, "xterm", false},
      {"a terminal, NO_COLOR empty", true, "", unset, "xterm", true},
      {"a terminal, TERM=dumb", true, unset, unset, "dumb", false},
      {"a pipe", false, unset, unset, "xterm", false},
      {"a pipe, CLICOLOR_FORCE=1", false, unset, "1", "xterm", true},
      {"a pipe, CLICOLOR_FORCE=1 and NO_COLOR=1", false, "1", "1", "xterm", false},
      {"a pipe, CLICOLOR_FORCE=0", false, unset, "0", "xterm", false},
  };
  for (const auto& c : cases) {
    if (c.pty && !HasPseudoTerminals()) {
      std::cout << "skipped: " << c.what << ": no pseudo-terminal here\n";
      continue;
    }
    for (const std::string& target : {file, bad}) {
      ProcessOptions options;
      options.stdout_pty = c.pty;
      options.env = {
          {"NO_COLOR", c.no_color}, {"CLICOLOR_FORCE", c.force}, {"TERM", c.term}, {"LC_ALL", "C"}};
      const ProcessResult result = RunPelmar({target}, options);
      ProcessOptions plain = options;
      plain.env.push_back({"NO_COLOR", "1"});
      const ProcessResult expected = RunPelmar({target}, plain);
      EXPECT_EQ(result.status, expected.status) << c.what;
      EXPECT_EQ(
          result.out.find('\x1b') != std::string::npos && WithoutSgr(result.out) != result.out,
          c.coloured)
          << c.what << "\n"
          << result.out;
      EXPECT_EQ(WithoutSgr(result.out), expected.out) << c.what;
      if (c.pty && target == file) {  // names are masked with colour or without it
        EXPECT_NE(expected.out.find("NAME: na?[2Jme?\n"), std::string::npos) << c.what;
      }
      // Every line that has colour resets it before its line end.
      size_t start = 0;
      for (size_t end = result.out.find('\n'); end != std::string::npos;
           start = end + 1, end = result.out.find('\n', start)) {
        const std::string line = result.out.substr(start, end - start);
        std::string last;
        for (std::sregex_iterator it(line.begin(), line.end(), sgr), none; it != none; ++it) {
          last = it->str();
        }
        if (!last.empty()) {
          EXPECT_EQ(last, "\x1b[0m") << c.what << ": " << line;
        }
      }
    }
  }
}

TEST(ColourRun, IntoAFileAColourAtEveryByteMeetsTheBufferEndAnywhere) {
  TempDir dir;
  // NUL and 'A' in turn: a new colour before every byte, the longest rows;
  // coloured, far more than one write buffer of a file.
  std::string data;
  for (size_t k = 0; k < 4096 + 7; ++k) data += k % 2 == 0 ? '\0' : 'A';
  const std::string sink = dir.path() + "/out.txt";
  // Each name length moves the dump one byte further into the buffer; the
  // optional field lines move it by their length, so that together the two
  // layouts put the buffer's end at every place of a row.
  for (const bool all_fields : {false, true}) {
    for (size_t length = 0; length <= 255; ++length) {
      const std::vector<Item> items = {{std::string(length, 'n'), data}};
      std::string bytes = BuildContainer(items);
      std::string expected = std::string(kWelcome) + kSeeking + ReferenceReports(bytes, items);
      if (all_fields) {
        DirectoryEntry entry = EntryAt(bytes, 0);
        entry.datalen2 = 0xAB;
        entry.zero1 = 0xCD;
        entry.zero2 = 0xEF;
        PutEntry(bytes, 0, entry);
        const size_t after = expected.find('\n', expected.find("datalen: ")) + 1;
        expected.insert(after, "datalen2: 000000AB\n0: 000000CD\n0: 000000EF\n");
      }
      const std::string where = std::to_string(length) + (all_fields ? ", all fields" : "");
      ProcessOptions options;
      options.stdout_path = sink;
      options.env = {{"CLICOLOR_FORCE", "1"}, {"NO_COLOR", std::nullopt}};
      const ProcessResult result = RunPelmar({dir.Write("c.ctr", bytes)}, options);
      ASSERT_EQ(result.status, 0) << where;
      ASSERT_EQ(result.signal, 0) << where;
      bool line_ends_ok = true;
      const std::string out = FromPlatformLineEnds(ReadFileBytes(sink), &line_ends_ok);
      ASSERT_TRUE(line_ends_ok) << where;
      ASSERT_GT(out.size(), size_t{64} * 1024) << where;
      ASSERT_EQ(WithoutSgr(out), expected) << where;
    }
  }
}

}  // namespace
}  // namespace pelmar::testing
