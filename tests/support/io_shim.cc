// Preloaded into the tool by the end-to-end tests on Linux: makes its reads
// and its writes to stdout short, interrupted or failing, as the environment
// asks. Unset variables change nothing.
//   PELMAR_SHIM_WRITE_MAX=n     a write to stdout takes at most n bytes
//   PELMAR_SHIM_WRITE_EINTR=k   every k-th write to stdout fails with EINTR
//   PELMAR_SHIM_WRITE_EAGAIN_AT=p  the first write to stdout that would reach
//                               byte p fails with EAGAIN, as on a terminal made
//                               non-blocking by another process; later ones go
//   PELMAR_SHIM_CLOSE_ERRNO=e   closing stdout closes it and then fails with
//                               errno e (EIO, ENOSPC: a file system that
//                               reports a lost write only at the close)
//   PELMAR_SHIM_READ_MAX=n      a read delivers at most n bytes
//   PELMAR_SHIM_READ_EINTR=k    every k-th read fails with EINTR
//   PELMAR_SHIM_READ_EIO_AT=p   reads deliver nothing from byte p on: EIO
//   PELMAR_SHIM_READ_BAD_AT=p   bytes p to p + PELMAR_SHIM_READ_BAD_LENGTH - 1
//                               (default 1) are a bad spot, as on a damaged
//                               disk: a read that reaches it stops there, one
//                               that starts in it fails (EIO), and one that
//                               starts after it reads on
//   PELMAR_SHIM_PIPE_GRANT=n    resizing stdout's pipe gives n bytes, whatever
//                               is asked; 0 refuses it (EPERM)
//   PELMAR_SHIM_PIPE_REPORT=n   stdout's pipe is said to hold n bytes until it
//                               is resized
//   PELMAR_SHIM_PIPE_SOCKET=1   stdout's pipe cannot be sized or asked (EBADF),
//                               as on a socket
//   PELMAR_SHIM_NEW_FAIL_AFTER=n  once n (at least 1) bytes have been written
//                               to stdout, every operator new throws
//                               std::bad_alloc and every malloc fails, as when
//                               memory is gone
//   PELMAR_SHIM_LOG=path        appends a line for each write to stdout,
//                               "write N", and each resize of its pipe,
//                               "resize ASKED GOT" (GOT -1 when it failed)
// Reads are those of any descriptor but stdout and stderr; for read() the
// position is the count of bytes read so far.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

uint64_t Setting(const char* name, uint64_t unset) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : unset;
}

