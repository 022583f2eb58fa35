// Colour through the binary: on for terminals, never into pipes and files
// unless forced, and with every SGR sequence removed, the plain output.
#include <gtest/gtest.h>

#include <string>

#include "support/container_writer.h"
#include "support/process.h"
#include "support/test_data.h"

namespace pelmar::testing {
namespace {

TEST(ColourRun, OnlyOnTerminalsOrWhenForcedAndStrippedItIsThePlainOutput) {
  TempDir dir;
  const std::string file =
      dir.Write("c.ctr", BuildContainer({{"na\x1b[2Jme\x07", EveryByteValue()}, {"two", "x"}}));
  const std::string bad = dir.Write("bad.ctr", "not a container");
  const std::optional<std::string> unset;
  const struct {
    const char* what;
    bool pty;
    std::optional<std::string> no_color, force, term;
    bool coloured;
  } cases[] = {
      {"a terminal", true, unset, unset, "xterm", true},
      {"a terminal, NO_COLOR=1", true, "1", unset, "xterm", false},
      {"a terminal, NO_COLOR empty", true, "", unset, "xterm", true},
      {"a terminal, TERM=dumb", true, unset, unset, "dumb", false},
      {"a pipe", false, unset, unset, "xterm", false},
      {"a pipe, CLICOLOR_FORCE=1", false, unset, "1", "xterm", true},
      {"a pipe, CLICOLOR_FORCE=1 and NO_COLOR=1", false, "1", "1", "xterm", false},
      {"a pipe, CLICOLOR_FORCE=0", false, unset, "0", "xterm", false},
  };
  for (const auto& c : cases) {
    if (c.pty && !HasPseudoTerminals()) {
      std::cout << "skipped: " << c.what << ": no pseudo-terminal here\n";
      continue;
    }
    for (const std::string& target : {file, bad}) {
      ProcessOptions options;
      options.stdout_to = c.pty ? StdoutTo::kTerminal : StdoutTo::kPipe;
      options.env = {
          {"NO_COLOR", c.no_color}, {"CLICOLOR_FORCE", c.force}, {"TERM", c.term}, {"LC_ALL", "C"}};
      const ProcessResult result = RunPelmar({target}, options);
      ProcessOptions plain = options;
      plain.env.push_back({"NO_COLOR", "1"});
      const ProcessResult expected = RunPelmar({target}, plain);
      EXPECT_EQ(result.status, expected.status) << c.what;
      EXPECT_EQ(
          result.out.find('\x1b') != std::string::npos && WithoutSgr(result.out) != result.out,
          c.coloured)
          << c.what << "\n"
          << result.out;
      EXPECT_EQ(WithoutSgr(result.out), expected.out) << c.what;
      if (c.pty && target == file) {  // names are masked with colour or without it
        EXPECT_NE(expected.out.find("NAME: na?[2Jme?\n"), std::string::npos) << c.what;
      }
      // Every line that has colour resets it before its line end.
      size_t start = 0;
      for (size_t end = result.out.find('\n'); end != std::string::npos;
           start = end + 1, end = result.out.find('\n', start)) {
        const std::string line = result.out.substr(start, end - start);
        const std::vector<std::string> sequences = SgrSequences(line);
        if (!sequences.empty()) {
          EXPECT_EQ(sequences.back(), "\x1b[0m") << c.what << ": " << line;
        }
      }
    }
  }
}

}  // namespace
}  // namespace pelmar::testing
