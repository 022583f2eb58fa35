// The platform layer on POSIX systems.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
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

class StdoutSink final : public StreamSink {
 protected:
  WriteResult WriteSome(const char* data, size_t n) override {
    const ssize_t written = ::write(STDOUT_FILENO, data, n);
    if (written > 0) return {WriteStatus::kWritten, static_cast<size_t>(written)};
    if (written < 0 && errno == EINTR) return {WriteStatus::kInterrupted, 0};
    return {};
  }
};

// The write size into a pipe on standard output. Into the default pipe of
// 64 KiB a reader on another CPU is woken every few writes, and a writer that
// fills it takes turns with its reader; a 1 MiB pipe lets both ends run with
// large writes. So the pipe is enlarged before the first write where the
// system allows it (an unprivileged user's pipes have a limit; a socket has no
// pipe size), and a larger one is left as it is. Where it stays small, small
// writes do better: they wake the reader while the pipe still has room.
// bench/run.sh measures both against a plain writer.
size_t PipeWriteSize() {
  constexpr size_t kSmallWrite = size_t{8} * 1024;
#if defined(F_SETPIPE_SZ) && defined(F_GETPIPE_SZ)
  constexpr int kLargePipe = 1 << 20;
  constexpr size_t kLargeWrite = size_t{256} * 1024;
  int size = ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ);  // fails on a socket
  if (size >= 0 && size < kLargePipe) {
    ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kLargePipe);  // a refusal leaves the pipe as it was
    size = ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
  }
  if (size >= kLargePipe) return kLargeWrite;
#endif
  return kSmallWrite;
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
  if (argc <= 1) return {};
  return {argv + 1, argv + argc};
}

std::unique_ptr<ByteSource> FileOpener::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  auto file = std::make_unique<PosixFile>(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) return nullptr;
  const bool positional = ::lseek(fd, 0, SEEK_CUR) >= 0;
  return MakeContainerSource(std::move(file), positional);
}

StdoutStream OpenStdout(StdoutKind kind) {
  const size_t write_size = kind == StdoutKind::kPipe ? PipeWriteSize() : WriteSizeFor(kind);
  return {std::make_unique<StdoutSink>(), write_size};
}

bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

StdoutKind StdoutKindOf() {
  struct stat info {};
  if (::fstat(STDOUT_FILENO, &info) != 0) return StdoutKind::kOther;
  if (S_ISREG(info.st_mode)) return StdoutKind::kFile;
  if (S_ISCHR(info.st_mode))
    return StdoutIsTerminal() ? StdoutKind::kTerminal : StdoutKind::kDevice;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return StdoutKind::kPipe;
  return StdoutKind::kOther;
}

TerminalColour::TerminalColour() : enabled_(true) {}
TerminalColour::~TerminalColour() = default;

NameRule TerminalNameRule() {
  // A locale the system does not have leaves the C locale, 7-bit ASCII.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return NameRule::kAscii;
  return NameRuleForCodeset(::nl_langinfo(CODESET));
}

}  // namespace pelmar::platform
