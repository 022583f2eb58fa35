// Byte sources and data for the unit tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "container/byte_source.h"

namespace pelmar::testing {

// Serves bytes from memory and counts the reads that reach them.
class CountingSource final : public ByteSource {
 public:
  CountingSource(std::string bytes, int* reads) : memory_(std::move(bytes)), reads_(reads) {}
  size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) override {
    ++*reads_;
    return memory_.ReadAt(offset, dst, n);
  }

 private:
  MemorySource memory_;
  int* reads_;
};

// n bytes that are the same for the same seed.
inline std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

}  // namespace pelmar::testing
