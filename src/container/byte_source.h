// Read-only access to the bytes of one container file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pelmar {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Copies up to n bytes starting at offset into dst and returns how many were
  // copied. A result below n means the source ends there or could not be read
  // further; callers treat both alike.
  virtual size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) = 0;
};

// Serves bytes held in memory.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}

  size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) override;

 private:
  std::string bytes_;
};

// Opens a container file by name; nullptr when it cannot be opened and read.
class SourceOpener {
 public:
  virtual ~SourceOpener() = default;
  virtual std::unique_ptr<ByteSource> Open(const std::string& path) = 0;
};

}  // namespace pelmar
