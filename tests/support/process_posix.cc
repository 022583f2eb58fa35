// Test processes on POSIX: fork and exec, pipes or a pseudo-terminal, FIFOs.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "support/process.h"

#ifndef PELMAR_EMULATOR
#define PELMAR_EMULATOR ""
#endif
#ifndef PELMAR_IO_SHIM
#define PELMAR_IO_SHIM ""
#endif

namespace pelmar::testing {
namespace {

constexpr auto kTimeout = std::chrono::seconds(60);

// Throws, naming the call and the error it left in errno, when ok is false.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + " failed: " + std::strerror(errno));
}

void ApplyEnv(const EnvChanges& changes) {
  for (const auto& [name, value] : changes) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

// The emulator's command and its options, '|'-separated at build time.
std::vector<std::string> EmulatorCommand() {
  std::vector<std::string> words;
  std::string word;
  for (const char c : std::string(PELMAR_EMULATOR)) {
    if (c != '|') {
      word += c;
      continue;
    }
    if (!word.empty()) words.push_back(word);
    word.clear();
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Opens a pseudo-terminal pair with output processing off, so that the bytes
// written to the slave reach the master unchanged.
void OpenPty(int* master, int* slave) {
  *master = ::posix_openpt(O_RDWR | O_NOCTTY);
  Check(*master >= 0 && ::grantpt(*master) == 0 && ::unlockpt(*master) == 0, "posix_openpt");
  *slave = ::open(::ptsname(*master), O_RDWR | O_NOCTTY);
  Check(*slave >= 0, "open pty slave");
  termios mode{};
  Check(::tcgetattr(*slave, &mode) == 0, "tcgetattr");
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  Check(::tcsetattr(*slave, TCSANOW, &mode) == 0, "tcsetattr");
}

// In the child: sets up its standard streams and environment, then runs argv.
[[noreturn]] void StartChild(const ProcessOptions& options, int out_fd, int err_fd, int in_fd,
                             std::vector<char*>& argv) {
  ::signal(SIGPIPE, SIG_DFL);
  ::dup2(err_fd, STDERR_FILENO);
  switch (options.stdout_to) {
    case StdoutTo::kClosed:
      ::close(STDOUT_FILENO);
      break;
    case StdoutTo::kFile: {
      const int fd = ::open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0) ::_exit(127);
      ::dup2(fd, STDOUT_FILENO);
      break;
    }
    case StdoutTo::kTerminal:
      ::setsid();
      ::dup2(out_fd, STDOUT_FILENO);
      break;
    case StdoutTo::kPipe:
      ::dup2(out_fd, STDOUT_FILENO);
      break;
  }
  if (options.close_stdin) {
    ::close(STDIN_FILENO);
  } else {
    ::dup2(in_fd, STDIN_FILENO);
  }
  if (options.io_shim) {
    // Under an emulator the variable must reach the emulated program only.
    if (UnderEmulator()) {
      ::setenv("QEMU_SET_ENV", "LD_PRELOAD=" PELMAR_IO_SHIM, 1);
    } else {
      ::setenv("LD_PRELOAD", PELMAR_IO_SHIM, 1);
    }
    // A sanitizer runtime wants to be loaded first; the shim comes before it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string more = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", more.c_str(), 1);
  }
  if (options.address_space_limit > 0) {
    const rlimit limit{options.address_space_limit, options.address_space_limit};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  ApplyEnv(options.env);
  ::closefrom(3);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

}  // namespace

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  Check(::pipe(err_pipe) == 0, "pipe");
  if (options.stdout_to == StdoutTo::kTerminal) {
    OpenPty(&out_pipe[0], &out_pipe[1]);
  } else {
    Check(::pipe(out_pipe) == 0, "pipe");
  }
  const int in_fd = ::open("/dev/null", O_RDONLY);
  Check(in_fd >= 0, "open /dev/null");

  std::vector<std::string> words = EmulatorCommand();
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  Check(pid >= 0, "fork");
  if (pid == 0) StartChild(options, out_pipe[1], err_pipe[1], in_fd, argv);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ::close(in_fd);

  ProcessResult result;
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.raw_out, &result.err};
  int open_count = 2;
  std::vector<char> buffer(65536);
  while (open_count > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (got > 0) sinks[i]->append(buffer.data(), static_cast<size_t>(got));
      const bool limit_reached = i == 0 && options.read_limit >= 0 &&
                                 static_cast<long>(result.raw_out.size()) >= options.read_limit;
      // A pty master reports EIO once the slave side has gone.
      if (got <= 0 || limit_reached) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = FromPlatformLineEnds(result.raw_out, &result.line_ends_ok);
  return result;
}

bool HasPseudoTerminals() { return true; }
bool HasFifosAndDevices() { return true; }
int BrokenPipeSignal() { return SIGPIPE; }
bool UnderEmulator() { return !EmulatorCommand().empty(); }
bool HasIoShim() { return std::string(PELMAR_IO_SHIM).size() > 0; }

// An emulator reserves the guest's whole address space, and a sanitizer
// runtime its shadow memory, so neither starts under a tight limit.
bool HasAddressSpaceLimit() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return false;
#endif
#endif
  return !UnderEmulator();
}
const char* PlatformLineEnd() { return "\n"; }

std::string CodesetUnder(const EnvChanges& env) {
  EnvChanges saved;
  for (const auto& [name, value] : env) {
    const char* old = std::getenv(name.c_str());
    saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
  }
  ApplyEnv(env);
  const char* loaded = std::setlocale(LC_CTYPE, "");
  const std::string codeset = loaded != nullptr ? ::nl_langinfo(CODESET) : "";
  std::setlocale(LC_CTYPE, "C");
  ApplyEnv(saved);
  return codeset;
}

bool MakeLocale(const std::string& dir, const std::string& name, const std::string& source,
                const std::string& charmap, std::string* why) {
  if (std::system("localedef --help >/dev/null 2>&1") != 0) {
    *why = "localedef is not installed";
    return false;
  }
  const std::string order =
      std::endian::native == std::endian::big ? " --big-endian" : " --little-endian";
  const std::string command = "localedef -c -i " + source + " -f " + charmap + order + " " + dir +
                              "/" + name + " >/dev/null 2>&1";
  // localedef's status says no more than whether the locale folder is there.
  if (std::system(command.c_str()) == -1) {
    *why = "localedef could not be started";
    return false;
  }
  struct stat info {};
  if (::stat((dir + "/" + name + "/LC_CTYPE").c_str(), &info) != 0) {
    *why = "localedef could not make " + name + " (Debian's locales package has the sources)";
    return false;
  }
  return true;
}

struct PipeInput::State {
  std::atomic<bool> stop{false};
  std::thread writer;
};

PipeInput::PipeInput(const TempDir& dir, std::string bytes, FeedOptions feed)
    : path_(dir.path() + "/input.fifo"), state_(std::make_unique<State>()) {
  ::unlink(path_.c_str());
  Check(::mkfifo(path_.c_str(), 0600) == 0, "mkfifo");
  ::signal(SIGPIPE, SIG_IGN);
  state_->writer = std::thread([this, bytes = std::move(bytes), feed] {
    // Opening for writing without blocking fails until a reader has the FIFO
    // open, so the thread can notice that it is no longer wanted.
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    int fd = -1;
    while (!state_->stop && std::chrono::steady_clock::now() < deadline) {
      fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0 || errno != ENXIO) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size_t done = 0;
    while (done < bytes.size() && !state_->stop) {
      const size_t n = std::min(feed.chunk, bytes.size() - done);
      const ssize_t put = ::write(fd, bytes.data() + done, n);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) break;  // the reader has gone
      done += static_cast<size_t>(put);
      if (feed.pause.count() > 0) std::this_thread::sleep_for(feed.pause);
    }
    ::close(fd);
  });
}

PipeInput::~PipeInput() {
  state_->stop = true;
  state_->writer.join();
  ::unlink(path_.c_str());
}

}  // namespace pelmar::testing
