// Files as the operating system hands them out, one read call at a time, and
// the loops that turn those calls into a ByteSource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "container/byte_source.h"

namespace pelmar {

enum class ReadStatus {
  kData,         // count bytes were delivered (at least one)
  kInterrupted,  // nothing delivered yet; the call may simply be made again
  kEnd,          // the file ends here
  kError,        // the file cannot be read here
};

struct ReadResult {
  ReadStatus status = ReadStatus::kEnd;
  size_t count = 0;
};

// One read call of the platform's API on an open, read-only file.
class RawFile {
 public:
  virtual ~RawFile() = default;
  // Reads at most n bytes at offset without moving any file position.
  virtual ReadResult ReadSomeAt(uint64_t offset, uint8_t* dst, size_t n) = 0;
  // Reads at most n bytes from where the previous read ended.
  virtual ReadResult ReadSome(uint8_t* dst, size_t n) = 0;
};

// Positional reads of a RawFile: a short read is continued and an interrupted
// one made again until the request is met; the end or an error ends the data.
// Once a read has met the end, nothing past it is asked of the file again, so
// that reads beyond the end, however many, cost no call.
class RawFileSource final : public ByteSource {
 public:
  explicit RawFileSource(std::unique_ptr<RawFile> file) : file_(std::move(file)) {}
  size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) override;

 private:
  std::unique_ptr<RawFile> file_;
  uint64_t end_ = UINT64_MAX;  // where a read met the end, once one has
};

// Reads file from its current position to its end or first error, in reads
// of chunk bytes. When memory runs out, or limit bytes (at most what a string
// can hold) are in, the copy ends there.
std::string ReadToEnd(RawFile& file, size_t chunk = size_t{64} * 1024, size_t limit = SIZE_MAX);

// How an opened container is read: a file that can be positioned through
// CachedSource, any other (a pipe, a FIFO, a device) read whole into memory
// first so that it is walked exactly like the same bytes in a regular file.
std::unique_ptr<ByteSource> MakeContainerSource(std::unique_ptr<RawFile> file, bool positional);

}  // namespace pelmar
