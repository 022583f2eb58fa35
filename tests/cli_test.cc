// The command line, the banners and the failure messages, through the binary.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "container/writer.h"
#include "support/messages.h"
#include "support/process.h"

namespace pelmar::testing {
namespace {

// Each test gets a fresh directory holding one container of two entries, and the text that list
// mode must print for it after the banners.
class CommandLineTest : public ::testing::Test {
 protected:
  // Declared before file, whose initialiser writes into it: members are initialised in declaration
  // order.
  TempDir dir;
  const std::string file = dir.Write("c.ctr", BuildContainer({{"one", "1"}, {"two", "22"}}));
  const std::string list = std::string(kSeeking) + "one\ntwo\n";
};

// The first entry's COUNT line is enough to tell a full report from list mode, which prints names
// alone.
bool IsFullReport(const std::string& out) { return out.find("COUNT: 0\n") != std::string::npos; }

// The build banner's line, then the request for a file name, and nothing else.
bool IsBuildBannerAndRequest(std::string_view out) {
  // The first line feed splits the output in two; the banner's half keeps it, and the rest must
  // equal the request exactly, so any extra text fails.
  const size_t line_end = out.find('\n');
  return line_end != std::string_view::npos && IsBuildBanner(out.substr(0, line_end + 1)) &&
         out.substr(line_end + 1) == kPleaseSpecify;
}

TEST_F(CommandLineTest, NoArgumentsPrintsTheBuildBannerOnly) {
  const ProcessResult result = RunPelmar({});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(IsBuildBannerAndRequest(result.out)) << result.out;
  EXPECT_EQ(result.err, "");
}

TEST_F(CommandLineTest, OptionGroupsAndThePlainArgument) {
  // Nothing is written at this path, so the case that names it before the real file passes only if
  // the earlier argument is dropped without being opened.
  const std::string missing = dir.path() + "/missing";
  const struct {
    const char* name;
    std::vector<std::string> args;
    // Holds one list mode line for each l in the groups, not one per run: -ll gives two, and so do
    // -l and -al together.
    std::string before_seek;  // what follows the welcome banner up to the walk
    bool list_mode;
  } cases[] = {
      {"-l before the file", {"-l", file}, kListmode, true},
      {"-l after the file", {file, "-l"}, kListmode, true},
      {"l twice in a group", {"-ll", file}, std::string(kListmode) + kListmode, true},
      {"l among other letters", {"-xlz", file}, kListmode, true},
      {"two groups", {"-l", "-al", file}, std::string(kListmode) + kListmode, true},
      {"upper-case L", {"-L", file}, "", false},
      {"other letters only", {"-vh", file}, "", false},
      {"l as a plain argument's letter", {"l", file}, "", false},
      {"a lone dash is not the file", {file, "-"}, "", false},
      {"the last plain argument wins", {missing, file}, "", false},
      {"-- is just a group", {"--", file}, "", false},
  };
  for (const auto& c : cases) {
    const ProcessResult result = RunPelmar(c.args);
    const std::string head = std::string(kWelcome) + c.before_seek + kSeeking;
    EXPECT_EQ(result.status, 0) << c.name;
    // Compares the beginning alone, since the report that follows is long; a shorter output is a
    // mismatch here.
    EXPECT_EQ(result.out.substr(0, head.size()), head) << c.name;
    if (c.list_mode) {
      EXPECT_EQ(result.out, std::string(kWelcome) + c.before_seek + list) << c.name;
    } else {
      EXPECT_TRUE(IsFullReport(result.out)) << c.name;
    }
    EXPECT_EQ(result.err, "") << c.name;
  }
}

TEST_F(CommandLineTest, FailuresPrintOneMessageAndExitOne) {
  std::string bad_version = BuildContainer({});
  // Replaces the word at offset 4 and leaves the signature intact, so the version alone is wrong.
  // The copy below then spoils the word at 0 too, and expecting the signature message for it pins
  // down which check comes first.
  PutWord(bad_version, 4, 0x00010000);
  std::string both_wrong = bad_version;
  PutWord(both_wrong, 0, 0x13579BDE);
  // An empty argument still counts as a plain one and replaces the file before it. In the name
  // with %s, the backslash and n are two literal characters, so the expected line ends with them
  // and then a real line feed.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"missing file",
       {dir.path() + "/nope"},
       std::string(kWelcome) + "pelmar: Can't open file " + dir.path() + "/nope\n"},
      {"empty file name", {file, ""}, std::string(kWelcome) + "pelmar: Can't open file \n"},
      {"a directory",
       {dir.path()},
       std::string(kWelcome) + "pelmar: Can't open file " + dir.path() + "\n"},
      {"name kept unchanged",
       {"-l", dir.path() + "/a b%s\\n"},
       std::string(kWelcome) + kListmode + "pelmar: Can't open file " + dir.path() + "/a b%s\\n\n"},
      {"wrong version", {dir.Write("v.ctr", bad_version)}, std::string(kWelcome) + kBadVersion},
      {"both words wrong", {dir.Write("b.ctr", both_wrong)}, std::string(kWelcome) + kBadSignature},
      {"not a container",
       {dir.Write("t.txt", "hello, world\n")},
       std::string(kWelcome) + kBadSignature},
  };
  for (const auto& c : cases) {
    const ProcessResult result = RunPelmar(c.args);
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
  }
}

TEST_F(CommandLineTest, OnlyOptionGroupsTakeTheNoFileNamePath) {
  const struct {
    std::vector<std::string> args;
    // The welcome banner and the list mode lines come out before the lack of a name is noticed;
    // with no arguments at all, the build banner comes first.
    std::string before;
  } cases[] = {
      {{"-l"}, std::string(kWelcome) + kListmode},
      {{"-"}, kWelcome},
      {{"-x", "-ll"}, std::string(kWelcome) + kListmode + kListmode},
  };
  for (const auto& c : cases) {
    const ProcessResult result = RunPelmar(c.args);
    EXPECT_EQ(result.status, 1) << c.args.back();
    EXPECT_EQ(result.out.substr(0, c.before.size()), c.before);
    EXPECT_TRUE(IsBuildBannerAndRequest(result.out.substr(c.before.size()))) << result.out;
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
}  // namespace pelmar::testing
