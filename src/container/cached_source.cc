#include "container/cached_source.h"

#include <algorithm>

namespace pelmar {

CachedSource::CachedSource(std::unique_ptr<ByteSource> base, unsigned block_shift,
                           size_t block_count)
    : base_(std::move(base)),
      block_shift_(block_shift),
      blocks_(std::max<size_t>(block_count, 1)) {}

CachedSource::Block& CachedSource::Fetch(uint64_t index) {
  Block* victim = &blocks_.front();
  for (Block& block : blocks_) {
    if (block.index == index) {
      block.last_use = ++clock_;
      return block;
    }
    if (block.last_use < victim->last_use) victim = &block;
  }
  // A block's memory is taken when it is first filled: a small file uses
  // one block, and the others would cost a page fault each for nothing.
  if (!victim->bytes) victim->bytes = std::make_unique_for_overwrite<uint8_t[]>(block_size());
  victim->index = index;
  victim->valid = base_->ReadAt(index << block_shift_, victim->bytes.get(), block_size());
  victim->last_use = ++clock_;
  return *victim;
}

size_t CachedSource::ReadAcrossBlocks(uint64_t offset, uint8_t* dst, size_t n) {
  if (n >= block_size()) return base_->ReadAt(offset, dst, n);
  size_t done = 0;
  while (done < n) {
    const uint64_t position = offset + done;
    const Block& block = Fetch(position >> block_shift_);
    const size_t start = static_cast<size_t>(position & (block_size() - 1));
    // The block's read stopped short before position: at the end of the
    // source, or at a byte that cannot be read. That tells nothing of the
    // bytes after that one, so they are asked of the source itself.
    if (start > block.valid) return done + base_->ReadAt(position, dst + done, n - done);
    const size_t count = std::min(n - done, block.valid - start);
    std::memcpy(dst + done, block.bytes.get() + start, count);
    done += count;
    // Any read that covers where the block's read stopped stops there too.
    if (block.valid < block_size()) break;
  }
  return done;
}

}  // namespace pelmar
