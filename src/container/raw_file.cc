/*
 * Turns single read calls, which may come back short or interrupted, into full reads, and picks
 * between a block cache over positional reads and one copy in memory.
 */
#include "container/raw_file.h"

#include <algorithm>
#include <new>

#include "container/cached_source.h"

namespace pelmar {

size_t RawFileSource::ReadAt(uint64_t offset, uint8_t* dst, size_t n) {
  if (offset >= end_) return 0;
  // The minimum is taken in 64 bits and is at most n, so the cast loses nothing.
  n = static_cast<size_t>(std::min<uint64_t>(n, end_ - offset));
  size_t done = 0;
  while (done < n) {
    const ReadResult got = file_->ReadSomeAt(offset + done, dst + done, n - done);
    if (got.status == ReadStatus::kInterrupted) continue;
    // A read at 80 that gets 20 bytes and then meets the end sets end_ to 100. An error leaves
    // end_ alone, so later reads still ask the file.
    if (got.status == ReadStatus::kEnd) end_ = offset + done;
    if (got.status != ReadStatus::kData) break;
    done += got.count;
  }
  return done;
}

std::string ReadToEnd(RawFile& file, size_t chunk, size_t limit) {
  std::string bytes;
  // A 32-bit string holds less than a stream may carry; it ends the copy as
  // running out of memory does, never with a length error.
  limit = std::min(limit, bytes.max_size());
  for (;;) {
    const size_t used = bytes.size();
    const size_t wanted = std::min(chunk, limit - used);
    if (wanted == 0) return bytes;
    try {
      bytes.resize(used + wanted);
    } catch (const std::bad_alloc&) {
      // A resize that throws leaves the string as it was, with all bytes read so far.
      return bytes;
    }
    const ReadResult got = file.ReadSome(reinterpret_cast<uint8_t*>(bytes.data()) + used, wanted);
    bytes.resize(used + (got.status == ReadStatus::kData ? got.count : 0));
    if (got.status == ReadStatus::kEnd || got.status == ReadStatus::kError) return bytes;
  }
}

std::unique_ptr<ByteSource> MakeContainerSource(std::unique_ptr<RawFile> file, bool positional) {
  if (positional) {
    return std::make_unique<CachedSource>(std::make_unique<RawFileSource>(std::move(file)));
  }
  return std::make_unique<MemorySource>(ReadToEnd(*file));
}

}  // namespace pelmar
