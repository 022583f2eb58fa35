// Under a tight memory limit: runs complete exactly or fail quietly, and a
// regular file larger than the limit is read in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "container/writer.h"
#include "support/expect_text.h"
#include "support/messages.h"
#include "support/process.h"
#include "support/reference.h"
#include "support/test_data.h"

namespace pelmar::testing {
namespace {

TEST(MemoryLimit, RunsCompleteExactlyOrFailQuietly) {
  if (!HasAddressSpaceLimit()) {
    GTEST_SKIP() << "an emulator or a sanitizer runtime cannot start under a memory limit";
  }
  TempDir dir;
  const std::vector<Item> items = {{"big", RandomBytes(3 << 20, 5)}, {"small", "s"}};
  const std::string bytes = BuildContainer(items);
  const std::string file = dir.Write("c.ctr", bytes);
  // From limits too tight for the loader up to where runs complete, in
  // small steps, so that every place where memory can run out is met.
  int completed = 0;
  int started = 0;
  for (uint64_t kib = 2048; kib <= 64 * 1024 && completed < 6; kib += 32) {
    ProcessOptions options;
    options.address_space_limit = kib << 10;
    for (const bool list_mode : {true, false}) {
      const std::string where = std::to_string(kib) + " KiB" + (list_mode ? " -l" : "");
      const ProcessResult result = RunPelmar(ModeArgs(list_mode, file), options);
      // The dynamic loader exits with 127 when it cannot even start the tool,
      // which never uses that status itself.
      if (result.status == 127) continue;
      ++started;
      EXPECT_EQ(result.signal, 0) << where;
      EXPECT_EQ(result.err, "") << where;
      if (result.status == 0) {
        ++completed;
        ExpectSameText(result.out, ReferenceOutput(bytes, items, list_mode), where);
      } else {
        EXPECT_EQ(result.status, 1) << where;
      }
    }
  }
  EXPECT_GT(started, completed) << "no run met the limit";
  EXPECT_GT(completed, 0) << "no run completed even with the largest limit";

  // A pipe larger than the limit cannot be held: the copy ends, quietly.
  const std::string large =
      BuildContainer({{"huge", std::string(96 << 20, 'h')}}, {.directory_last = true});
  PipeInput pipe(dir, large);
  ProcessOptions options;
  options.address_space_limit = 48 << 20;
  const ProcessResult result = RunPelmar({"-l", pipe.path()}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, kListHead + kUnexpectedEnd);
}

TEST(MemoryLimit, ARegularFileLargerThanTheLimitIsReadInPlace) {
  if (!HasAddressSpaceLimit()) {
    GTEST_SKIP() << "an emulator or a sanitizer runtime cannot start under a memory limit";
  }
  TempDir dir;
  // 96 MiB, holes but for the header, the directory, two names and the data
  // at the end: held in memory it could not fit under half its size.
  constexpr uint64_t kSize = uint64_t{96} << 20;
  const std::string path = dir.path() + "/large.ctr";
  std::ofstream(path, std::ios::binary).close();
  std::error_code error;
  std::filesystem::resize_file(path, kSize, error);
  if (error) GTEST_SKIP() << "cannot make a file of " << kSize << " bytes: " << error.message();
  const std::string data = RandomBytes(40, 9);
  DirectoryEntry last;  // its name and data end the file
  last.name_offset = static_cast<uint32_t>(kSize - 64);
  last.strlen = 4;
  last.dataptr = static_cast<uint32_t>(kSize - data.size());
  last.datalen = last.datalen2 = static_cast<uint32_t>(data.size());
  DirectoryEntry early;
  early.name_offset = last.name_offset + 4;
  early.strlen = 5;
  early.dataptr = 0;
  early.datalen = early.datalen2 = 12;
  const std::string head = HeaderBytes(kSignature, kVersion, 12) + EntryBytes(last) +
                           EntryBytes(early) + EntryBytes(DirectoryEntry{});
  {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.write(head.data(), static_cast<std::streamsize>(head.size()));
    file.seekp(static_cast<std::streamoff>(last.name_offset));
    file.write("lastfirst", 9);
    file.seekp(static_cast<std::streamoff>(last.dataptr));
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
    ASSERT_TRUE(file.good());
  }
  const std::string report = kHead + ReferenceReport(last, 0, "last", data) +
                             ReferenceReport(early, 1, "first", head.substr(0, 12));
  ProcessOptions options;
  options.address_space_limit = kSize / 2;
  const ProcessResult list = RunPelmar({"-l", path}, options);
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.signal, 0);
  EXPECT_EQ(list.out, kListHead + "last\nfirst\n");
  const ProcessResult full = RunPelmar({path}, options);
  EXPECT_EQ(full.status, 0);
  EXPECT_EQ(full.signal, 0);
  EXPECT_EQ(full.out, report);
  EXPECT_EQ(full.err, "");
}

}  // namespace
}  // namespace pelmar::testing
