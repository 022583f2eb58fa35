/*
 * Serves reads from the held string, clipped at its end: 5 bytes asked at offset 8 of 10 give 2.
 */
#include "container/byte_source.h"

#include <algorithm>
#include <cstring>

namespace pelmar {

size_t MemorySource::ReadAt(uint64_t offset, uint8_t* dst, size_t n) {
  if (offset >= bytes_.size()) return 0;
  const size_t start = static_cast<size_t>(offset);
  const size_t count = std::min(n, bytes_.size() - start);
  std::memcpy(dst, bytes_.data() + start, count);
  return count;
}

}  // namespace pelmar
