#include "run.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "container/reader.h"
#include "container/writer.h"
#include "dump/row_layout.h"
#include "dump/row_writers.h"
#include "platform/cpu.h"
#include "support/doubles.h"
#include "support/messages.h"
#include "support/test_data.h"

namespace pelmar {
namespace {

using testing::ScriptedOpener;
using testing::ScriptedSink;

TEST(Run, FailedWriteIsAFailureAndStopsTheWalk) {
  // A directory of many batches: a walk that went on after the failure
  // would read each of them.
  std::vector<Item> items(200000, {"name", "d"});
  const size_t batches = items.size() * kEntrySize / DirectoryReader::kBatchSize;
  ScriptedOpener opener({{"big", BuildContainer(items)}});
  for (const auto& args :
       {std::vector<std::string>{"big"}, std::vector<std::string>{"-l", "big"}}) {
    ScriptedSink sink({.accepted = 0});
    Output out(sink, 4096);
    opener.reads = 0;
    EXPECT_EQ(pelmar::Run(args, opener, out, RunOptions(platform::HostRowWriter())), 1)
        << args.front();
    EXPECT_EQ(sink.calls, 1) << args.front();
    EXPECT_LT(static_cast<size_t>(opener.reads), batches / 2)
        << args.front() << ": the walk went on after the failure";
  }
  ScriptedSink late({.accepted = 3});
  Output out(late, 4096);
  EXPECT_EQ(pelmar::Run({"big"}, opener, out, RunOptions(platform::HostRowWriter())), 1);
  EXPECT_EQ(late.calls, 4);
}

TEST(Run, FailedFinalFlushIsAFailure) {
  ScriptedOpener opener({{"f", BuildContainer({{"a", "b"}})}});
  ScriptedSink sink({.accepted = 0});
  Output out(sink);
  EXPECT_EQ(pelmar::Run({"f"}, opener, out, RunOptions(platform::HostRowWriter())), 1);
  EXPECT_EQ(sink.calls, 1);
}

TEST(Run, MasksControlBytesInNamesOnlyWhenAsked) {
  ScriptedOpener opener({{"f", BuildContainer({{"a\x1b]0;t\x07\x7f\x01\x1f b\x80\xff", "\x1b"}})}});
  const struct {
    std::vector<std::string> args;
    NameRule name_rule;
    std::string expected_line;
  } cases[] = {
      {{"-l", "f"}, NameRule::kExact, "a\x1b]0;t\x07\x7f\x01\x1f b\x80\xff\n"},
      {{"-l", "f"}, NameRule::kSingleByte, "a?]0;t???? b?\xff\n"},
      {{"f"}, NameRule::kExact, "NAME: a\x1b]0;t\x07\x7f\x01\x1f b\x80\xff\n"},
      {{"f"}, NameRule::kUtf8, "NAME: a?]0;t???? b??\n"},
  };
  for (const auto& c : cases) {
    ScriptedSink sink;
    Output out(sink);
    RunOptions options(platform::HostRowWriter());
    options.name_rule = c.name_rule;
    EXPECT_EQ(pelmar::Run(c.args, opener, out, options), 0);
    EXPECT_NE(sink.text.find(c.expected_line), std::string::npos)
        << static_cast<int>(c.name_rule.kind()) << " " << c.args.size() << "\n"
        << sink.text;
    // The dump's printable column never shows a control byte.
    EXPECT_EQ(sink.text.find("| \x1b"), std::string::npos);
  }
}

// A name that runs past the end of the file fails the run under every name
// rule, in both modes: a masking rule lists names one at a time, as on a
// terminal, and the exact rule takes them a batch at a time; the cut name
// may be the first or the last.
TEST(Run, ANameCutByTheEndFailsTheRunUnderEveryNameRule) {
  for (const size_t cut : {size_t{0}, size_t{1}}) {
    std::string file = BuildContainer({{"first", "ab"}, {"last", "cd"}});
    DirectoryEntry entry = EntryAt(file, cut);
    entry.name_offset = static_cast<uint32_t>(file.size() - 2);  // at "cd"
    entry.strlen = 10;
    PutEntry(file, cut, entry);
    ScriptedOpener opener({{"f", file}});
    const std::string names = cut == 0 ? "cd\nlast\n" : "first\ncd\n";
    for (const NameRule rule :
         {NameRule::kExact, NameRule::kUtf8, NameRule::kAscii, NameRule::kSingleByte}) {
      for (const bool list_mode : {true, false}) {
        const std::string where = "rule " + std::to_string(static_cast<int>(rule.kind())) +
                                  ", entry " + std::to_string(cut) + (list_mode ? ", -l" : "");
        ScriptedSink sink;
        Output out(sink);
        RunOptions options(platform::HostRowWriter());
        options.name_rule = rule;
        EXPECT_EQ(pelmar::Run(testing::ModeArgs(list_mode, "f"), opener, out, options), 1) << where;
        const std::string end = testing::kUnexpectedEnd;
        ASSERT_GE(sink.text.size(), end.size()) << where;
        EXPECT_EQ(sink.text.substr(sink.text.size() - end.size()), end) << where;
        if (list_mode) {
          EXPECT_EQ(sink.text, testing::kListHead + names + end) << where;
        }
      }
    }
  }
}

// The run's full rows go through the writer its options name, and through
// no other: a writer that marks its rows shows in every full row of the
// dump, and in no short one.
char* MarkedRows(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                 size_t count) {
  char* const start = p;
  p = SupportedRowWriters(CpuFeatures{}).back().write(p, prefix, row_offset, bytes, count);
  for (char* row = start; row < p; row += kMaxRowText) row[kPrefixSize - 1] = '#';
  return p;
}

TEST(Run, DumpsFullRowsWithTheWriterOfItsOptions) {
  ScriptedOpener opener({{"f", BuildContainer({{"a", std::string(40, 'x')}})}});
  for (const bool colour : {false, true}) {
    ScriptedSink sink;
    Output out(sink);
    RunOptions options(RowWriter{"marked", MarkedRows});
    options.colour = colour;
    EXPECT_EQ(pelmar::Run({"f"}, opener, out, options), 0);
    // Coloured rows are written a row at a time, without the writer.
    const size_t expected_marks = colour ? 0 : 2;
    size_t marks = 0;
    for (size_t at = sink.text.find("#0000"); at != std::string::npos;
         at = sink.text.find("#0000", at + 1)) {
      ++marks;
    }
    EXPECT_EQ(marks, expected_marks) << sink.text;
    if (!colour) {
      EXPECT_NE(sink.text.find("+00000020: 78"), std::string::npos) << sink.text;
    }
  }
}

}  // namespace
}  // namespace pelmar
