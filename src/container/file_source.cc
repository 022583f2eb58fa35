/*
 * Opening a path yields one of two sources: a file that can seek is read on demand with pread
 * behind a block cache, any other is drained into memory first. FileSource takes over the
 * descriptor in the first case; in the second it is closed once the copy is made.
 */
#include "container/file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <new>

#include "container/cached_source.h"

namespace pelmar {
namespace {

// Reads fd from its current position to the end, the first error, or the
// point where memory runs out; the walk treats the copy's end as the end of the file.
std::string ReadStream(int fd) {
  std::string bytes;
  constexpr size_t kChunk = size_t{64} * 1024;
  for (;;) {
    const size_t used = bytes.size();
    try {
      bytes.resize(used + kChunk);
    } catch (const std::bad_alloc&) {
      return bytes;
    }
    const ssize_t got = ::read(fd, bytes.data() + used, kChunk);
    if (got < 0 && errno == EINTR) {
      // The chunk was added before the read, so it comes off again; otherwise its zero bytes would
      // count as data.
      bytes.resize(used);
      continue;
    }
    bytes.resize(used + (got > 0 ? static_cast<size_t>(got) : 0));
    if (got <= 0) return bytes;
  }
}

}  // namespace

FileSource::~FileSource() { ::close(fd_); }

size_t FileSource::ReadAt(uint64_t offset, uint8_t* dst, size_t n) {
  constexpr auto kMaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
  size_t done = 0;
  // Stops before the position exceeds off_t, where the cast could turn it negative.
  while (done < n && offset + done <= kMaxOffset) {
    const ssize_t got = ::pread(fd_, dst + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

std::unique_ptr<ByteSource> FileOpener::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat info {};
  // A read-only open succeeds on a directory, so the mode has to be checked.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  // Seeking by zero moves nothing but fails on a pipe.
  if (::lseek(fd, 0, SEEK_CUR) < 0) {
    std::string bytes = ReadStream(fd);
    ::close(fd);
    return std::make_unique<MemorySource>(std::move(bytes));
  }
  return std::make_unique<CachedSource>(std::make_unique<FileSource>(fd));
}

}  // namespace pelmar
