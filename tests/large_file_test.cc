// A sparse file over 4 GiB: every offset word is reached, above 0x7FFFFFFF too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/container_writer.h"
#include "support/messages.h"
#include "support/process.h"

namespace pelmar::testing {
namespace {

class LargeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.path() + "/large.ctr";
    std::ofstream(path_, std::ios::binary).close();
    std::error_code error;
    std::filesystem::resize_file(path_, kSize, error);
    if (error) {
      GTEST_SKIP() << "this file system cannot hold a sparse file of " << kSize
                   << " bytes: " << error.message();
    }
    file_.open(path_, std::ios::binary | std::ios::in | std::ios::out);
    ASSERT_TRUE(file_.is_open());
  }
  void Put(uint64_t offset, const std::string& bytes) {
    file_.seekp(static_cast<std::streamoff>(offset));
    file_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file_.flush();
    ASSERT_TRUE(file_.good()) << "writing at " << offset;
  }

  // 4 GiB and 16 bytes, all holes but what Put writes.
  static constexpr uint64_t kSize = 0x100000010;
  TempDir dir_;
  std::string path_;
  std::fstream file_;
};

TEST_F(LargeFileTest, ReachesOffsetsAboveTwoAndFourGiB) {
  std::string data;
  for (int value = 0; value < 24; ++value) data += static_cast<char>(0x40 + value);
  DirectoryEntry across;  // name across 0x80000000, data across 4 GiB to the file's end
  across.name_offset = 0x7FFFFFFC;
  across.strlen = 8;
  across.dataptr = 0xFFFFFFF8;
  across.datalen = 32;
  across.datalen2 = 32;
  DirectoryEntry high;
  high.name_offset = 0xF0000000;
  high.strlen = 4;
  high.dataptr = 0xA0000000;
  high.datalen = 5;
  high.datalen2 = 5;
  Put(0, HeaderBytes(kSignature, kVersion, 0x90000000));
  Put(0x90000000, EntryBytes(across) + EntryBytes(high) + EntryBytes(DirectoryEntry{}));
  Put(0x7FFFFFFC, "nameHIGH");
  Put(0xF0000000, "top!");
  Put(0xA0000000, "hello");
  Put(0xFFFFFFF8, data);

  const ProcessResult list = RunPelmar({"-l", path_});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, std::string(kWelcome) + kListmode + kSeeking + "nameHIGH\ntop!\n");

  const ProcessResult full = RunPelmar({path_});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(
      full.out,
      std::string(kWelcome) + kSeeking +
          "COUNT: 0\nOffset: 7FFFFFFC\n[unknown]: 00000000\nstrlen: 00000008\n"
          "dataptr: FFFFFFF8\ndatalen: 00000020\nNAME: nameHIGH\ndump:\n"
          "FFFFFFF8+00000000: 40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F | @ABCDEFGHIJKLMNO\n"
          "FFFFFFF8+00000010: 50 51 52 53 54 55 56 57                         | PQRSTUVW\n"
          "\n"
          "COUNT: 1\nOffset: F0000000\n[unknown]: 00000000\nstrlen: 00000004\n"
          "dataptr: A0000000\ndatalen: 00000005\nNAME: top!\ndump:\n"
          "A0000000+00000000: 68 65 6C 6C 6F                                  | hello\n"
          "\n" +
          kUnexpectedEnd);
  EXPECT_EQ(full.err, "");
}

}  // namespace
}  // namespace pelmar::testing
