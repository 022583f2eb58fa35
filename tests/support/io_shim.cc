// Preloaded into the tool by the end-to-end tests on Linux: makes its reads
// and its writes to stdout short, interrupted or failing, as the environment
// asks. Unset variables change nothing.
//   PELMAR_SHIM_WRITE_MAX=n     a write to stdout takes at most n bytes
//   PELMAR_SHIM_WRITE_EINTR=k   every k-th write to stdout fails with EINTR
//   PELMAR_SHIM_READ_MAX=n      a read delivers at most n bytes
//   PELMAR_SHIM_READ_EINTR=k    every k-th read fails with EINTR
//   PELMAR_SHIM_READ_EIO_AT=p   reads deliver nothing from byte p on: EIO
// Reads are those of any descriptor but stdout and stderr; for read() the
// position is the count of bytes read so far.
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

uint64_t Setting(const char* name, uint64_t unset) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : unset;
}

struct Settings {
  uint64_t write_max = Setting("PELMAR_SHIM_WRITE_MAX", UINT64_MAX);
  uint64_t write_eintr = Setting("PELMAR_SHIM_WRITE_EINTR", 0);
  uint64_t read_max = Setting("PELMAR_SHIM_READ_MAX", UINT64_MAX);
  uint64_t read_eintr = Setting("PELMAR_SHIM_READ_EINTR", 0);
  uint64_t eio_at = Setting("PELMAR_SHIM_READ_EIO_AT", UINT64_MAX);
};

const Settings& Get() {
  static const Settings settings;
  return settings;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool Interrupted(uint64_t every, uint64_t* calls) { return every > 0 && ++*calls % every == 0; }

uint64_t read_calls = 0;
uint64_t write_calls = 0;
uint64_t streamed = 0;

// How many of n bytes at position a shimmed read may deliver; -1 with errno
// set when it must fail.
ssize_t Allowed(uint64_t position, size_t n) {
  const Settings& settings = Get();
  if (Interrupted(settings.read_eintr, &read_calls)) {
    errno = EINTR;
    return -1;
  }
  if (position >= settings.eio_at) {
    errno = EIO;
    return -1;
  }
  const uint64_t limit = std::min<uint64_t>({n, settings.read_max, settings.eio_at - position});
  return static_cast<ssize_t>(limit);
}

bool Shimmed(int fd) { return fd != STDOUT_FILENO && fd != STDERR_FILENO; }

// A positional read with offsets of either width.
template <typename Offset>
ssize_t ShimmedPread(ssize_t (*real)(int, void*, size_t, Offset), int fd, void* data, size_t n,
                     Offset offset) {
  if (!Shimmed(fd)) return real(fd, data, n, offset);
  const ssize_t allowed = Allowed(static_cast<uint64_t>(offset), n);
  return allowed < 0 ? -1 : real(fd, data, static_cast<size_t>(allowed), offset);
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t n) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd == STDOUT_FILENO) {
    if (Interrupted(Get().write_eintr, &write_calls)) {
      errno = EINTR;
      return -1;
    }
    n = static_cast<size_t>(std::min<uint64_t>(n, Get().write_max));
  }
  return real(fd, data, n);
}

ssize_t read(int fd, void* data, size_t n) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t)>("read");
  if (!Shimmed(fd)) return real(fd, data, n);
  const ssize_t allowed = Allowed(streamed, n);
  if (allowed < 0) return -1;
  const ssize_t got = real(fd, data, static_cast<size_t>(allowed));
  if (got > 0) streamed += static_cast<uint64_t>(got);
  return got;
}

// The C library has two positional reads: pread with the ABI's own off_t (32
// bits on a 32-bit target) and pread64 with a 64-bit offset, which a build
// with 64-bit file offsets calls under the name pread. Each is replaced under
// its own symbol, whatever off_t is in this file.
ssize_t ShimPread(int fd, void* data, size_t n, __off_t offset) __asm__("pread");
ssize_t ShimPread64(int fd, void* data, size_t n, __off64_t offset) __asm__("pread64");

ssize_t ShimPread(int fd, void* data, size_t n, __off_t offset) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t, __off_t)>("pread");
  return ShimmedPread(real, fd, data, n, offset);
}

ssize_t ShimPread64(int fd, void* data, size_t n, __off64_t offset) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t, __off64_t)>("pread64");
  return ShimmedPread(real, fd, data, n, offset);
}

}  // extern "C"
