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

std::unique_ptr<ByteSink> OpenStdout() { return std::make_unique<StdoutSink>(); }

bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

NameRule TerminalNameRule() {
  // A locale the system does not have leaves the C locale, 7-bit ASCII.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return NameRule::kAscii;
  return NameRuleForCodeset(::nl_langinfo(CODESET));
}

}  // namespace pelmar::platform
