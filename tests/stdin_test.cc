// The name /dev/stdin as the container: standard input, a pipe or a file,
// read as the same bytes in a file are, on every platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "container/writer.h"
#include "support/messages.h"
#include "support/process.h"

namespace pelmar::testing {
namespace {

// Runs the tool with /dev/stdin as its container argument and checks status and output. The first
// test crosses two ways of feeding stdin with two modes, and each of the four runs must match a
// reference run on the same bytes. The second expects status 1 from a closed stdin and from an
// empty one, told apart by their messages.
TEST(StdinAsContainer, APipeOrARedirectedFileReadsAsTheFileDoes) {
  TempDir dir;
  const std::string bytes =
      BuildContainer({{"first", "abc"}, {"second", std::string(100, 'x')}, {"third", ""}});
  const std::string file = dir.Write("c.ctr", bytes);
  for (const bool through_pipe : {true, false}) {
    const char* what = through_pipe ? "a pipe" : "a redirected file";
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"-l"}, std::vector<std::string>{}}) {
      const ProcessResult from_file = RunOnBytes(bytes, mode);
      // Shows that the reference run reached the items, since two outputs cut short alike would
      // still compare equal below.
      EXPECT_NE(from_file.out.find("second"), std::string::npos);
      ProcessOptions options;
      if (through_pipe) {
        options.stdin_bytes = bytes;
      } else {
        options.stdin_path = file;
      }
      std::vector<std::string> args = mode;
      // The name goes last: the first mode gives "-l /dev/stdin", the empty one "/dev/stdin"
      // alone.
      args.push_back("/dev/stdin");
      const ProcessResult from_stdin = RunPelmar(args, options);
      EXPECT_EQ(from_stdin.status, 0) << what;
      EXPECT_EQ(from_stdin.out, from_file.out) << what;
      EXPECT_EQ(from_stdin.err, "") << what;
    }
  }
}

TEST(StdinAsContainer, ClosedOrEmptyStdinIsNoContainer) {
  ProcessOptions closed;
  closed.close_stdin = true;
  const ProcessResult no_stdin = RunPelmar({"-l", "/dev/stdin"}, closed);
  EXPECT_EQ(no_stdin.status, 1);
  // The error is expected on standard output, after the welcome and list mode texts.
  EXPECT_EQ(no_stdin.out,
            std::string(kWelcome) + kListmode + "pelmar: Can't open file /dev/stdin\n");
  // Empty stdin opens, and holds no signature.
  const ProcessResult empty = RunPelmar({"-l", "/dev/stdin"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.out, std::string(kWelcome) + kListmode + kBadSignature);
}

}  // namespace
}  // namespace pelmar::testing
