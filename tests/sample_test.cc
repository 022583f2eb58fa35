// The committed sample is what the writer makes, and the tool reads it.
#include <gtest/gtest.h>

#include <string>

#include "support/messages.h"
#include "support/process.h"

namespace pelmar::testing {
namespace {

TEST(Sample, IsUpToDateAndListsItsThreeItems) {
  TempDir dir;
  const std::string fresh = dir.path() + "/sample.ctr";
  ASSERT_EQ(RunProgram(PELMAR_MAKE_SAMPLE, {fresh}).status, 0);
  EXPECT_EQ(ReadFileBytes(fresh), ReadFileBytes(PELMAR_SAMPLE))
      << "regenerate examples/sample.ctr with make_sample";

  const ProcessResult result = RunPelmar({"-l", PELMAR_SAMPLE});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kListHead + "readme.txt\ntable.bin\n\n");
}

}  // namespace
}  // namespace pelmar::testing
