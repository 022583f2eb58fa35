// The real container file: POSIX positional reads on a read-only descriptor.
#pragma once

#include <memory>
#include <string>

#include "container/byte_source.h"

namespace pelmar {

// Reads an open descriptor with pread; owns and closes it.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) override;

 private:
  int fd_;
};

// Opens a path read-only. A directory cannot be opened. A file that cannot be
// positioned (a pipe or FIFO) is read to its end into memory first, so it is
// walked exactly like the same bytes in a regular file.
class FileOpener final : public SourceOpener {
 public:
  std::unique_ptr<ByteSource> Open(const std::string& path) override;
};

}  // namespace pelmar
