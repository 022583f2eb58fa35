// What may differ by platform: line ends, and file names beyond ASCII.
#include <gtest/gtest.h>

#include <string>

#include "support/container_writer.h"
#include "support/messages.h"
#include "support/process.h"

namespace pelmar::testing {
namespace {

std::string WithPlatformLineEnds(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += PlatformLineEnd();
    } else {
      out += c;
    }
  }
  return out;
}

TEST(LineEnds, EveryLfIsWrittenAsThePlatformsLineEnd) {
  TempDir dir;
  // A CR LF inside a name gets its LF translated too, as text-mode output does.
  const std::string file = dir.Write("c.ctr", BuildContainer({{"cr\r\nlf", "a\nb"}, {"x", ""}}));
  const ProcessResult list = RunPelmar({"-l", file});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.raw_out,
            WithPlatformLineEnds(std::string(kWelcome) + kListmode + kSeeking + "cr\r\nlf\nx\n"));
  const ProcessResult full = RunPelmar({file});
  EXPECT_EQ(full.status, 0);
  EXPECT_EQ(full.raw_out, WithPlatformLineEnds(full.out));
  EXPECT_NE(full.raw_out.find(WithPlatformLineEnds("| a.b\n\nCOUNT: 1\n")), std::string::npos);
}

TEST(FileNames, BeyondAsciiOpenAndAreShownAsGiven) {
  TempDir dir;
  const std::string bytes = BuildContainer({{"n", "d"}});
  for (const std::string name : {"gr\xc3\xb6\xc3\x9f"
                                 "e.ctr",
                                 "\xe5\xae\xb9\xe5\x99\xa8.ctr", "\xf0\x9f\x93\xa6 box.ctr"}) {
    const std::string path = dir.Write(name, bytes);
    const ProcessResult found = RunPelmar({"-l", path});
    EXPECT_EQ(found.status, 0) << name;
    EXPECT_EQ(found.out, std::string(kWelcome) + kListmode + kSeeking + "n\n") << name;
    const std::string missing = dir.path() + "/fehlt-" + name;
    const ProcessResult lost = RunPelmar({missing});
    EXPECT_EQ(lost.status, 1) << name;
    EXPECT_EQ(lost.out, std::string(kWelcome) + "pelmar: Can't open file " + missing + "\n")
        << name;
  }
}

}  // namespace
}  // namespace pelmar::testing
