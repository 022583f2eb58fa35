#include "run.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "container/reader.h"
#include "support/container_writer.h"
#include "support/doubles.h"

namespace pelmar {
namespace {

using testing::BuildContainer;
using testing::ScriptedOpener;
using testing::ScriptedSink;

TEST(Run, FailedWriteIsAFailureAndStopsTheWalk) {
  // A directory of many batches: a walk that went on after the failure
  // would read each of them.
  std::vector<testing::Item> items(200000, {"name", "d"});
  const size_t batches = items.size() * kEntrySize / DirectoryReader::kBatchSize;
  ScriptedOpener opener({{"big", BuildContainer(items)}});
  for (const auto& args :
       {std::vector<std::string>{"big"}, std::vector<std::string>{"-l", "big"}}) {
    ScriptedSink sink({.accepted = 0});
    Output out(sink, 4096);
    opener.reads = 0;
    EXPECT_EQ(pelmar::Run(args, opener, out, {}), 1) << args.front();
    EXPECT_EQ(sink.calls, 1) << args.front();
    EXPECT_LT(static_cast<size_t>(opener.reads), batches / 2)
        << args.front() << ": the walk went on after the failure";
  }
  ScriptedSink late({.accepted = 3});
  Output out(late, 4096);
  EXPECT_EQ(pelmar::Run({"big"}, opener, out, {}), 1);
  EXPECT_EQ(late.calls, 4);
}

TEST(Run, FailedFinalFlushIsAFailure) {
  ScriptedOpener opener({{"f", BuildContainer({{"a", "b"}})}});
  ScriptedSink sink({.accepted = 0});
  Output out(sink);
  EXPECT_EQ(pelmar::Run({"f"}, opener, out, {}), 1);
  EXPECT_EQ(sink.calls, 1);
}

TEST(Run, MasksControlBytesInNamesOnlyWhenAsked) {
  ScriptedOpener opener({{"f", BuildContainer({{"a\x1b]0;t\x07\x7f\x01\x1f b\x80\xff", "\x1b"}})}});
  const struct {
    std::vector<std::string> args;
    NameRule names;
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
    RunOptions options;
    options.names = c.names;
    EXPECT_EQ(pelmar::Run(c.args, opener, out, options), 0);
    EXPECT_NE(sink.text.find(c.expected_line), std::string::npos)
        << static_cast<int>(c.names) << " " << c.args.size() << "\n"
        << sink.text;
    // The dump's printable column never shows a control byte.
    EXPECT_EQ(sink.text.find("| \x1b"), std::string::npos);
  }
}

}  // namespace
}  // namespace pelmar
