/*
 * Compares a block cache with a plain in-memory source at random offsets, then counts the
 * underlying reads of a sequential scan. Each cache is built from a block size, given as a power
 * of two, and a number of blocks. The fixed generator seed repeats the same offsets and lengths on
 * every run.
 */
#include "container/cached_source.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/doubles.h"
#include "support/test_data.h"

namespace pelmar {
namespace {

using testing::CountingSource;
using testing::RandomBytes;

TEST(CachedSource, DeliversWhatTheUnderlyingSourceHolds) {
  const std::string bytes = RandomBytes(1000, 1);
  MemorySource plain(bytes);
  // Blocks run from 16 bytes, where a 199-byte read spans more blocks than the cache holds, to
  // 4096, where one block covers all 1000 bytes.
  const struct {
    unsigned block_shift;
    size_t block_count;
  } shapes[] = {{4, 1}, {4, 3}, {6, 2}, {9, 1}, {10, 2}, {12, 4}};
  std::mt19937 random(2);
  for (const auto& shape : shapes) {
    int reads = 0;
    CachedSource cached(std::make_unique<CountingSource>(bytes, &reads), shape.block_shift,
                        shape.block_count);
    for (int i = 0; i < 2000; ++i) {
      // Offsets reach 1099, so a read can cross the end at 1000 or start past it.
      const uint64_t offset = random() % 1100;
      const size_t n = random() % 200;
      std::string expected(n, '\0');
      std::string actual(n, '\0');
      const size_t want = plain.ReadAt(offset, reinterpret_cast<uint8_t*>(expected.data()), n);
      const size_t got = cached.ReadAt(offset, reinterpret_cast<uint8_t*>(actual.data()), n);
      ASSERT_EQ(got, want) << "block shift " << shape.block_shift << " offset " << offset << " n "
                           << n;
      ASSERT_EQ(actual.substr(0, got), expected.substr(0, want))
          << "block shift " << shape.block_shift << " offset " << offset << " n " << n;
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
