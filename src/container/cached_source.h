// A ByteSource that serves small reads from a few aligned blocks of another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "container/byte_source.h"

namespace pelmar {

// Reads of block_size bytes or more go straight to the underlying source;
// smaller ones are copied from cached blocks, so walking a directory and its
// names costs a few underlying reads per block rather than several per entry.
class CachedSource final : public ByteSource {
 public:
  static constexpr size_t kDefaultBlockSize = size_t{64} * 1024;
  static constexpr size_t kDefaultBlockCount = 4;

  explicit CachedSource(std::unique_ptr<ByteSource> base, size_t block_size = kDefaultBlockSize,
                        size_t block_count = kDefaultBlockCount);

  // Reads that lie wholly inside the block that served the previous read,
  // the common case of a walk, are copied without a search.
  size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) override {
    if (last_ != nullptr && offset / block_size_ == last_->index) {
      const size_t start = static_cast<size_t>(offset % block_size_);
      if (n <= last_->valid && start <= last_->valid - n) {
        last_->last_use = ++clock_;
        std::memcpy(dst, last_->bytes.get() + start, n);
        return n;
      }
    }
    return ReadThroughBlocks(offset, dst, n);
  }

 private:
  struct Block {
    uint64_t index = 0;
    size_t valid = 0;  // bytes the underlying source delivered
    uint64_t last_use = 0;
    bool loaded = false;
    std::unique_ptr<uint8_t[]> bytes;
  };

  Block& Fetch(uint64_t index);
  size_t ReadThroughBlocks(uint64_t offset, uint8_t* dst, size_t n);

  std::unique_ptr<ByteSource> base_;
  size_t block_size_;
  std::vector<Block> blocks_;
  uint64_t clock_ = 0;
  Block* last_ = nullptr;  // the block that served the latest read
};

}  // namespace pelmar
