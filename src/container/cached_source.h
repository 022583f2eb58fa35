// A ByteSource that serves small reads from a few aligned blocks of another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "container/byte_source.h"

namespace pelmar {

// Reads of a block or more go straight to the underlying source; smaller ones
// are copied from cached blocks (least recently used replaced first), so the
// names and small data blocks of a walk cost one underlying read per block
// rather than one or two per entry.
class CachedSource final : public ByteSource {
 public:
  static constexpr unsigned kDefaultBlockShift = 16;  // 64 KiB blocks
  static constexpr size_t kDefaultBlockCount = 4;

  // Blocks are 2^block_shift bytes, each taken when it is first filled.
  explicit CachedSource(std::unique_ptr<ByteSource> base, unsigned block_shift = kDefaultBlockShift,
                        size_t block_count = kDefaultBlockCount);

  size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) override {
    const uint64_t index = offset >> block_shift_;
    const size_t start = static_cast<size_t>(offset & (block_size() - 1));
    for (Block& block : blocks_) {
      if (block.index == index && n <= block.valid && start <= block.valid - n) {
        block.last_use = ++clock_;
        std::memcpy(dst, block.bytes.get() + start, n);
        return n;
      }
    }
    return ReadAcrossBlocks(offset, dst, n);
  }

 private:
  static constexpr uint64_t kNoBlock = std::numeric_limits<uint64_t>::max();

  struct Block {
    uint64_t index = kNoBlock;
    size_t valid = 0;  // bytes the underlying source delivered
    uint64_t last_use = 0;
    std::unique_ptr<uint8_t[]> bytes;
  };

  size_t block_size() const { return size_t{1} << block_shift_; }
  Block& Fetch(uint64_t index);
  size_t ReadAcrossBlocks(uint64_t offset, uint8_t* dst, size_t n);

  std::unique_ptr<ByteSource> base_;
  unsigned block_shift_;
  std::vector<Block> blocks_;
  uint64_t clock_ = 0;
};

}  // namespace pelmar
