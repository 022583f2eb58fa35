// The binary at its I/O edges, through the platform layer: output past the
// write buffer, short and interrupted writes and reads, read errors, pipes as
// input, 64 KiB boundaries, failed and broken writes, a closed stdin and a
// tight memory limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/container_writer.h"
#include "support/messages.h"
#include "support/process.h"
#include "support/reference.h"
#include "support/test_data.h"

namespace pelmar::testing {
namespace {

// Header, names, data, then the directory: a stream reader must hold
// everything before it can walk the directory.
std::string DirectoryLast(const std::vector<Item>& items) {
  // Offsets in this format count from the start of the file, so kHeaderSize is added to the length
  // of the body so far. With the 12-byte header and a first item named "ab" holding "xyz", the
  // name is at 12, the data at 14, and the next item's name at 17.
  std::string body;
  std::vector<DirectoryEntry> entries;
  for (const Item& item : items) {
    DirectoryEntry entry;
    // Each offset is taken just before its bytes are appended. Moving either append above its
    // offset would point the entry past the end of its own name or data.
    entry.name_offset = static_cast<uint32_t>(kHeaderSize + body.size());
    entry.strlen = static_cast<uint32_t>(item.name.size());
    body += item.name;
    entry.dataptr = static_cast<uint32_t>(kHeaderSize + body.size());
    entry.datalen = entry.datalen2 = static_cast<uint32_t>(item.data.size());
    body += item.data;
    entries.push_back(entry);
  }
  // The header is built last because its third word is where the directory starts, and that is
  // known only once all names and data are in the body.
  std::string file =
      HeaderBytes(kSignature, kVersion, static_cast<uint32_t>(kHeaderSize + body.size())) + body;
  for (const DirectoryEntry& entry : entries) file += EntryBytes(entry);
  // A default entry closes the directory. It is added even for an empty item list, so the walk has
  // an end to find.
  return file + EntryBytes(DirectoryEntry{});
}

// The text a complete, undisturbed run must print, built by the reference code from the items
// rather than by the tool. Reports need the container's bytes as well, since they also show
// offsets, which the items alone do not hold.
std::string Expected(const std::string& file, const std::vector<Item>& items, bool list_mode) {
  return list_mode ? kListHead + ReferenceList(items) : kHead + ReferenceReports(file, items);
}

std::vector<std::string> Args(bool list_mode, const std::string& file) {
  return list_mode ? std::vector<std::string>{"-l", file} : std::vector<std::string>{file};
}

// Compares long texts by the first difference rather than printing both.
void ExpectSameText(const std::string& actual, const std::string& expected,
                    const std::string& where) {
  // The failure below is not fatal, so a caller's loop goes on to its remaining cases after a
  // mismatch.
  if (actual == expected) return;
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  // Both excerpts start 40 bytes before the difference, or at 0 when there are fewer: a difference
  // at byte 100 shows bytes 60 to 139 of each text. The loop stops at the end of the shorter text
  // at the latest, so the start passed to substr is never past the end of either. If one text is a
  // prefix of the other, the reported position is the length of the shorter.
  ADD_FAILURE() << where << ": " << actual.size() << " bytes instead of " << expected.size()
                << ", first difference at byte " << at << ": \""
                << actual.substr(at > 40 ? at - 40 : 0, 80) << "\" instead of \""
                << expected.substr(at > 40 ? at - 40 : 0, 80) << "\"";
}

// Every run is compared with the whole expected text, so a piece lost, repeated or reordered where
// one buffer gives way to the next would show. A pipe and a regular file are both tried as stdout,
// in both modes.
TEST(LongOutput, ListsAndReportsPastTheWriteBufferAreByteExact) {
  TempDir dir;
  const std::vector<Item> items = ManyItems(4000);
  const std::string bytes = BuildContainer(items);
  const std::string file = dir.Write("many.ctr", bytes);
  // Both modes write to this one path, so the second comparison also relies on that run replacing
  // what the first one left.
  const std::string sink = dir.path() + "/out.txt";
  for (const bool list_mode : {true, false}) {
    const std::string expected = Expected(bytes, items, list_mode);
    const std::string mode = list_mode ? "list" : "full";
    const ProcessResult piped = RunPelmar(Args(list_mode, file));
    EXPECT_EQ(piped.status, 0) << mode;
    ExpectSameText(piped.out, expected, mode + " into a pipe");
    ProcessOptions to_file;
    to_file.stdout_to = StdoutTo::kFile;
    to_file.stdout_path = sink;
    const ProcessResult filed = RunPelmar(Args(list_mode, file), to_file);
    EXPECT_EQ(filed.status, 0) << mode;
    bool line_ends_ok = true;
    // The file's line ends are brought back to the form of the expected text before the
    // comparison. Once converted, the text can no longer show whether they were right, so that is
    // reported through the flag and checked on its own.
    ExpectSameText(FromPlatformLineEnds(ReadFileBytes(sink), &line_ends_ok), expected,
                   mode + " into a file");
    EXPECT_TRUE(line_ends_ok);
  }
}

// The shim's settings for one case.
using ShimEnv = EnvChanges;

// Makes the checks that hold for every shimmed run, whatever its outcome: it ends in time and
// leaves stderr empty. Status and output differ from case to case and are left to the caller.
// These checks do not stop the test, so the result is returned even when one fails.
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
  // MAX caps the bytes one call may move and EINTR interrupts every nth call. They are tried alone
  // and together, because a loop can handle each and still lose its place when an interruption
  // falls between two short calls. The odd sizes, such as 7 and 4095, keep the pieces out of step
  // with round buffer sizes.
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
    // Each case runs twice, and what the second run changes depends on the case. A write case goes
    // from full mode to list mode; a read case stays in full mode and goes from the file to the
    // pipe.
    for (const bool second : {false, true}) {
      // Reads: the second run takes the file from a pipe; writes: in list mode.
      const bool from_pipe = c.reads && second;
      const bool list_mode = !c.reads && second;
      const std::string where = std::string(c.name) + (from_pipe   ? " from a pipe"
                                                       : list_mode ? " -l"
                                                                   : "");
      // Made afresh in every round, since a pipe's bytes are gone once read. Only the from_pipe
      // rounds hand its path to the tool; in the others it is destroyed without having been used.
      PipeInput pipe(dir, bytes);
      const ProcessResult result =
          RunShimmed(Args(list_mode, from_pipe ? pipe.path() : file), c.env);
      EXPECT_EQ(result.status, 0) << where;
      ExpectSameText(result.out, Expected(bytes, items, list_mode), where);
    }
  }
}

