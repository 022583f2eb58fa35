// A sparse file over 4 GiB: every offset word is reached, above 0x7FFFFFFF too,
// and a copy cut short ends as a small one does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/large_container.h"
#include "support/process.h"

namespace pelmar::testing {
namespace {

class LargeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.path() + "/large.ctr";
    std::ofstream(path_, std::ios::binary).close();
    // The standard library grows the file with a 64-bit length whatever this
    // build's file offsets are, so a refusal comes from the file system: one
    // whose largest file is smaller, or one without holes that has no room.
    // Any other error is a fault of the build.
    std::error_code error;
    std::filesystem::resize_file(path_, kLargeSize, error);
    if (error == std::errc::file_too_large || error == std::errc::no_space_on_device) {
      GTEST_SKIP() << "this file system cannot hold a sparse file of " << kLargeSize
                   << " bytes: " << error.message();
    }
    ASSERT_FALSE(error) << "growing the file to " << kLargeSize << " bytes: " << error.message();
    std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
    ASSERT_TRUE(file.is_open());
    for (const Piece& piece : LargePieces()) {
      file.seekp(static_cast<std::streamoff>(piece.offset));
      file.write(piece.bytes.data(), static_cast<std::streamsize>(piece.bytes.size()));
      file.flush();
      ASSERT_TRUE(file.good()) << "writing at " << piece.offset;
    }
  }

  void ExpectRuns(const char* what, int list_status, int full_status,
                  std::string (*text)(bool list_mode)) {
    for (const bool list_mode : {true, false}) {
      const ProcessResult result = list_mode ? RunPelmar({"-l", path_}) : RunPelmar({path_});
      EXPECT_EQ(result.status, list_mode ? list_status : full_status) << what << list_mode;
      EXPECT_EQ(result.out, text(list_mode)) << what << list_mode;
      EXPECT_EQ(result.err, "") << what << list_mode;
    }
  }

  TempDir dir_;
  std::string path_;
};

TEST_F(LargeFileTest, ReachesOffsetsAboveTwoAndFourGiB) {
  ExpectRuns("whole, list mode: ", 0, 1, LargeText);
}

TEST_F(LargeFileTest, ACopyCutInsideTheDirectoryPastTwoGiBEndsUnexpectedly) {
  std::error_code error;
  std::filesystem::resize_file(path_, kLargeCut, error);
  ASSERT_FALSE(error) << error.message();
  ExpectRuns("cut, list mode: ", 1, 1, LargeCutText);
}

}  // namespace
}  // namespace pelmar::testing
