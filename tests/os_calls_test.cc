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

// A name or a data block placed at a given offset of a container.
struct PlacedItem {
  uint32_t name_at;
  std::string name;
  uint32_t data_at;
  std::string data;
};

// A container of size bytes, '~' but for the header, the directory after it
// with the items in the order given, and their names and data.
std::string PlacedContainer(const std::vector<PlacedItem>& items, size_t size) {
  std::string file(size, '~');
  std::string head = HeaderBytes();
  for (const PlacedItem& item : items) {
    DirectoryEntry entry;
    entry.name_offset = item.name_at;
    entry.strlen = static_cast<uint32_t>(item.name.size());
    entry.dataptr = item.data_at;
    entry.datalen = static_cast<uint32_t>(item.data.size());
    entry.datalen2 = entry.datalen;
    head += EntryBytes(entry);
    file.replace(item.name_at, item.name.size(), item.name);
    file.replace(item.data_at, item.data.size(), item.data);
  }
  head += EntryBytes(DirectoryEntry{});
  file.replace(0, head.size(), head);
  return file;
}

// What the tool prints of those items where the bytes from bad_at on, for
// bad_length bytes, cannot be read, as a function of the file and that spot
// alone: a read of a name or a data block that reaches the spot stops there,
// one that starts in it gets nothing, one that starts after it gets all.
ProcessResult Expected(const std::string& file, const std::vector<PlacedItem>& items, size_t bad_at,
                       size_t bad_length, bool list_mode) {
  const auto readable = [&](size_t at, size_t n) {
    if (at >= bad_at && at - bad_at < bad_length) return size_t{0};
    return at < bad_at ? std::min(n, bad_at - at) : n;
  };
  ProcessResult result;
  result.status = 0;
  result.out = list_mode ? kListHead : kHead;
  for (size_t k = 0; k < items.size(); ++k) {
    const PlacedItem& item = items[k];
    const std::string name = item.name.substr(0, readable(item.name_at, item.name.size()));
    const std::string data = item.data.substr(0, readable(item.data_at, item.data.size()));
    const bool whole = name.size() == item.name.size() && (list_mode || data == item.data);
    if (!whole) result.status = 1;
    result.out += list_mode
                      ? name + "\n"
                      : ReferenceReport(EntryAt(file, k), static_cast<uint32_t>(k), name, data);
  }
  if (result.status != 0) result.out += kUnexpectedEnd;
  return result;
}

// A read error in the middle of a file, as on a bad sector, decides only the
// names and data that need the bytes there, whatever was read before: in
// every order of the items, in both modes, each name that can be read is
// shown, one across the spot stops at it, and a failure then ends the run.
TEST(ReadErrors, ABadSpotDecidesOnlyWhatNeedsIt) {
  if (!HasIoShim()) GTEST_SKIP() << "no way to make the tool's reads fail here";
  TempDir dir;
  // A name at 65,229 that the first 64 KiB read of a file, or of a name at
  // 200, does not reach past a bad byte at 38,036.
  const PlacedItem first = {200, "first", 240, "first's data"};
  const PlacedItem shared = {65229, "the shared name", 65280, "shared data"};
  // Across the spot, right after it, and far after it in its 64 KiB block.
  const PlacedItem across = {38028, "across it", 38100, "across's data"};
  const PlacedItem after = {38037, "right after it", 38120, "after's data"};
  const PlacedItem data_across = {60000, "data across it", 38020, std::string(40, 'd')};
  const struct {
    const char* name;
    std::vector<PlacedItem> items;  // in every order
    size_t bad_at;
    size_t bad_length;
  } cases[] = {
      {"the shared name after the first", {first, shared}, 38036, 1},
      {"names across and after the spot", {first, across, after, shared}, 38036, 1},
      {"a data block across the spot", {first, data_across, shared}, 38036, 1},
      {"names in a bad stretch of 4 KiB", {first, across, after, shared}, 36000, 4096},
  };
  for (const auto& c : cases) {
    std::vector<size_t> order(c.items.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    do {
      std::vector<PlacedItem> items;
      std::string names;
      for (const size_t k : order) {
        items.push_back(c.items[k]);
        names += " \"" + c.items[k].name + "\"";
      }
      const std::string bytes = PlacedContainer(items, 65536 + 1000);
      const std::string file = dir.Write("c.ctr", bytes);
      const ShimEnv env = {{"PELMAR_SHIM_READ_BAD_AT", std::to_string(c.bad_at)},
                           {"PELMAR_SHIM_READ_BAD_LENGTH", std::to_string(c.bad_length)}};
      for (const bool list_mode : {true, false}) {
        const std::string where = std::string(c.name) + ":" + names + (list_mode ? ", -l" : "");
        const ProcessResult expected = Expected(bytes, items, c.bad_at, c.bad_length, list_mode);
        const ProcessResult result = RunShimmed(ModeArgs(list_mode, file), env);
        EXPECT_EQ(result.status, expected.status) << where;
        ExpectSameText(result.out, expected.out, where);
      }
    } while (std::next_permutation(order.begin(), order.end()));
  }
  // The name alone.
  const std::string alone = dir.Write("alone.ctr", PlacedContainer({shared}, 65536 + 1000));
  for (const bool list_mode : {true, false}) {
    const ProcessResult result =
        RunShimmed(ModeArgs(list_mode, alone), {{"PELMAR_SHIM_READ_BAD_AT", "38036"}});
    EXPECT_EQ(result.status, 0) << "the shared name alone" << (list_mode ? ", -l" : "");
    EXPECT_NE(result.out.find(list_mode ? "\nthe shared name\n" : "NAME: the shared name\n"),
              std::string::npos)
        << result.out;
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
