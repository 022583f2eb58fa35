// The committed sample is what the writer makes, and the tool reads it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/messages.h"
#include "support/process.h"

namespace pelmar::testing {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(Sample, IsUpToDateAndListsItsThreeItems) {
  TempDir dir;
  const std::string fresh = dir.path() + "/sample.ctr";
  ASSERT_EQ(std::system((std::string(PELMAR_MAKE_SAMPLE) + " " + fresh).c_str()), 0);
  EXPECT_EQ(ReadFile(fresh), ReadFile(PELMAR_SAMPLE))
      << "regenerate examples/sample.ctr with make_sample";

  const ProcessResult result = RunPelmar({"-l", PELMAR_SAMPLE});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, std::string(kWelcome) + kListmode + kSeeking + "readme.txt\ntable.bin\n\n");
}

}  // namespace
}  // namespace pelmar::testing
