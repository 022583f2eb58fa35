// The tool's loops over the OS's read and write calls, under the I/O shim:
// short and interrupted calls, read errors, and pipes of other sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "container/writer.h"
#include "support/expect_text.h"
#include "support/process.h"
#include "support/reference.h"
#include "support/test_data.h"

namespace pelmar::testing {
namespace {

// The shim's settings for one case.
using ShimEnv = EnvChanges;

ProcessResult RunShimmed(const std::vector<std::string>& args, const ShimEnv& env) {
  ProcessOptions options;
  options.io_shim = true;
  options.env = env;
  ProcessResult result = RunPelmar(args, options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.err, "");
  return result;
}

// The tool's loops over the OS's write and read calls: whatever the calls
// take or deliver at a time, and however often they are interrupted, the
// output is the same. Reads are checked from a file and from a pipe.
TEST(ShortCalls, AreContinuedAndInterruptedOnesMadeAgain) {
  if (!HasIoShim()) GTEST_SKIP() << "no way to shorten or interrupt the tool's calls here";
  TempDir dir;
  const std::vector<Item> items = ManyItems(300);
  const std::string bytes = BuildContainer(items);
  const std::string file = dir.Write("c.ctr", bytes);
  const struct {
    const char* name;
    ShimEnv env;
    bool reads;  // else writes, in both modes
  } cases[] = {
      {"one byte a write", {{"PELMAR_SHIM_WRITE_MAX", "1"}}, false},
      {"short writes", {{"PELMAR_SHIM_WRITE_MAX", "4095"}}, false},
      {"every second write interrupted", {{"PELMAR_SHIM_WRITE_EINTR", "2"}}, false},
      {"short and interrupted writes",
       {{"PELMAR_SHIM_WRITE_MAX", "100"}, {"PELMAR_SHIM_WRITE_EINTR", "3"}},
       false},
      {"one byte a read", {{"PELMAR_SHIM_READ_MAX", "1"}}, true},
      {"short reads", {{"PELMAR_SHIM_READ_MAX", "1000"}}, true},
      {"every second read interrupted", {{"PELMAR_SHIM_READ_EINTR", "2"}}, true},
      {"short and interrupted reads",
       {{"PELMAR_SHIM_READ_MAX", "7"}, {"PELMAR_SHIM_READ_EINTR", "3"}},
       true},
  };
  for (const auto& c : cases) {
    for (const bool second : {false, true}) {
      // Reads: the second run takes the file from a pipe; writes: in list mode.
      const bool from_pipe = c.reads && second;
      const bool list_mode = !c.reads && second;
      const std::string where = std::string(c.name) + (from_pipe   ? " from a pipe"
                                                       : list_mode ? " -l"
                                                                   : "");
      PipeInput pipe(dir, bytes);
      const ProcessResult result =
          RunShimmed(ModeArgs(list_mode, from_pipe ? pipe.path() : file), c.env);
      EXPECT_EQ(result.status, 0) << where;
      ExpectSameText(result.out, ReferenceOutput(bytes, items, list_mode), where);
    }
  }
}

TEST(ReadErrors, EndTheWalkLikeTheEndOfTheFile) {
  if (!HasIoShim()) GTEST_SKIP() << "no way to make the tool's reads fail here";
  TempDir dir;
  const std::vector<Item> items = {{"first", std::string(300, 'a')}, {"second", "bb"}};
  const std::string bytes = BuildContainer(items);
  const std::string file = dir.Write("c.ctr", bytes);
  // A read error at p must look exactly like the same file cut at p.
  for (const size_t error_at : {size_t{6}, EntryOffset(1) + 5, bytes.size() - 100}) {
    const std::string cut = dir.Write("cut.ctr", bytes.substr(0, error_at));
    const ProcessResult expected = RunPelmar({cut});
    const ShimEnv env = {{"PELMAR_SHIM_READ_EIO_AT", std::to_string(error_at)}};
    for (const bool from_pipe : {false, true}) {
      const std::string where =
          "EIO at " + std::to_string(error_at) + (from_pipe ? " from a pipe" : "");
      PipeInput pipe(dir, bytes);
      const ProcessResult result = RunShimmed({from_pipe ? pipe.path() : file}, env);
      EXPECT_EQ(result.status, 1) << where;
      EXPECT_EQ(result.out, expected.out) << where;
    }
  }
}

// What the shim's log says of one run: the largest write to stdout and the
// resizes of its pipe, each as the size asked and the size got (-1: failed).
struct PipeLog {
  size_t largest_write = 0;
  std::vector<std::pair<long long, long long>> resizes;
};

PipeLog ReadPipeLog(const std::string& path) {
  PipeLog log;
  std::istringstream lines(ReadFileBytes(path));
  std::string what;
  while (lines >> what) {
    long long asked = 0;
    long long got = 0;
    if (what == "write" && lines >> asked) {
      log.largest_write = std::max(log.largest_write, static_cast<size_t>(asked));
    } else if (what == "resize" && lines >> asked >> got) {
      log.resizes.emplace_back(asked, got);
    }
  }
  return log;
}

TEST(PipeSizes, ARefusedResizeOrAPipeOfAnotherSizeChangesNoByte) {
  if (!HasIoShim()) GTEST_SKIP() << "no way to change the tool's pipe here";
  TempDir dir;
  const std::vector<Item> items = {{"big", RandomBytes(200 * 1024, 9)}, {"small", "s"}};
  const std::string bytes = BuildContainer(items);
  const std::string file = dir.Write("c.ctr", bytes);
  constexpr long long kLargePipe = 1 << 20;
  constexpr size_t kLargeWrite = 256 * 1024;  // into a pipe of 1 MiB or more
  constexpr size_t kSmallWrite = 8 * 1024;    // into a smaller one
  const struct {
    const char* name;
    ShimEnv env;
    bool resized;  // the tool asks for a larger pipe
    bool large;    // the pipe then holds 1 MiB or more
  } cases[] = {
      {"the pipe enlarged as asked", {}, true, true},
      {"the resize refused", {{"PELMAR_SHIM_PIPE_GRANT", "0"}}, true, false},
      {"one page granted", {{"PELMAR_SHIM_PIPE_GRANT", "4096"}}, true, false},
      {"half of it granted", {{"PELMAR_SHIM_PIPE_GRANT", "524288"}}, true, false},
      {"neither sized nor asked, as a socket", {{"PELMAR_SHIM_PIPE_SOCKET", "1"}}, false, false},
      {"already 1 MiB", {{"PELMAR_SHIM_PIPE_REPORT", "1048576"}}, false, true},
      {"already larger", {{"PELMAR_SHIM_PIPE_REPORT", "4194304"}}, false, true},
  };
  for (const auto& c : cases) {
    const std::string log_path = dir.path() + "/" + std::to_string(&c - cases) + ".log";
    ShimEnv env = c.env;
    env.emplace_back("PELMAR_SHIM_LOG", log_path);
    const ProcessResult result = RunShimmed({file}, env);
    EXPECT_EQ(result.status, 0) << c.name;
    ExpectSameText(result.out, ReferenceOutput(bytes, items, false), c.name);
    const PipeLog log = ReadPipeLog(log_path);
    bool large = c.large;
    if (c.resized) {
      ASSERT_EQ(log.resizes.size(), 1u) << c.name;
      EXPECT_EQ(log.resizes[0].first, kLargePipe) << c.name;
      // The system itself may refuse 1 MiB (a user's pipe limit, an emulator).
      if (log.resizes[0].second < kLargePipe) large = false;
    } else {
      EXPECT_TRUE(log.resizes.empty()) << c.name << ": a pipe of 1 MiB or more is left as it is";
    }
    // A write ends early when the next piece of text no longer fits: by less
    // than the writer's smallest buffer, 256 bytes.
    const size_t expected = large ? kLargeWrite : kSmallWrite;
    EXPECT_LE(log.largest_write, expected) << c.name;
    EXPECT_GT(log.largest_write, expected - 256) << c.name;
  }
}

}  // namespace
}  // namespace pelmar::testing
