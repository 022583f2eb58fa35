// What may differ by platform: line ends, and file names beyond ASCII.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "container/writer.h"
#include "support/messages.h"
#include "support/process.h"

namespace pelmar::testing {
namespace {

// Translates each LF without a look at the character before it: where the platform's line end is
// CR LF, a CR LF in the text becomes CR CR LF, and where it is LF the text comes back unchanged.
std::string WithPlatformLineEnds(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += PlatformLineEnd();
    } else {
      out += c;
    }
  }
  return out;
}

TEST(LineEnds, EveryLfIsWrittenAsThePlatformsLineEnd) {
  TempDir dir;
  // A CR LF inside a name gets its LF translated too, as text-mode output does.
  const std::string file = dir.Write("c.ctr", BuildContainer({{"cr\r\nlf", "a\nb"}, {"x", ""}}));
  const ProcessResult list = RunPelmar({"-l", file});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.raw_out, WithPlatformLineEnds(kListHead + "cr\r\nlf\nx\n"));
  const ProcessResult full = RunPelmar({file});
  EXPECT_EQ(full.status, 0);
  EXPECT_EQ(full.raw_out, WithPlatformLineEnds(full.out));
  // The LF in the data is a dumped byte and shows as a dot, so only the ends of the row, the empty
  // line and the COUNT line are translated.
  EXPECT_NE(full.raw_out.find(WithPlatformLineEnds("| a.b\n\nCOUNT: 1\n")), std::string::npos);
}

TEST(FileNames, BeyondAsciiOpenAndAreShownAsGiven) {
  TempDir dir;
  const std::string bytes = BuildContainer({{"n", "d"}});
  // The names hold UTF-8 sequences of two, three and four bytes, and the last one a blank. The
  // first literal is split because a hex escape takes in every hex digit that follows, so the 'e'
  // would join \x9f.
  for (const std::string name : {"gr\xc3\xb6\xc3\x9f"
                                 "e.ctr",
                                 "\xe5\xae\xb9\xe5\x99\xa8.ctr", "\xf0\x9f\x93\xa6 box.ctr"}) {
    const std::string path = dir.Write(name, bytes);
    const ProcessResult found = RunPelmar({"-l", path});
    EXPECT_EQ(found.status, 0) << name;
    EXPECT_EQ(found.out, kListHead + "n\n") << name;
    const std::string missing = dir.path() + "/fehlt-" + name;
    const ProcessResult lost = RunPelmar({missing});
    EXPECT_EQ(lost.status, 1) << name;
    EXPECT_EQ(lost.out, std::string(kWelcome) + "pelmar: Can't open file " + missing + "\n")
        << name;
  }
}

// A word for the shell, whatever its characters: a path may hold blanks.
std::string ShellWord(const std::string& word) {
  std::string quoted = "'";
  // Between single quotes a POSIX shell takes every character literally except the quote itself,
  // so a quote closes the word, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Every file the process opens, as strace saw it.
TEST(Files, TheContainerIsOpenedReadOnlyAndNothingForWriting) {
  if (!HasFifosAndDevices()) GTEST_SKIP() << "strace is a Linux tool";
  if (UnderEmulator()) GTEST_SKIP() << "strace would trace the emulator, not the tool";
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  const std::string file = dir.Write("c.ctr", BuildContainer({{"a", "b"}}));
  const std::string trace = dir.path() + "/trace";
  // LeakSanitizer, in a sanitizer build, cannot run under ptrace.
  const std::string command =
      "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=open,openat,openat2,creat,truncate -o " +
      ShellWord(trace) + " " + ShellWord(ToolUnderTest()) + " " + ShellWord(file) + " >/dev/null";
  // The shell opens /dev/null before strace starts, and strace writes the trace itself, so neither
  // of these writes appears among the traced calls.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(trace);
  std::string line;
  bool opened_container = false;
  while (std::getline(in, line)) {
    // A lookup that found no file opened nothing, such as the loader's search for a library.
    if (line.find("ENOENT") != std::string::npos) continue;
    EXPECT_NE(line.find("O_RDONLY"), std::string::npos) << line;
    for (const char* flag : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND"}) {
      EXPECT_EQ(line.find(flag), std::string::npos) << line;
    }
    EXPECT_EQ(line.find("creat("), std::string::npos) << line;
    if (line.find(file) != std::string::npos) opened_container = true;
  }
  // Without this an empty trace would pass, as the loop would have nothing to check.
  EXPECT_TRUE(opened_container);
}

}  // namespace
}  // namespace pelmar::testing