TEST(ReadErrors, EndTheWalkLikeTheEndOfTheFile) {
  if (!HasIoShim()) GTEST_SKIP() << "no way to make the tool's reads fail here";
  TempDir dir;
  // The first item's data is 300 bytes long so that the container reaches well beyond its
  // directory. The three positions tried below lie inside the header, five bytes into the second
  // directory entry, and 100 bytes before the end of the file.
  const std::vector<Item> items = {{"first", std::string(300, 'a')}, {"second", "bb"}};
  const std::string bytes = BuildContainer(items);
  const std::string file = dir.Write("c.ctr", bytes);
  // A read error at p must look exactly like the same file cut at p.
  for (const size_t error_at : {size_t{6}, EntryOffset(1) + 5, bytes.size() - 100}) {
    // The tool's own output for the cut file is the expectation, so no reference text for broken
    // containers is needed. The name is reused in each round, which is fine because the run on it
    // is over before the next write.
    const std::string cut = dir.Write("cut.ctr", bytes.substr(0, error_at));
    const ProcessResult expected = RunPelmar({cut});
    const ShimEnv env = {{"PELMAR_SHIM_READ_EIO_AT", std::to_string(error_at)}};
    for (const bool from_pipe : {false, true}) {
      const std::string where =
          "EIO at " + std::to_string(error_at) + (from_pipe ? " from a pipe" : "");
      PipeInput pipe(dir, bytes);
      const ProcessResult result = RunShimmed({from_pipe ? pipe.path() : file}, env);
      // The status is held to 1 outright rather than compared with the cut file's run, so two runs
      // that both wrongly reported success would not pass.
      EXPECT_EQ(result.status, 1) << where;
      EXPECT_EQ(result.out, expected.out) << where;
    }
  }
}