struct Settings {
  uint64_t write_max = Setting("PELMAR_SHIM_WRITE_MAX", UINT64_MAX);
  uint64_t write_eintr = Setting("PELMAR_SHIM_WRITE_EINTR", 0);
  uint64_t write_eagain_at = Setting("PELMAR_SHIM_WRITE_EAGAIN_AT", UINT64_MAX);
  uint64_t close_errno = Setting("PELMAR_SHIM_CLOSE_ERRNO", 0);
  uint64_t read_max = Setting("PELMAR_SHIM_READ_MAX", UINT64_MAX);
  uint64_t read_eintr = Setting("PELMAR_SHIM_READ_EINTR", 0);
  uint64_t eio_at = Setting("PELMAR_SHIM_READ_EIO_AT", UINT64_MAX);
  uint64_t bad_at = Setting("PELMAR_SHIM_READ_BAD_AT", UINT64_MAX);
  uint64_t bad_length = Setting("PELMAR_SHIM_READ_BAD_LENGTH", 1);
  uint64_t pipe_grant = Setting("PELMAR_SHIM_PIPE_GRANT", UINT64_MAX);
  uint64_t pipe_report = Setting("PELMAR_SHIM_PIPE_REPORT", 0);
  bool pipe_socket = Setting("PELMAR_SHIM_PIPE_SOCKET", 0) != 0;
  uint64_t new_fail_after = Setting("PELMAR_SHIM_NEW_FAIL_AFTER", UINT64_MAX);
  const char* log = std::getenv("PELMAR_SHIM_LOG");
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
uint64_t written_out = 0;
bool eagain_done = false;

// How many of n bytes at position a shimmed read may deliver; -1 with errno
// set when it must fail.
ssize_t Allowed(uint64_t position, size_t n) {
  const Settings& settings = Get();
  if (Interrupted(settings.read_eintr, &read_calls)) {
    errno = EINTR;
    return -1;
  }
  const bool in_bad_spot =
      position >= settings.bad_at && position - settings.bad_at < settings.bad_length;
  if (position >= settings.eio_at || in_bad_spot) {
    errno = EIO;
    return -1;
  }
  const uint64_t before_bad_spot =
      position < settings.bad_at ? settings.bad_at - position : UINT64_MAX;
  const uint64_t limit =
      std::min<uint64_t>({n, settings.read_max, settings.eio_at - position, before_bad_spot});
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

// Appends one line to the log, when there is one.
void Log(const char* format, long long a, long long b = 0) {
  static const auto real_write = Next<ssize_t (*)(int, const void*, size_t)>("write");
  static const int fd = Get().log == nullptr
                            ? -1
                            : ::open(Get().log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  char line[64];
  const int length = std::snprintf(line, sizeof line, format, a, b);
  if (length > 0) real_write(fd, line, static_cast<size_t>(length));
}

bool pipe_resized = false;

// F_GETPIPE_SZ and F_SETPIPE_SZ on stdout as the settings have them; the rest
// as the system does.
template <typename Function>
int Fcntl(Function real, int fd, int command, void* arg) {
#if defined(F_GETPIPE_SZ) && defined(F_SETPIPE_SZ)
  const Settings& settings = Get();
  if (fd != STDOUT_FILENO || (command != F_GETPIPE_SZ && command != F_SETPIPE_SZ))
    return real(fd, command, arg);
  if (settings.pipe_socket) {
    errno = EBADF;
    return -1;
  }
  if (command == F_GETPIPE_SZ) {
    if (settings.pipe_report > 0 && !pipe_resized) return static_cast<int>(settings.pipe_report);
    return real(fd, command, arg);
  }
  const auto asked = static_cast<int>(reinterpret_cast<intptr_t>(arg));
  int got = -1;
  if (settings.pipe_grant == 0) {
    errno = EPERM;
  } else {
    const auto size =
        settings.pipe_grant == UINT64_MAX ? asked : static_cast<int>(settings.pipe_grant);
    got = real(fd, command, reinterpret_cast<void*>(static_cast<intptr_t>(size)));
    pipe_resized = pipe_resized || got >= 0;
  }
  const int saved = errno;
  Log("resize %lld %lld\n", asked, got);
  errno = saved;
  return got;
#else
  return real(fd, command, arg);
#endif
}

// The C++ runtime's operator new, by the name it has on this target: its
// size parameter is a size_t.
template <typename Function>
Function NextNew(bool array) {
  constexpr bool kLong = std::is_same_v<std::size_t, unsigned long>;
  static_assert(kLong || std::is_same_v<std::size_t, unsigned int>);
  return Next<Function>(array ? (kLong ? "_Znam" : "_Znaj") : (kLong ? "_Znwm" : "_Znwj"));
}

void* New(std::size_t n, bool array) {
  using Function = void* (*)(std::size_t);
  static const auto real_new = NextNew<Function>(false);
  static const auto real_new_array = NextNew<Function>(true);
  if (written_out >= Get().new_fail_after) throw std::bad_alloc();
  return (array ? real_new_array : real_new)(n);
}

}  // namespace

// The C++ runtime's nothrow forms call these two; the aligned forms, which
// the tool does not use, are left as they are.
void* operator new(std::size_t n) { return New(n, false); }
void* operator new[](std::size_t n) { return New(n, true); }

extern "C" {

// A tool that carries its C++ runtime calls its own operator new, which no
// preloaded one replaces; that one takes its memory from malloc. The C
// library's own entry is called, not dlsym's answer, which may itself need
// memory. Before the first byte out nothing fails, so the settings are read
// only once the C library is set up.
void* __libc_malloc(size_t n);
void* malloc(size_t n) {
  if (written_out > 0 && written_out >= Get().new_fail_after) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(n);
}

ssize_t write(int fd, const void* data, size_t n) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd == STDOUT_FILENO) {
    if (Interrupted(Get().write_eintr, &write_calls)) {
      errno = EINTR;
      return -1;
    }
    Log("write %lld\n", static_cast<long long>(n));
    n = static_cast<size_t>(std::min<uint64_t>(n, Get().write_max));
    if (!eagain_done && written_out + n > Get().write_eagain_at) {
      eagain_done = true;
      errno = EAGAIN;
      return -1;
    }
    const ssize_t put = real(fd, data, n);
    if (put > 0) written_out += static_cast<uint64_t>(put);
    return put;
  }
  return real(fd, data, n);
}

int close(int fd) {
  static const auto real = Next<int (*)(int)>("close");
  const int closed = real(fd);
  if (fd == STDOUT_FILENO && closed == 0 && Get().close_errno != 0) {
    errno = static_cast<int>(Get().close_errno);
    return -1;
  }
  return closed;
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

// fcntl takes its third argument, when there is one, as glibc itself does. A
// build with 64-bit file offsets on a 32-bit target calls fcntl64 under the
// name fcntl, so each is replaced under its own symbol, as pread is.
int ShimFcntl(int fd, int command, ...) __asm__("fcntl");
int ShimFcntl64(int fd, int command, ...) __asm__("fcntl64");

int ShimFcntl(int fd, int command, ...) {
  static const auto real = Next<int (*)(int, int, ...)>("fcntl");
  va_list args;
  va_start(args, command);
  void* const arg = va_arg(args, void*);
  va_end(args);
  return Fcntl(real, fd, command, arg);
}

int ShimFcntl64(int fd, int command, ...) {
  static const auto real = Next<int (*)(int, int, ...)>("fcntl64");
  va_list args;
  va_start(args, command);
  void* const arg = va_arg(args, void*);
  va_end(args);
  return Fcntl(real, fd, command, arg);
}

}  // extern "C"
