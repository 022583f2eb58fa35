// Output through the platform layer: lists and reports past the write buffer
// into pipes and files, failed writes and a reader that goes away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "container/writer.h"
#include "support/expect_text.h"
#include "support/process.h"
#include "support/reference.h"
#include "support/shown_text.h"
#include "support/test_data.h"

namespace pelmar::testing {
namespace {

TEST(LongOutput, ListsAndReportsPastTheWriteBufferAreByteExact) {
  TempDir dir;
  // A name of 200 bytes, then names of 255 bytes: in every buffer of a power
  // of two from 512 bytes, a line of 255 bytes then starts 255 bytes before
  // its end.
  std::vector<Item> long_names = {{std::string(200, 'f'), "d"}};
  for (size_t k = 0; k < 1200; ++k) {
    long_names.push_back({std::string(255, static_cast<char>('a' + k % 26)), "d"});
  }
  const struct {
    const char* name;
    std::vector<Item> items;
  } containers[] = {
      {"names of every length", ManyItems(4000)},
      {"names of 255 bytes", long_names},
  };
  for (const auto& c : containers) {
    const std::string bytes = BuildContainer(c.items);
    const std::string file = dir.Write("many.ctr", bytes);
    const std::string sink = dir.path() + "/out.txt";
    for (const bool list_mode : {true, false}) {
      const std::string expected = ReferenceOutput(bytes, c.items, list_mode);
      const std::string mode = std::string(c.name) + (list_mode ? ", list" : ", full");
      const ProcessResult piped = RunPelmar(ModeArgs(list_mode, file));
      EXPECT_EQ(piped.status, 0) << mode;
      ExpectSameText(piped.out, expected, mode + " into a pipe");
      ProcessOptions to_file;
      to_file.stdout_to = StdoutTo::kFile;
      to_file.stdout_path = sink;
      const ProcessResult filed = RunPelmar(ModeArgs(list_mode, file), to_file);
      EXPECT_EQ(filed.status, 0) << mode;
      bool line_ends_ok = true;
      ExpectSameText(FromPlatformLineEnds(ReadFileBytes(sink), &line_ends_ok), expected,
                     mode + " into a file");
      EXPECT_TRUE(line_ends_ok) << mode;
    }
  }
}

TEST(FailedWrites, AreAFailureWithNothingOnStderr) {
  TempDir dir;
  const std::string small = dir.Write("s.ctr", BuildContainer({{"a", "b"}}));
  const std::string big =
      dir.Write("b.ctr", BuildContainer(std::vector<Item>(5000, {"item", std::string(100, 'x')})));
  ProcessOptions full_device;
  full_device.stdout_to = StdoutTo::kFile;
  full_device.stdout_path = "/dev/full";
  ProcessOptions closed;
  closed.stdout_to = StdoutTo::kClosed;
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
    if (c.needs_devices && !HasFifosAndDevices()) {
      std::cout << "skipped: " << c.name << ": no /dev/full here\n";
      continue;
    }
    for (const char* mode : {"-l", "-"}) {
      const ProcessResult result = RunPelmar({mode, c.file}, c.options);
      EXPECT_EQ(result.status, 1) << c.name << " " << mode;
      EXPECT_EQ(result.signal, 0) << c.name << " " << mode;
      EXPECT_EQ(result.err, "") << c.name << " " << mode;
    }
  }
  // No arguments: the banner path also reports a failed write.
  const ProcessResult banner = RunPelmar({}, closed);
  EXPECT_EQ(banner.status, 1);
  EXPECT_EQ(banner.err, "");
}

// A coloured run on a terminal whose write fails (made non-blocking by
// another process that shares it, EAGAIN) inside a coloured row: the run is
// a failure, and the terminal still gets the reset.
TEST(FailedWrites, OnAColouredTerminalLeaveTheColourReset) {
  if (!HasIoShim() || !HasPseudoTerminals()) GTEST_SKIP() << "no way to make a terminal write fail";
  TempDir dir;
  const std::string file = dir.Write("c.ctr", BuildContainer({{"name", RandomBytes(64 << 10, 3)}}));
  for (const char* at : {"20000", "100003"}) {  // inside the third call, and further
    ProcessOptions options;
    options.io_shim = true;
    options.stdout_to = StdoutTo::kTerminal;
    options.env = {{"TERM", "xterm"}, {"LC_ALL", "C"}, {"PELMAR_SHIM_WRITE_EAGAIN_AT", at}};
    const ProcessResult result = RunPelmar({file}, options);
    EXPECT_EQ(result.status, 1) << at;
    EXPECT_EQ(result.err, "") << at;
    const Shown shown = Render(result.raw_out);
    ASSERT_GT(shown.text.size(), 1000u) << at;
    EXPECT_FALSE(shown.looks[shown.looks.size() / 2].plain()) << at << ": no colour to reset";
    EXPECT_TRUE(shown.end.plain()) << at << ": the colour was left on";
    EXPECT_TRUE(result.raw_out.ends_with("\x1b[0m")) << at;
  }
}

// A coloured run on a terminal that runs out of memory (std::bad_alloc)
// inside a coloured line: the run is a failure like any other, quiet, and
// the terminal gets the reset. A line longer than the write buffer goes out
// in parts, and the sink grows its buffer for the second part once the
// first is on the terminal: there the allocation fails.
TEST(OutOfMemory, OnAColouredTerminalLeavesTheColourResetAndFailsQuietly) {
  if (!HasAllocationFaults() || !HasPseudoTerminals()) {
    GTEST_SKIP() << "no way to make the tool's allocations fail here";
  }
  TempDir dir;
  const std::string missing = dir.path() + "/" + std::string(20000, 'n');
  ProcessOptions options;
  options.io_shim = true;
  options.stdout_to = StdoutTo::kTerminal;
  options.env = {{"TERM", "xterm"}, {"LC_ALL", "C"}};
  const ProcessResult whole = RunPelmar({missing}, options);
  ASSERT_EQ(whole.status, 1);
  const Shown whole_shown = Render(whole.raw_out);
  ASSERT_NE(whole_shown.text.find("Can't open file"), std::string::npos) << whole.out;
  options.env.push_back({"PELMAR_SHIM_NEW_FAIL_AFTER", "1"});
  const ProcessResult result = RunPelmar({missing}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.err, "");
  const Shown shown = Render(result.raw_out);
  ASSERT_LT(shown.text.size(), whole_shown.text.size()) << "memory did not run out";
  EXPECT_TRUE(shown == whole_shown.Prefix(shown.text.size())) << "not the run's first bytes";
  ASSERT_FALSE(shown.looks.empty());
  EXPECT_TRUE(shown.looks.back().red()) << "the run did not stop inside the red line";
  EXPECT_TRUE(shown.end.plain()) << "the colour was left on";
  EXPECT_TRUE(result.raw_out.ends_with("\x1b[0m")) << "the reset is not the last thing written";
}

// A terminal whose other end closes in the middle of the run (its window
// closed, its session gone): the run is a failure, with colour or without.
TEST(FailedWrites, OnATerminalWhoseOtherEndClosesAreAFailure) {
  if (!HasPseudoTerminals() || !HasSignals()) GTEST_SKIP() << "a pseudo-terminal";
  TempDir dir;
  const std::string file =
      dir.Write("c.ctr", BuildContainer({{"name", RandomBytes(256 << 10, 4)}}));
  for (const bool colour : {true, false}) {
    ProcessOptions options;
    options.stdout_to = StdoutTo::kTerminal;
    options.read_limit = 50000;
    options.env = {{"TERM", "xterm"}, {"LC_ALL", "C"}};
    if (!colour) options.env.push_back({"NO_COLOR", "1"});
    const ProcessResult result = RunPelmar({file}, options);
    EXPECT_FALSE(result.timed_out) << colour;
    EXPECT_EQ(result.signal, 0) << colour;
    EXPECT_EQ(result.status, 1) << colour;
    EXPECT_EQ(result.err, "") << colour;
  }
}

// A file system may report a write it lost only when the file is closed
// (NFS, a quota reached at the close): the run's status says so, quietly.
TEST(FailedClose, OfStandardOutputIsAFailureWithNothingOnStderr) {
  if (!HasIoShim()) GTEST_SKIP() << "no way to make the tool's close fail here";
  TempDir dir;
  const std::vector<Item> items = ManyItems(50);
  const std::string bytes = BuildContainer(items);
  const std::string file = dir.Write("c.ctr", bytes);
  const std::string sink = dir.path() + "/out.txt";
  for (const char* error : {"5", "28"}) {  // EIO, ENOSPC
    for (const bool list_mode : {false, true}) {
      const std::string what = std::string("errno ") + error + (list_mode ? " -l" : "");
      ProcessOptions options;
      options.io_shim = true;
      options.stdout_to = StdoutTo::kFile;
      options.stdout_path = sink;
      options.env = {{"PELMAR_SHIM_CLOSE_ERRNO", error}};
      const ProcessResult result = RunPelmar(ModeArgs(list_mode, file), options);
      EXPECT_EQ(result.status, 1) << what;
      EXPECT_EQ(result.signal, 0) << what;
      EXPECT_EQ(result.err, "") << what;
      ExpectSameText(ReadFileBytes(sink), ReferenceOutput(bytes, items, list_mode), what);
      options.env.clear();  // and a close that works is no failure
      EXPECT_EQ(RunPelmar(ModeArgs(list_mode, file), options).status, 0) << what;
    }
  }
  // A failure already reported keeps its status: a damaged file.
  ProcessOptions options;
  options.io_shim = true;
  options.env = {{"PELMAR_SHIM_CLOSE_ERRNO", "5"}};
  const ProcessResult bad = RunPelmar({dir.Write("bad.ctr", "not a container")}, options);
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "");
}

// POSIX ends the writer with SIGPIPE, quietly; Windows has no such signal and
// the failed write is status 1.
TEST(BrokenPipe, EndsTheProcessQuietly) {
  TempDir dir;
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
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace pelmar::testing
