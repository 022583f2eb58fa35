// Standard output on POSIX systems: what it is, the size of a write into
// it, and the sink that writes it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>

#include "platform/locale.h"
#include "platform/platform.h"
#include "platform/signals_posix.h"
#include "platform/stdout_kind.h"
#include "terminal/resuming_sink.h"
#include "text/colour.h"

namespace pelmar::platform {
namespace {

WriteResult WriteStdout(const char* data, size_t n) {
  const ssize_t written = ::write(STDOUT_FILENO, data, n);
  if (written > 0) return {WriteStatus::kWritten, static_cast<size_t>(written)};
  if (written < 0 && errno == EINTR) return {WriteStatus::kInterrupted, 0};
  return {};
}

class StdoutSink final : public StreamSink {
 protected:
  WriteResult WriteSome(const char* data, size_t n) override { return WriteStdout(data, n); }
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

StdoutKind StdoutKindOf(bool terminal) {
  struct stat info {};
  if (::fstat(STDOUT_FILENO, &info) != 0) return StdoutKind::kOther;
  if (S_ISREG(info.st_mode)) return StdoutKind::kFile;
  if (S_ISCHR(info.st_mode)) return terminal ? StdoutKind::kTerminal : StdoutKind::kDevice;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return StdoutKind::kPipe;
  return StdoutKind::kOther;
}

// Standard output on a terminal while colour is on; OnStop counts the
// stops.
class ColourTerminalSink final : public ResumingSink {
 public:
  // While an exception unwinds the stack (out of memory), what the sink holds
  // is dropped: sending it could need memory again, and the restorer's reset
  // is to be the last thing written.
  ~ColourTerminalSink() override {
    if (std::uncaught_exceptions() == 0) Finish();
  }

 protected:
  // After a failed write the terminal gets the reset where it takes it.
  WriteResult WriteSome(const char* data, size_t n) override {
    if (ColourEnded()) return {};
    const WriteResult written = WriteStdout(data, n);
    if (written.status == WriteStatus::kFailed) EndColourNow();
    return written;
  }
  unsigned long Stops() const override { return StopCount(); }
};

}  // namespace

// A standard output closed from the start gives EBADF; EINTR leaves the
// descriptor closed on Linux, and its error cannot be told again.
bool CloseStdout() { return ::close(STDOUT_FILENO) == 0 || errno == EBADF || errno == EINTR; }

StdoutSetup OpenStdout() {
  StdoutSetup setup;
  setup.terminal = ::isatty(STDOUT_FILENO) == 1;
  const StdoutKind kind = StdoutKindOf(setup.terminal);
  setup.write_size = kind == StdoutKind::kPipe ? PipeWriteSize() : WriteSizeFor(kind);
  setup.name_rule = setup.terminal ? TerminalNameRule() : NameRule::kExact;
  setup.colour = ColourWanted(setup.terminal, std::getenv("NO_COLOR"),
                              std::getenv("CLICOLOR_FORCE"), std::getenv("TERM"));
  if (setup.colour && setup.terminal) {
    setup.sink = std::make_unique<ColourTerminalSink>();
    setup.restorer = CatchResetSignals();
  } else {
    setup.sink = std::make_unique<StdoutSink>();
  }
  return setup;
}

}  // namespace pelmar::platform
