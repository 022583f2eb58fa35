// Container files on POSIX systems: opened read-only, read by position
// where the file can seek, else as a stream.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "container/raw_file.h"
#include "platform/platform.h"

namespace pelmar::platform {
namespace {

// Every offset word up to 0xFFFFFFFF, and data past 4 GiB, must be reachable
// by a positional read; the build asks for 64-bit file offsets.
static_assert(sizeof(off_t) >= 8, "a file offset must be 64 bits wide (_FILE_OFFSET_BITS=64)");

ReadResult FromCall(ssize_t got) {
  if (got > 0) return {ReadStatus::kData, static_cast<size_t>(got)};
  if (got == 0) return {ReadStatus::kEnd, 0};
  return {errno == EINTR ? ReadStatus::kInterrupted : ReadStatus::kError, 0};
}

// An open descriptor, owned and closed.
class PosixFile final : public RawFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  ReadResult ReadSomeAt(uint64_t offset, uint8_t* dst, size_t n) override {
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return {};
    return FromCall(::pread(fd_, dst, n, static_cast<off_t>(offset)));
  }
  ReadResult ReadSome(uint8_t* dst, size_t n) override { return FromCall(::read(fd_, dst, n)); }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<ByteSource> FileOpener::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  auto file = std::make_unique<PosixFile>(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) return nullptr;
  const bool positional = ::lseek(fd, 0, SEEK_CUR) >= 0;
  return MakeContainerSource(std::move(file), positional);
}

}  // namespace pelmar::platform
