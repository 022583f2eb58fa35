/*
 * Runs the tool under test as a child process, collects its output and how it ended, and keeps
 * fixture files in a temporary directory removed along with its object. RunPelmar prepares the
 * channels and the argument list, forks, redirects the child and executes the binary, then polls
 * stdout and stderr together until both are finished or the deadline passes, and reaps the child
 * last. Setup failures in the parent throw through Check, while the child exits with 127.
 */
#include "support/process.h"

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#ifndef PELMAR_BINARY
#error "PELMAR_BINARY must name the built binary"
#endif

namespace pelmar::testing {
namespace {

constexpr auto kTimeout = std::chrono::seconds(60);

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + " failed");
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
  // With OPOST on, a "\n" could arrive at the master as "\r\n" and break exact comparisons.
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  Check(::tcsetattr(*slave, TCSANOW, &mode) == 0, "tcsetattr");
}

}  // namespace

ProcessResult RunPelmar(const std::vector<std::string>& args, const ProcessOptions& options) {
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  Check(::pipe(err_pipe) == 0, "pipe");
  if (options.stdout_pty) {
    OpenPty(&out_pipe[0], &out_pipe[1]);
  } else {
    Check(::pipe(out_pipe) == 0, "pipe");
  }

  std::vector<char*> argv;
  std::string binary = PELMAR_BINARY;
  argv.push_back(binary.data());
  // execv wants mutable strings; argv points into these copies, so the vector must not change
  // after the loop.
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(err_pipe[1], STDERR_FILENO);
    // close_stdout wins over stdout_path, and both over stdout_pty; in the first two cases
    // result.out stays empty.
    if (options.close_stdout) {
      ::close(STDOUT_FILENO);
    } else if (!options.stdout_path.empty()) {
      const int fd = ::open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0) ::_exit(127);
      ::dup2(fd, STDOUT_FILENO);
    } else {
      if (options.stdout_pty) ::setsid();
      ::dup2(out_pipe[1], STDOUT_FILENO);
    }
    const int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, STDIN_FILENO);
    ::closefrom(3);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  // The parent's write ends had to be closed first, or the reads below would never see the end of
  // the output.
  ProcessResult result;
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  char buffer[65536];
  while (open_count > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The cast truncates, so 0.4 ms left counts as 0 and ends the run.
    if (left.count() <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) sinks[i]->append(buffer, static_cast<size_t>(got));
      // The limit is tested after appending: with a limit of 1, a first read of 4096 bytes keeps
      // all 4096.
      const bool limit_reached = i == 0 && options.read_limit >= 0 &&
                                 static_cast<long>(result.out.size()) >= options.read_limit;
      // A pty master reports EIO once the slave side has gone.
      if (got <= 0 || limit_reached) {
        ::close(fds[i].fd);
        // poll ignores a negative descriptor and zeroes its revents, so the other stream carries
        // on alone.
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
  return result;
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/pelmar-test-XXXXXX";
  // mkdtemp fills in the X's in place, so pattern then holds the real path.
  Check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  path_ = pattern;
}

// FTW_DEPTH visits contents before their directory, which must be empty to be removed; FTW_PHYS
// removes symbolic links instead of following them.
TempDir::~TempDir() {
  ::nftw(
      path_.c_str(),
      [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string file = path_ + "/" + name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(out.good(), "write fixture");
  return file;
}

}  // namespace pelmar::testing
