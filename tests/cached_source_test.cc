#include "container/cached_source.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "container/raw_file.h"
#include "support/doubles.h"
#include "support/test_data.h"

namespace pelmar {
namespace {

using testing::CountingSource;
using testing::RandomBytes;

// Whatever was read before, a read gives what the source itself gives, also
// where it has a bad spot: a read that reaches it stops there, one that starts
// in it fails, and one that starts after it reads on, though the cached block
// that holds the spot stopped there.
TEST(CachedSource, DeliversWhatTheUnderlyingSourceHolds) {
  const std::string bytes = RandomBytes(1000, 1);
  const struct {
    unsigned block_shift;
    size_t block_count;
  } shapes[] = {{4, 1}, {4, 3}, {6, 2}, {9, 1}, {10, 2}, {12, 4}};
  const struct {
    const char* name;
    testing::Script script;
  } spots[] = {
      {"", {}},
      {", a bad byte", {.bad_at = 300}},
      {", 40 bad bytes", {.bad_at = 500, .bad_length = 40}},
  };
  const auto open = [&](const testing::Script& script) {
    return std::make_unique<RawFileSource>(std::make_unique<testing::ScriptedFile>(bytes, script));
  };
  std::mt19937 random(2);
  for (const auto& spot : spots) {
    for (const auto& shape : shapes) {
      const std::unique_ptr<ByteSource> plain = open(spot.script);
      int reads = 0;
      CachedSource cached(std::make_unique<CountingSource>(open(spot.script), &reads),
                          shape.block_shift, shape.block_count);
      for (int i = 0; i < 2000; ++i) {
        const uint64_t offset = random() % 1100;
        const size_t n = random() % 200;
        std::string expected(n, '\0');
        std::string actual(n, '\0');
        const size_t want = plain->ReadAt(offset, reinterpret_cast<uint8_t*>(expected.data()), n);
        const size_t got = cached.ReadAt(offset, reinterpret_cast<uint8_t*>(actual.data()), n);
        const std::string where = "block shift " + std::to_string(shape.block_shift) + spot.name +
                                  ", offset " + std::to_string(offset) + " n " + std::to_string(n);
        ASSERT_EQ(got, want) << where;
        ASSERT_EQ(actual.substr(0, got), expected.substr(0, want)) << where;
      }
    }
  }
}

TEST(CachedSource, ServesSequentialSmallReadsFromOneReadPerBlock) {
  const std::string bytes = RandomBytes(64 * 1024, 3);
  int reads = 0;
  CachedSource cached(std::make_unique<CountingSource>(bytes, &reads), 12, 4);
  uint8_t entry[32];
  for (uint64_t offset = 0; offset < bytes.size(); offset += sizeof entry) {
    ASSERT_EQ(cached.ReadAt(offset, entry, sizeof entry), sizeof entry);
  }
  // 65536 bytes in 4096-byte blocks make 16 reads, each serving 128 entries.
  EXPECT_EQ(reads, 16);
  EXPECT_EQ(cached.ReadAt(bytes.size(), entry, sizeof entry), 0u);
}

}  // namespace
}  // namespace pelmar
