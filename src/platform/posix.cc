// The platform layer on POSIX systems.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

class StdoutSink : public StreamSink {
 protected:
  WriteResult WriteSome(const char* data, size_t n) override {
    const ssize_t written = ::write(STDOUT_FILENO, data, n);
    if (written > 0) return {WriteStatus::kWritten, static_cast<size_t>(written)};
    if (written < 0 && errno == EINTR) return {WriteStatus::kInterrupted, 0};
    return {};
  }
};

// Standard output into a pipe. Small writes let a reader on another CPU work
// alongside the writer. A reader on the same CPU is woken by every write,
// preempts the writer and the two take turns; the writer's involuntary
// context switches show it, and then large writes into a larger pipe do
// better. Measured on a 256 MiB dump into cat and wc -l: see bench/run.sh.
class PipeSink final : public StdoutSink {
 public:
  size_t NextWriteSize(size_t capacity) override {
    if (++writes_ % kWindow == 0) {
      rusage usage{};
      if (::getrusage(RUSAGE_SELF, &usage) == 0) {
        const long switches = usage.ru_nivcsw - last_switches_;
        last_switches_ = usage.ru_nivcsw;
        const bool taking_turns = switches * kTurnShare >= kWindow;
        if (taking_turns && !enlarged_) {
#ifdef F_SETPIPE_SZ
          ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kLargePipe);  // Linux only; may be refused
#endif
          enlarged_ = true;
        }
        size_ = taking_turns ? kLargeWrite : kSmallWrite;
      }
    }
    return std::min(size_, capacity);
  }

 private:
  static constexpr size_t kSmallWrite = size_t{8} * 1024;
  static constexpr size_t kLargeWrite = size_t{256} * 1024;
  static constexpr int kLargePipe = 1 << 20;
  static constexpr long kWindow = 32;    // writes between two looks
  static constexpr long kTurnShare = 8;  // one switch in this many writes: taking turns

  size_t size_ = kSmallWrite;
  long writes_ = 0;
  long last_switches_ = 0;
  bool enlarged_ = false;
};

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

std::unique_ptr<ByteSink> OpenStdout(StdoutKind kind) {
  if (kind == StdoutKind::kPipe) return std::make_unique<PipeSink>();
  return std::make_unique<StdoutSink>();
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
