// The choice of the row writer, for processors of every kind, and every
// full-row writer the build has and this processor runs, against an
// independent reference. Run again under an emulated processor with every
// feature, with PELMAR_EXPECT_EVERY_ROW_WRITER set, the writers chosen at run
// time must all be there; with PELMAR_EXPECT_ROW_WRITER=NAME, NAME must be the
// one the process takes (PELMAR_ROW_WRITER, when set, asks for one).
#include "dump/row_writers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "container/byte_source.h"
#include "container/writer.h"
#include "dump/hex_dump.h"
#include "dump/portable_rows.h"
#include "dump/row_layout.h"
#include "platform/cpu.h"
#include "run.h"
#include "support/doubles.h"
#include "support/reference.h"
#include "support/test_data.h"

namespace pelmar {
namespace {

using testing::RandomBytes;

// The writers this processor runs, and both forms of the portable one, each
// correct everywhere though only one is chosen.
std::vector<RowWriter> HostWriters() {
  std::vector<RowWriter> writers = SupportedRowWriters(platform::HostCpu());
  writers.push_back({"portable, unaligned stores", PutFullRowsUnaligned});
  writers.push_back({"portable, aligned stores", PutFullRowsAligned});
  return writers;
}

std::vector<std::string> Names(const std::vector<RowWriter>& writers) {
  std::vector<std::string> names;
  for (const RowWriter& writer : writers) names.emplace_back(writer.name);
  return names;
}

// The writers of this build among names, in the build's order.
std::vector<std::string> BuiltAmong(const std::set<std::string>& names) {
  std::vector<std::string> built;
  for (const std::string& name : Names(BuiltRowWriters())) {
    if (names.count(name) != 0) built.push_back(name);
  }
  return built;
}

TEST(RowWriterChoice, EachProcessorGetsTheWritersItsFeaturesRun) {
  ASSERT_EQ(Names(BuiltRowWriters()).back(), "portable");
  const struct {
    const char* cpu;
    CpuFeatures features;
    std::set<std::string> runs;
  } cases[] = {
      {"no features", {}, {"portable"}},
      {"x86 with SSE2, without SSSE3", {.sse2 = true}, {"sse2", "portable"}},
      {"x86 with SSE2 and SSSE3", {.sse2 = true, .ssse3 = true}, {"ssse3", "sse2", "portable"}},
      {"SSSE3 without SSE2", {.ssse3 = true}, {"portable"}},
      {"ARM with NEON", {.neon = true}, {"neon", "portable"}},
      {"every feature",
       {.sse2 = true, .ssse3 = true, .neon = true},
       {"neon", "ssse3", "sse2", "portable"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> expected = BuiltAmong(c.runs);
    EXPECT_EQ(Names(SupportedRowWriters(c.features)), expected) << c.cpu;
    EXPECT_EQ(ChooseRowWriter(c.features, "").name, expected.front()) << c.cpu;
  }
  // Where the build has them: an x86 without SSSE3 takes SSE2, and one with
  // it SSSE3.
  if (Names(BuiltRowWriters()).front() == "ssse3") {
    EXPECT_STREQ(ChooseRowWriter({.sse2 = true}, "").name, "sse2");
    EXPECT_STREQ(ChooseRowWriter({.sse2 = true, .ssse3 = true}, "").name, "ssse3");
  }
}

TEST(RowWriterChoice, AWriterAskedForIsTakenOnlyWhereTheProcessorRunsIt) {
  const CpuFeatures every{.sse2 = true, .ssse3 = true, .neon = true};
  for (const RowWriter& writer : BuiltRowWriters()) {
    EXPECT_EQ(ChooseRowWriter(every, writer.name).write, writer.write) << writer.name;
  }
  const struct {
    CpuFeatures cpu;
    const char* wanted;
    const char* fallback;  // the processor's fastest, if the build has the writer asked for
  } refused[] = {
      {{}, "sse2", "portable"},
      {{}, "ssse3", "portable"},
      {{}, "neon", "portable"},
      {{.sse2 = true}, "ssse3", "sse2"},
  };
  for (const auto& c : refused) {
    const std::vector<std::string> built = Names(BuiltRowWriters());
    if (std::find(built.begin(), built.end(), c.wanted) == built.end()) continue;
    EXPECT_STREQ(ChooseRowWriter(c.cpu, c.wanted).name, c.fallback) << c.wanted;
  }
  // Names that are no writer's leave the fastest.
  for (const char* wanted : {"", "SSE2", "sse", "portable ", "avx2"}) {
    EXPECT_STREQ(ChooseRowWriter(every, wanted).name, BuiltRowWriters().front().name) << wanted;
  }
}

// Sets or (value empty) removes a variable of the process's environment for
// the life of the object, and puts the old value back after.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(old_.value_or("")); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

  void Set(const std::string& value) const {
#if defined(_WIN32)
    _putenv_s(name_, value.c_str());
#else
    if (value.empty()) {
      unsetenv(name_);
    } else {
      setenv(name_, value.c_str(), 1);
    }
#endif
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(RowWriterChoice, TheProcessTakesEachWriterItsProcessorRunsWhenAskedAndOnlyThose) {
  const std::vector<RowWriter> supported = SupportedRowWriters(platform::HostCpu());
  const std::vector<std::string> runs = Names(supported);
  ScopedVariable asked("PELMAR_ROW_WRITER", "");
  EXPECT_EQ(platform::HostRowWriter().write, supported.front().write);
  for (const RowWriter& writer : BuiltRowWriters()) {
    asked.Set(writer.name);
    const bool runnable = std::find(runs.begin(), runs.end(), writer.name) != runs.end();
    EXPECT_STREQ(platform::HostRowWriter().name, runnable ? writer.name : supported.front().name)
        << "PELMAR_ROW_WRITER=" << writer.name;
  }
  asked.Set("no such writer");
  EXPECT_STREQ(platform::HostRowWriter().name, supported.front().name);
}

// What every processor of the build's architecture has, the platform layer
// must report, and the process then takes the writer for it unless asked for
// another: SSE2 is in every x86-64 processor, NEON (Advanced SIMD) in every
// AArch64 one. A processor reported without it still dumps the same bytes,
// only more slowly.
TEST(RowWriterChoice, TheProcessSeesWhatEveryProcessorOfItsArchitectureHas) {
#if defined(__x86_64__) || defined(_M_X64)
  constexpr const char* kArchitecture = "x86-64";
#elif defined(__aarch64__)
  constexpr const char* kArchitecture = "AArch64";
#else
  constexpr const char* kArchitecture = "";
#endif
  const CpuFeatures cpu = platform::HostCpu();
  const struct {
    const char* architecture;
    const char* feature;
    bool reported;
    std::set<std::string> taken;  // one of these, where the build has them
  } cases[] = {
      {"x86-64", "SSE2", cpu.sse2, {"ssse3", "sse2"}},
      {"AArch64", "NEON", cpu.neon, {"neon"}},
  };
  ScopedVariable asked("PELMAR_ROW_WRITER", "");
  bool met = false;
  for (const auto& c : cases) {
    if (std::string(c.architecture) != kArchitecture) continue;
    met = true;
    const std::string where = std::string("on ") + c.architecture;
    EXPECT_TRUE(c.reported) << where << " the processor has " << c.feature;
    const std::vector<std::string> built = BuiltAmong(c.taken);
    ASSERT_FALSE(built.empty()) << where << " the build has the writer for " << c.feature;
    EXPECT_EQ(c.taken.count(platform::HostRowWriter().name), 1u)
        << where << " the process takes the writer for " << c.feature;
  }
  if (!met) GTEST_SKIP() << "no feature is in every processor of this architecture";
}

// The process's own choice, as it stands in this run's environment; shown,
// with a request it refused, for whoever runs the suite on a processor.
TEST(RowWriterChoice, TheProcessTakesTheFastestItsProcessorRunsUnlessAsked) {
  const std::vector<RowWriter> built = BuiltRowWriters();
  const std::vector<RowWriter> supported = SupportedRowWriters(platform::HostCpu());
  ASSERT_EQ(Names(supported).back(), "portable");
  const RowWriter chosen = platform::HostRowWriter();
  const char* asked = std::getenv("PELMAR_ROW_WRITER");
  std::printf("row writers this processor runs:");
  for (const std::string& name : Names(supported)) std::printf(" %s", name.c_str());
  std::printf("; chosen: %s", chosen.name);
  if (asked != nullptr && *asked != '\0') {
    if (asked == std::string(chosen.name)) {
      std::printf(" (as asked)");
    } else {
      std::printf(" (PELMAR_ROW_WRITER=%s refused)", asked);
    }
  } else {
    EXPECT_STREQ(chosen.name, supported.front().name);
  }
  std::printf("\n");
  if (std::getenv("PELMAR_EXPECT_EVERY_ROW_WRITER") != nullptr) {
    EXPECT_EQ(Names(supported), Names(built));
  }
  if (const char* expected = std::getenv("PELMAR_EXPECT_ROW_WRITER")) {
    EXPECT_STREQ(chosen.name, expected);
  }
}

// The rows as writer writes them at offset at of a guarded buffer, from the
// bytes at offset from of theirs; fails the test when a byte before or after
// the rows changed.
std::string WriteRows(const RowWriter& writer, uint32_t dataptr, uint32_t row_offset,
                      const std::string& bytes, size_t at, size_t from = 0) {
  const std::string placed = std::string(from, '\0') + bytes;
  char prefix[kPrefixSize];
  MakePrefix(prefix, dataptr);
  const size_t count = bytes.size() / kRowBytes;
  constexpr size_t kGuard = 32;
  std::string buffer(at + count * kMaxRowText + kGuard, '\x5A');
  char* end = writer.write(buffer.data() + at, prefix, row_offset,
                           reinterpret_cast<const uint8_t*>(placed.data() + from), count);
  EXPECT_EQ(end, buffer.data() + at + count * kMaxRowText) << writer.name;
  EXPECT_EQ(buffer.substr(0, at), std::string(at, '\x5A')) << writer.name << " wrote before";
  EXPECT_EQ(buffer.substr(at + count * kMaxRowText), std::string(kGuard, '\x5A'))
      << writer.name << " wrote past the end";
  return buffer.substr(at, count * kMaxRowText);
}

// 256 rows in which every column takes every byte value, each row with
// another mix of printable and unprintable bytes.
std::string EveryValueInEveryColumn() {
  std::string bytes(256 * kRowBytes, '\0');
  for (size_t row = 0; row < 256; ++row) {
    for (size_t column = 0; column < kRowBytes; ++column) {
      bytes[row * kRowBytes + column] = static_cast<char>((row + 97 * column) & 0xFF);
    }
  }
  return bytes;
}

TEST(RowWriters, EachAgreesWithTheReferenceWhereverTheRowsAndDataLie) {
  const std::vector<std::string> blocks = {
      EveryValueInEveryColumn(), RandomBytes(kRowBytes * 4096, 11),
      std::string(kRowBytes * 3, '\0'), std::string(kRowBytes * 3, '\xFF')};
  // Labels whose digits run through 0-F, start at the top of the range, or
  // are not a multiple of the row size.
  const uint32_t dataptrs[] = {0x89ABCDEFu, 0u, 0xFFFFFFFFu, 0x01234567u};
  const uint32_t starts[] = {0u, 0x12345670u, 0xFEDCBA90u, 0x7FFFFFF0u, 0xFFFFFF80u, 0x0000ABCDu};
  // The rows at the start of a buffer from data at the start of its own; two
  // bytes on, where the second row starts a word (of eight bytes and of
  // four), so that the aligned writer begins it with nothing carried from the
  // first; and from data off every word's alignment, which it takes by bytes.
  const struct { size_t at, from; } places[] = {{0, 0}, {2, 0}, {5, 3}};
  for (const RowWriter& writer : HostWriters()) {
    for (const uint32_t dataptr : dataptrs) {
      for (const uint32_t start : starts) {
        for (const std::string& block : blocks) {
          const std::string expected = testing::ReferenceDump(block, dataptr, start);
          for (const auto& place : places) {
            ASSERT_EQ(WriteRows(writer, dataptr, start, block, place.at, place.from), expected)
                << writer.name << " dataptr " << dataptr << " start " << start << " at " << place.at
                << " from " << place.from;
          }
        }
      }
    }
  }
}

TEST(RowWriters, WriteAnyNumberOfRowsAtAnyPlace) {
  const std::string random = RandomBytes(kRowBytes * 9, 5);
  for (const RowWriter& writer : HostWriters()) {
    for (size_t count = 0; count <= 9; ++count) {
      const std::string block = random.substr(0, count * kRowBytes);
      const std::string expected = testing::ReferenceDump(block, 0xC0FFEE00u, 0x30u);
      for (size_t at = 0; at < 16; ++at) {
        for (size_t from = 0; from < 8; ++from) {
          ASSERT_EQ(WriteRows(writer, 0xC0FFEE00u, 0x30u, block, at, from), expected)
              << writer.name << " count " << count << " at " << at << " from " << from;
        }
      }
    }
  }
}

// Through the dumper, full rows by the writer and a short last row of every
// length after them.
TEST(RowWriters, DumpEveryLengthWithTheReferenceShortRows) {
  const std::string random = RandomBytes(200, 3);
  for (const RowWriter& writer : HostWriters()) {
    HexDumper dumper(writer);
    for (uint32_t length = 0; length <= 100; ++length) {
      MemorySource source(random);
      testing::ScriptedSink sink;
      Output out(sink, 300);
      EXPECT_TRUE(dumper.Dump(source, 3, length, out));
      out.Flush();
      ASSERT_EQ(sink.text, testing::ReferenceDump(random.substr(3, length), 3))
          << writer.name << " length " << length;
    }
  }
}

// A whole run, its walk and its reports, with the writer the process takes:
// the same bytes as the reference, whichever writer that is.
TEST(RowWriters, AWholeRunWithTheProcessesWriterPrintsTheReference) {
  const std::vector<Item> items = {
      {"rows", RandomBytes(kRowBytes * 300 + 7, 21)},
      {"one row", RandomBytes(kRowBytes, 22)},
      {"every value", testing::EveryByteValue()},
      {"a chunk and more", RandomBytes(HexDumper::kChunkSize + 3 * kRowBytes + 1, 23)}};
  const std::string file = BuildContainer(items);
  testing::ScriptedOpener opener({{"f", file}});
  testing::ScriptedSink sink;
  Output out(sink);
  EXPECT_EQ(pelmar::Run({"f"}, opener, out, RunOptions(platform::HostRowWriter())), 0);
  EXPECT_EQ(sink.text, testing::ReferenceOutput(file, items, false));
}

}  // namespace
}  // namespace pelmar
