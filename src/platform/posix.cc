// The platform layer on POSIX systems.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string_view>

#include "colour.h"
#include "container/raw_file.h"
#include "locale_name.h"
#include "platform/platform.h"
#include "platform/stdout_kind.h"
#include "resuming_sink.h"
#include "text_style.h"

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

NameRule TerminalNameRule() {
  if (std::setlocale(LC_CTYPE, "") != nullptr) return NameRuleForCodeset(::nl_langinfo(CODESET));
  // The locale is not installed, so the C library knows only its name; a
  // name that says UTF-8 is taken at its word (a container image often sets
  // one and installs no locale). Any other leaves the C locale, 7-bit ASCII.
  const std::string_view name =
      SelectedLocaleName(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  return LocaleNameSaysUtf8(name) ? NameRule::kUtf8 : NameRule::kAscii;
}

// The signals that end a process from its terminal, or by a plain kill;
// each of them, while colour is on, first resets the colour.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};

// How many times the process has been stopped and continued by a stop it
// caught; only OnStop changes it.
volatile sig_atomic_t g_stops = 0;

// Only async-signal-safe calls from here to the end of OnStop.

// Writes the reset a byte at a time, each once poll says the terminal takes
// output, and gives up when it does not within kByteWaitMs: a terminal whose
// output is paused (Ctrl+S), or that nobody reads, must not keep a signal
// from ending or stopping the process. A terminal with room takes one byte
// without blocking, where a longer write could take part and block for the
// rest. A reset cut short is ended by the next ESC the terminal gets.
void WriteReset() {
  constexpr int kByteWaitMs = 100;
  for (const char byte : sgr::kReset) {
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    int ready = -1;
    for (int tries = 0; tries < 2 && ready < 0; ++tries) {  // once more after a signal
      ready = ::poll(&out, 1, kByteWaitMs);
      if (ready < 0 && errno != EINTR) return;
    }
    if (ready <= 0 || (out.revents & POLLOUT) == 0) return;
    ssize_t written = -1;
    for (int tries = 0; tries < 2 && written < 0; ++tries) {
      written = ::write(STDOUT_FILENO, &byte, 1);
      if (written < 0 && errno != EINTR) return;
    }
    if (written != 1) return;
  }
}

extern "C" void OnEnd(int signal_number);
extern "C" void OnStop(int signal_number);

// A signal that ends the process takes its default action again as its
// handler starts (SA_RESETHAND) and is not held back while it runs
// (SA_NODEFER), so that a second one ends the process at once. A stop is
// held back meanwhile: its own reset must not fall inside this one.
void Catch(int signal_number) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  if (signal_number == SIGTSTP) {
    action.sa_handler = OnStop;
    action.sa_flags = SA_RESTART;
  } else {
    action.sa_handler = OnEnd;
    action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);  // unsigned in glibc
    sigaddset(&action.sa_mask, SIGTSTP);
  }
  ::sigaction(signal_number, &action, nullptr);
}

// Resets the colour, then lets the signal take its default action: the
// status tells the shell which signal ended the process. A write the signal
// cut inside an escape sequence does no harm, since the reset's ESC ends
// that sequence. Any other signal that ends the process, caught here, takes
// its default action from the start, so that nothing is written after the
// reset and a second signal is not kept waiting.
extern "C" void OnEnd(int signal_number) {
  const int saved_errno = errno;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int other : kEndSignals) {
    struct sigaction current {};
    if (::sigaction(other, nullptr, &current) == 0 && current.sa_handler == OnEnd) {
      ::sigaction(other, &action, nullptr);
    }
  }
  WriteReset();
  (void)::raise(signal_number);  // taken at once: neither caught nor blocked
  errno = saved_errno;
}

// Resets the colour and stops the process as the default action does; it
// returns once the process is continued, and the next stop is caught again.
// A signal that ends the process meanwhile is not held back.
extern "C" void OnStop(int signal_number) {
  const int saved_errno = errno;
  WriteReset();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
  // Blocked while its handler runs, the signal is delivered as it is unblocked.
  (void)::raise(signal_number);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  Catch(signal_number);
  g_stops = g_stops + 1;
  errno = saved_errno;
}

// The signals that end or stop a process from its terminal, or by a plain
// kill, which SignalReset catches.
constexpr int kResetSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGTSTP};

// Catches the signals while it lives; a signal the process was started with
// ignored stays ignored.
class SignalReset final : public TerminalRestorer {
 public:
  SignalReset() {
    for (size_t i = 0; i < std::size(kResetSignals); ++i) {
      ::sigaction(kResetSignals[i], nullptr, &saved_[i]);
      caught_[i] = saved_[i].sa_handler != SIG_IGN;
      if (caught_[i]) Catch(kResetSignals[i]);
    }
  }
  ~SignalReset() override {
    for (size_t i = 0; i < std::size(kResetSignals); ++i) {
      if (caught_[i]) ::sigaction(kResetSignals[i], &saved_[i], nullptr);
    }
  }
  SignalReset(const SignalReset&) = delete;
  SignalReset& operator=(const SignalReset&) = delete;

 private:
  struct sigaction saved_[std::size(kResetSignals)]{};
  bool caught_[std::size(kResetSignals)] = {};
};

// Standard output on a terminal while colour is on; OnStop counts the
// stops.
class ColourTerminalSink final : public ResumingSink {
 public:
  ~ColourTerminalSink() override { Finish(); }

 protected:
  WriteResult WriteSome(const char* data, size_t n) override { return WriteStdout(data, n); }
  unsigned long Stops() const override { return static_cast<unsigned long>(g_stops); }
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

StdoutSetup OpenStdout() {
  StdoutSetup setup;
  setup.terminal = ::isatty(STDOUT_FILENO) == 1;
  const StdoutKind kind = StdoutKindOf(setup.terminal);
  setup.write_size = kind == StdoutKind::kPipe ? PipeWriteSize() : WriteSizeFor(kind);
  setup.names = setup.terminal ? TerminalNameRule() : NameRule::kExact;
  setup.colour = ColourWanted(setup.terminal, std::getenv("NO_COLOR"),
                              std::getenv("CLICOLOR_FORCE"), std::getenv("TERM"));
  if (setup.colour && setup.terminal) {
    setup.sink = std::make_unique<ColourTerminalSink>();
    setup.restorer = std::make_unique<SignalReset>();
  } else {
    setup.sink = std::make_unique<StdoutSink>();
  }
  return setup;
}

}  // namespace pelmar::platform
