// Byte sources and data for the unit tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>

#include "container/byte_source.h"
#include "container/raw_file.h"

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

// How a scripted file or sink answers its calls.
struct Script {
  size_t most = SIZE_MAX;     // bytes a call delivers or takes at most
  int interrupt_every = 0;    // every k-th call is interrupted, when k > 0
  size_t fail_at = SIZE_MAX;  // a call that would reach this byte fails instead
};

// A file in memory whose calls follow a script.
class ScriptedFile final : public RawFile {
 public:
  ScriptedFile(std::string bytes, Script script) : bytes_(std::move(bytes)), script_(script) {}

  ReadResult ReadSomeAt(uint64_t offset, uint8_t* dst, size_t n) override {
    // A loop that never gives up on this file fails the test instead of hanging it.
    if (++calls > kMaxCalls) throw std::runtime_error("the reader does not stop calling");
    if (script_.interrupt_every > 0 && calls % script_.interrupt_every == 0) {
      return {ReadStatus::kInterrupted, 0};
    }
    if (offset >= script_.fail_at) return {ReadStatus::kError, 0};
    if (offset >= bytes_.size()) return {ReadStatus::kEnd, 0};
    const auto start = static_cast<size_t>(offset);
    // Bytes from fail_at on are never delivered: the call that reaches them fails.
    const size_t readable = static_cast<size_t>(std::min<uint64_t>(bytes_.size(), script_.fail_at));
    const size_t count = std::min({n, script_.most, readable - start});
    std::copy_n(bytes_.data() + start, count, dst);
    return {ReadStatus::kData, count};
  }
  ReadResult ReadSome(uint8_t* dst, size_t n) override {
    const ReadResult got = ReadSomeAt(position_, dst, n);
    position_ += got.count;
    return got;
  }
  long calls = 0;

 private:
  static constexpr long kMaxCalls = 10'000'000;
  std::string bytes_;
  Script script_;
  uint64_t position_ = 0;
};

// n bytes that are the same for the same seed.
inline std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

}  // namespace pelmar::testing