TEST(PipeInput, GivesWhatTheSameBytesInARegularFileGive) {
  TempDir dir;
  const std::vector<Item> items = ManyItems(40);
  const std::string directory_last = DirectoryLast(items);
  // An empty feed takes the defaults; otherwise it gives the bytes per step and, in the slow case,
  // a pause between steps. With 512 bytes every 2 ms the reader meets a pipe that is empty but not
  // yet at its end, and must wait rather than stop.
  const struct {
    const char* name;
    std::string bytes;
    FeedOptions feed;
  } cases[] = {
      {"larger than a read chunk",
       DirectoryLast({{"big", RandomBytes(700 * 1024, 1)}, {"after", "x"}}),
       {}},
      {"names before the directory", directory_last, {}},
      {"cut inside the terminating entry",
       directory_last.substr(0, directory_last.size() - 30),
       {}},
      {"one byte at a time", BuildContainer({{"one", "byte"}, {"at a", "time"}}), {1}},
      {"slowly", directory_last, {512, std::chrono::milliseconds(2)}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    const std::string file = dir.Write("c.ctr", c.bytes);
    for (const bool list_mode : {true, false}) {
      const std::string where = std::string(c.name) + (list_mode ? " -l" : "");
      // The run on the regular file sets the expected status and output, because the cut and the
      // empty input are not complete containers and have no reference report to compare with.
      const ProcessResult expected = RunPelmar(Args(list_mode, file));
      // A pipe can be read only once, so each mode gets its own, while both modes share the
      // regular file.
      PipeInput pipe(dir, c.bytes, c.feed);
      const ProcessResult result = RunPelmar(Args(list_mode, pipe.path()));
      EXPECT_FALSE(result.timed_out) << where;
      EXPECT_EQ(result.status, expected.status) << where;
      ExpectSameText(result.out, expected.out, where);
      EXPECT_EQ(result.err, "") << where;
    }
  }
}

TEST(PipeAsInput, IsReadWholeAndWalkedLikeARegularFile) {
  TempDir dir;
  // Names and data lie before the directory, so a stream reader cannot get
  // them right without holding the bytes.
  std::string bytes = HeaderBytes(kSignature, kVersion, 12 + 3 + 40);
  bytes += "abc" + std::string(40, 'D');
  // The offsets follow from the layout above: the header fills bytes 0 to 11, the name 12 to 14,
  // the data 15 to 54, and the directory starts at 55, which is the 12 + 3 + 40 in the header.
  DirectoryEntry entry;
  entry.name_offset = 12;
  entry.strlen = 3;
  entry.dataptr = 15;
  entry.datalen = 40;
  // The same entry stands twice, so its name and data are needed again after the walk has already
  // passed them. A reader that only moved forward could not serve the second entry.
  bytes += EntryBytes(entry) + EntryBytes(entry) + EntryBytes(DirectoryEntry{});
  const std::string regular = dir.Write("regular.ctr", bytes);
  for (const bool list_mode : {false, true}) {
    const std::vector<std::string> options =
        list_mode ? std::vector<std::string>{"-l"} : std::vector<std::string>{};
    std::vector<std::string> args = options;
    args.push_back(regular);
    const ProcessResult from_file = RunPelmar(args);
    PipeInput pipe(dir, bytes);
    // Only the last argument changes between the two runs, so a difference in output can come only
    // from the kind of input.
    args.back() = pipe.path();
    const ProcessResult from_pipe = RunPelmar(args);
    EXPECT_EQ(from_pipe.status, 0);
    EXPECT_EQ(from_pipe.out, from_file.out);
    EXPECT_EQ(from_pipe.err, "");
    // Two equally wrong runs would still be equal, so one known piece of text is looked for as
    // well: the name listed twice, or the end of a dump of 40 bytes, whose last row holds eight.
    EXPECT_NE(from_file.out.find(list_mode ? "abc\nabc\n" : "| DDDDDDDD\n\n"), std::string::npos);
  }
}

// A failed write has to show in the exit status alone. The signal is checked too, so that a crash
// is not taken for an orderly failure.
TEST(FailedWrites, AreAFailureWithNothingOnStderr) {
  TempDir dir;
  const std::string small = dir.Write("s.ctr", BuildContainer({{"a", "b"}}));
  // The two sizes fail at different moments. Small output may sit in the buffer until the final
  // flush, so that flush's result must count. Here the list alone is 5000 times "item" and a line
  // end, 25,000 bytes, and the reports are far longer, so writing can fail midway.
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
    // Only this case is passed over, not the whole test: the closed stdout cases need no device
    // and still run, as does the banner check at the end.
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

// POSIX ends the writer with SIGPIPE, quietly; Windows has no such signal and
// the failed write is status 1.
TEST(BrokenPipe, EndsTheProcessQuietly) {
  TempDir dir;
  // The 20,000 items carry 2,000,000 bytes of data, and their dumps are longer still. That is far
  // more than a pipe normally holds, so the tool is still writing when the reader goes away after
  // 100 bytes. Output that fitted in the pipe would let the tool finish normally and the test
  // would prove nothing.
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

TEST(BlockBoundaries, ALoneByteJustPastA64KiBBoundaryIsShown) {
  TempDir dir;
  constexpr size_t kBlock = 64 * 1024;
  // In the name cases only the first of 5 or 9 name bytes exists, so the list shows Z and then the
  // unexpected end. In the data cases the name is a single zero byte, shown as an empty line, and
  // the list ends normally because only full mode needs the data, of which one byte is there.
  const struct {
    const char* name;
    size_t size;  // of the file; its last byte is 'Z'
    uint32_t name_offset, strlen, dataptr, datalen;
    std::string list, dump;  // what list mode and the first dump show
    int status;
  } cases[] = {
      {"a name at 64 KiB", kBlock + 1, kBlock, 5, 12, 0, "Z\n", "", 1},
      {"a name at 128 KiB", 2 * kBlock + 1, 2 * kBlock, 9, 12, 0, "Z\n", "", 1},
      {"data at 64 KiB", kBlock + 1, 100, 1, kBlock, 16, "\n", ReferenceDump("Z", kBlock), 1},
      {"data at 128 KiB", 2 * kBlock + 1, 100, 1, 2 * kBlock, 3, "\n",
       ReferenceDump("Z", 2 * kBlock), 1},
  };
  for (const auto& c : cases) {
    // With size - 1 zeros in front, Z lands at index 65536 or 131072, the first byte of a new
    // block. The header and the entry overwrite zeros of equal length, so nothing shifts, and the
    // zeros after the entry end the directory.
    std::string bytes(c.size - 1, '\0');
    bytes += 'Z';
    bytes.replace(0, kHeaderSize, HeaderBytes(kSignature, kVersion, 32));
    DirectoryEntry entry;
    entry.name_offset = c.name_offset;
    entry.strlen = c.strlen;
    entry.dataptr = c.dataptr;
    entry.datalen = entry.datalen2 = c.datalen;
    bytes.replace(32, kEntrySize, EntryBytes(entry));
    const std::string file = dir.Write("c.ctr", bytes);
    const ProcessResult list = RunPelmar({"-l", file});
    // A bare line end marks the data cases, where list mode reaches the end of the directory. Only
    // a name cut short brings the unexpected end.
    EXPECT_EQ(list.out, kListHead + c.list + (c.list == "\n" ? "" : kUnexpectedEnd)) << c.name;
    const ProcessResult full = RunPelmar({file});
    EXPECT_EQ(full.status, c.status) << c.name;
    // Just the dump is searched for, since the fields printed before it differ from case to case.
    EXPECT_NE(full.out.find("dump:\n" + c.dump + "\n"), std::string::npos) << c.name << full.out;
  }
  // A block that ends one byte into the next chunk of the dump, all there.
  const std::vector<Item> items = {{"chunk", RandomBytes(kBlock + 1, 3)}};
  const std::string bytes = BuildContainer(items);
  const ProcessResult whole = RunPelmar({dir.Write("whole.ctr", bytes)});
  EXPECT_EQ(whole.status, 0);
  ExpectSameText(whole.out, Expected(bytes, items, false), "one byte into the next chunk");
}

TEST(ClosedStdin, TheNamedFileStillOpensAndIsWalked) {
  TempDir dir;
  const std::vector<Item> items = ManyItems(20);
  const std::string bytes = BuildContainer(items);
  const std::string file = dir.Write("c.ctr", bytes);
  ProcessOptions options;
  // On POSIX an open takes the lowest free descriptor, so with stdin closed the container may well
  // arrive as descriptor 0. The tool must treat that as a valid file, not as a failed open or as
  // no input.
  options.close_stdin = true;
  for (const bool list_mode : {true, false}) {
    const ProcessResult result = RunPelmar(Args(list_mode, file), options);
    EXPECT_EQ(result.status, 0) << list_mode;
    ExpectSameText(result.out, Expected(bytes, items, list_mode), "stdin closed");
  }
}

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
  // The limit grows from 2 MiB to at most 64 MiB in steps of 32 KiB. The sweep ends early after
  // six completed runs, counted over both modes, so three limits at which both modes complete are
  // enough.
  for (uint64_t kib = 2048; kib <= 64 * 1024 && completed < 6; kib += 32) {
    ProcessOptions options;
    options.address_space_limit = kib << 10;
    for (const bool list_mode : {true, false}) {
      const std::string where = std::to_string(kib) + " KiB" + (list_mode ? " -l" : "");
      const ProcessResult result = RunPelmar(Args(list_mode, file), options);
      // The dynamic loader exits with 127 when it cannot even start the tool,
      // which never uses that status itself.
      if (result.status == 127) continue;
      // Only runs in which the tool itself began count here, so the checks after the loop are not
      // satisfied by loader failures.
      ++started;
      EXPECT_EQ(result.signal, 0) << where;
      EXPECT_EQ(result.err, "") << where;
      // There are just two permitted outcomes: status 0 with every byte right, or status 1.
      // Success with part of the output missing would be the worst result, so the text is compared
      // whenever the status is 0.
      if (result.status == 0) {
        ++completed;
        ExpectSameText(result.out, Expected(bytes, items, list_mode), where);
      } else {
        EXPECT_EQ(result.status, 1) << where;
      }
    }
  }
  // The difference between the two counts is the number of runs that began and then failed.
  // Without at least one, the sweep would have stepped over the very range it is meant to try.
  EXPECT_GT(started, completed) << "no run met the limit";
  EXPECT_GT(completed, 0) << "no run completed even with the largest limit";

  // A pipe larger than the limit cannot be held: the copy ends, quietly.
  const std::string large = DirectoryLast({{"huge", std::string(96 << 20, 'h')}});
  PipeInput pipe(dir, large);
  ProcessOptions options;
  // This is 48 MiB, half of the 96 MiB of data in the stream.
  options.address_space_limit = 48 << 20;
  const ProcessResult result = RunPelmar({"-l", pipe.path()}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.err, "");
  // The directory comes after the data that could not be held, so not one entry is reached and the
  // list has only its head before the unexpected end.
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
  // resize_file works only on a file that exists, so an empty one is made first.
  std::ofstream(path, std::ios::binary).close();
  std::error_code error;
  std::filesystem::resize_file(path, kSize, error);
  if (error) GTEST_SKIP() << "cannot make a file of " << kSize << " bytes: " << error.message();
  const std::string data = RandomBytes(40, 9);
  DirectoryEntry last;  // its name and data end the file
  // The last 64 bytes hold "last" at 0 to 3, "first" at 4 to 8 and the 40 data bytes from 24 on,
  // so the pieces do not overlap.
  last.name_offset = static_cast<uint32_t>(kSize - 64);
  last.strlen = 4;
  last.dataptr = static_cast<uint32_t>(kSize - data.size());
  last.datalen = last.datalen2 = static_cast<uint32_t>(data.size());
  // This entry's data is the header itself, at offset 0. After the first entry's data at the far
  // end, the tool has to go back to the very start of the file.
  DirectoryEntry early;
  early.name_offset = last.name_offset + 4;
  early.strlen = 5;
  early.dataptr = 0;
  early.datalen = early.datalen2 = 12;
  const std::string head = HeaderBytes(kSignature, kVersion, 12) + EntryBytes(last) +
                           EntryBytes(early) + EntryBytes(DirectoryEntry{});
  {
    // Opening for both input and output keeps the existing 96 MiB; output alone would cut the file
    // to nothing. The enclosing block closes the stream, and so flushes it, before the tool runs.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.write(head.data(), static_cast<std::streamsize>(head.size()));
    file.seekp(static_cast<std::streamoff>(last.name_offset));
    // The two names stand side by side with nothing between them, so only their strlen fields, 4
    // and 5, tell them apart.
    file.write("lastfirst", 9);
    file.seekp(static_cast<std::streamoff>(last.dataptr));
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
    ASSERT_TRUE(file.good());
  }
  std::string report = kHead;
  // The report is put together here by hand because these entries point to hand-placed bytes, not
  // to the layout of a list of items.
  const auto add_report = [&](int count, const DirectoryEntry& entry, const char* name,
                              const std::string& bytes) {
    // The longest piece, for "first", is 117 characters and its terminating zero. A longer name or
    // a further field needs a larger array, as snprintf would silently cut the text.
    char piece[160];
    std::snprintf(piece, sizeof piece,
                  "COUNT: %d\nOffset: %08X\n[unknown]: 00000000\nstrlen: %08X\n"
                  "dataptr: %08X\ndatalen: %08X\nNAME: %s\ndump:\n",
                  count, entry.name_offset, entry.strlen, entry.dataptr, entry.datalen, name);
    report += piece + ReferenceDump(bytes, entry.dataptr) + "\n";
  };
  add_report(0, last, "last", data);
  add_report(1, early, "first", head.substr(0, 12));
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
