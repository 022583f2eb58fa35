// What stdout and the input file are: a terminal, a pipe or FIFO, a full
// disk, a closed or broken pipe. The binary must stay exact and report failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/container_writer.h"
#include "support/messages.h"
#include "support/process.h"

namespace pelmar::testing {
namespace {

// The name holds a sequence that sets the window title and one that clears the screen. The six
// bytes from \r to \xff each become one question mark in kMaskedName.
const std::string kHostileName = "ti\x1b]0;owned\x07tle\x1b[2J\r\x7f\x01\x1f\x80\xff end";
// In the C locale, 7-bit: every byte from 0x80 on is masked too.
const std::string kMaskedName = "ti?]0;owned?tle?[2J?????? end";

TEST(Terminal, ControlBytesInNamesAreMaskedOnlyOnATerminal) {
  if (!HasPseudoTerminals()) GTEST_SKIP() << "no pseudo-terminal to stand for a console here";
  TempDir dir;
  const std::string file = dir.Write("c.ctr", BuildContainer({{kHostileName, "\x1b[2J"}}));
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool pty;
    std::string line;
  } cases[] = {
      {"list on a terminal", {"-l", file}, true, kMaskedName + "\n"},
      {"full on a terminal", {file}, true, "NAME: " + kMaskedName + "\n"},
      {"list into a pipe", {"-l", file}, false, kHostileName + "\n"},
      {"full into a pipe", {file}, false, "NAME: " + kHostileName + "\n"},
  };
  for (const auto& c : cases) {
    ProcessOptions options;
    options.stdout_pty = c.pty;
    // The C locale fixes which bytes are masked, whatever the machine's own settings, and NO_COLOR
    // asks for output without colour sequences that could split the line searched for.
    options.env = {{"LC_ALL", "C"}, {"NO_COLOR", "1"}};
    const ProcessResult result = RunPelmar(c.args, options);
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_NE(result.out.find(c.line), std::string::npos) << c.name << ":\n" << result.out;
    EXPECT_EQ(result.err, "") << c.name;
  }
}

TEST(PipeAsInput, IsReadWholeAndWalkedLikeARegularFile) {
  TempDir dir;
  // Names and data lie before the directory, so a stream reader cannot get
  // them right without holding the bytes.
  std::string bytes = HeaderBytes(kSignature, kVersion, 12 + 3 + 40);
  // The name takes bytes 12 to 14 and the data 15 to 54, so the directory starts at 55, the sum
  // given to the header.
  bytes += "abc" + std::string(40, 'D');
  DirectoryEntry entry;
  entry.name_offset = 12;
  entry.strlen = 3;
  entry.dataptr = 15;
  entry.datalen = 40;
  // Both entries point at the same name and data, so the second needs bytes that were already used
  // for the first.
  bytes += EntryBytes(entry) + EntryBytes(entry) + EntryBytes(DirectoryEntry{});
  const std::string regular = dir.Write("regular.ctr", bytes);
  for (const bool list_mode : {false, true}) {
    const std::vector<std::string> options =
        list_mode ? std::vector<std::string>{"-l"} : std::vector<std::string>{};
    std::vector<std::string> args = options;
    args.push_back(regular);
    const ProcessResult from_file = RunPelmar(args);
    // A pipe's bytes can be read just once, so each mode gets a new one.
    PipeInput pipe(dir, bytes);
    args.back() = pipe.path();
    const ProcessResult from_pipe = RunPelmar(args);
    EXPECT_EQ(from_pipe.status, 0);
    EXPECT_EQ(from_pipe.out, from_file.out);
    EXPECT_EQ(from_pipe.err, "");
    // Equal outputs could both be wrong, so the content is checked too: the name twice, or the
    // dump's last row, which has 8 bytes because 40 is two rows of 16 and 8 more.
    EXPECT_NE(from_file.out.find(list_mode ? "abc\nabc\n" : "| DDDDDDDD\n\n"), std::string::npos);
  }
}

TEST(FailedWrites, AreAFailureWithNothingOnStderr) {
  TempDir dir;
  // A short output can wait in a buffer until the final flush, while a long one meets the error in
  // the middle of the run. Both sizes are tried because the failure can surface in either place.
  const std::string small = dir.Write("s.ctr", BuildContainer({{"a", "b"}}));
  const std::string big =
      dir.Write("b.ctr", BuildContainer(std::vector<Item>(5000, {"item", std::string(100, 'x')})));
  ProcessOptions full_device;
  // Every write to this device fails as if the disk were full.
  full_device.stdout_path = "/dev/full";
  ProcessOptions closed;
  closed.close_stdout = true;
  const struct {
    const char* name;
    std::string file;
    ProcessOptions options;
    bool needs_devices;
  } cases[] = {
      {"small output to a full device", small, full_device, true},
      {"large output to a full device", big, full_device, true},
      {"closed stdout", small, closed, false},
  };
  for (const auto& c : cases) {
    // Moving on, rather than skipping the test, keeps the closed stdout case running where there
    // is no such device.
    if (c.needs_devices && !HasFifosAndDevices()) {
      std::cout << "skipped: " << c.name << ": no /dev/full here\n";
      continue;
    }
    for (const char* mode : {"-l", "-"}) {
      const ProcessResult result = RunPelmar({mode, c.file}, c.options);
      EXPECT_EQ(result.status, 1) << c.name << " " << mode;
      // A zero signal shows that the process exited by itself with status 1 and was not killed.
      EXPECT_EQ(result.signal, 0) << c.name << " " << mode;
      EXPECT_EQ(result.err, "") << c.name << " " << mode;
    }
  }
  // No arguments: the banner path also reports a failed write.
  const ProcessResult banner = RunPelmar({}, closed);
  EXPECT_EQ(banner.status, 1);
  EXPECT_EQ(banner.err, "");
}

// POSIX ends the writer with SIGPIPE, quietly; Windows has no such signal and
// the failed write is status 1.
TEST(BrokenPipe, EndsTheProcessQuietly) {
  TempDir dir;
  // Each item's 100 bytes dump to six rows of 86 characters and one of 74, so the run prints over
  // 11 MB. That is far more than a pipe normally holds, so the tool is still writing when the
  // reader stops.
  const std::string big =
      dir.Write("b.ctr", BuildContainer(std::vector<Item>(20000, {"item", std::string(100, 'x')})));
  ProcessOptions options;
  options.read_limit = 100;
  const ProcessResult result = RunPelmar({big}, options);
  if (BrokenPipeSignal() != 0) {
    EXPECT_EQ(result.signal, BrokenPipeSignal());
  } else {
    EXPECT_EQ(result.status, 1);
  }
  // A writer left blocked on the pipe would show up here as a timeout.
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.err, "");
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
      trace + " " + PELMAR_BINARY + " " + file + " >/dev/null";
  // strace passes on the exit status of the program it traces, so this also requires the tool to
  // succeed. With -qq it leaves out its own messages about attaching and exiting, which would fail
  // the O_RDONLY check below.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(trace);
  std::string line;
  bool opened_container = false;
  while (std::getline(in, line)) {
    // A lookup that found no file opened nothing, such as the loader trying several folders for a
    // library.
    if (line.find("ENOENT") != std::string::npos) continue;
    EXPECT_NE(line.find("O_RDONLY"), std::string::npos) << line;
    for (const char* flag : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND"}) {
      EXPECT_EQ(line.find(flag), std::string::npos) << line;
    }
    // creat takes no flags, so it has to be caught by its name.
    EXPECT_EQ(line.find("creat("), std::string::npos) << line;
    if (line.find(file) != std::string::npos) opened_container = true;
  }
  // Without this, an empty trace would pass, since the loop would have checked nothing.
  EXPECT_TRUE(opened_container);
}

}  // namespace
}  // namespace pelmar::testing
