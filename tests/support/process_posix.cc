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

#include <algorithm>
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

// Stops the output of the pseudo-terminal whose master is given, as Ctrl+S
// does: a write to it blocks until output is resumed.
void PauseOutput(int master) {
  char name[128] = {};
  Check(::ptsname_r(master, name, sizeof name) == 0, "ptsname_r");
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  Check(slave >= 0, "open pty slave");
  const bool paused = ::tcflow(slave, TCOOFF) == 0;
  ::close(slave);
  Check(paused, "tcflow");
}

// Everything the child needs, made before the fork: after it, in a process
// that may have other threads, the child may only make async-signal-safe
// calls (no allocation, no environment functions, no PATH search).
struct ChildPlan {
  int out_fd = -1;  // the child's stdout, or -1 for none
  int err_fd = -1;
  int in_fd = -1;        // the child's stdin, or -1 for none
  int go_fd = -1;        // when not -1, the child waits until the other end is closed
  int go_other_fd = -1;  // that other end, which the child closes first
  bool new_session = false;
  bool new_group = false;
  std::vector<int> ignored;  // signals ignored from the start
  std::string path;          // the program, found on PATH before the fork
  std::vector<std::string> words;
  std::vector<std::string> env;
  std::vector<char*> argv, envp;
};

// Signals a test may send; the child starts with the default action for
// each, and none blocked, whatever the test program was started with.
constexpr int kDefaultSignals[] = {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGTSTP};

[[noreturn]] void ExecChild(const ChildPlan& plan) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kDefaultSignals) ::sigaction(signal_number, &action, nullptr);
  action.sa_handler = SIG_IGN;
  for (const int signal_number : plan.ignored) ::sigaction(signal_number, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (plan.new_session) ::setsid();
  if (plan.new_group) ::setpgid(0, 0);
  ::dup2(plan.err_fd, STDERR_FILENO);
  if (plan.out_fd >= 0) {
    ::dup2(plan.out_fd, STDOUT_FILENO);
  } else {
    ::close(STDOUT_FILENO);
  }
  if (plan.in_fd >= 0) {
    ::dup2(plan.in_fd, STDIN_FILENO);
  } else {
    ::close(STDIN_FILENO);
  }
  if (plan.go_fd >= 0) {
    ::close(plan.go_other_fd);
    char byte = 0;
    while (::read(plan.go_fd, &byte, 1) < 0 && errno == EINTR) {
    }
  }
  ::closefrom(3);  // in glibc, close_range or a walk of /proc/self/fd without allocation
  ::execve(plan.path.c_str(), plan.argv.data(), plan.envp.data());
  ::_exit(127);
}

// The environment of this process with changes applied, as NAME=value strings.
std::vector<std::string> ChildEnvironment(const EnvChanges& changes) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
  for (const auto& change : changes) {
    const std::string& name = change.first;
    const std::optional<std::string>& value = change.second;
    std::erase_if(env, [&name](const std::string& line) {
      return line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
             line[name.size()] == '=';
    });
    if (value) env.push_back(name + "=" + *value);
  }
  return env;
}

// The program's path as execvp would find it.
std::string FindProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string candidate = dir + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return program;
}

// The fault shim's preload: its path, or, since the loader splits
// LD_PRELOAD at blanks, its file name and its folder for the library path
// when the path holds a blank.
struct ShimPreload {
  std::string preload;
  std::string folder;  // empty when the path holds no blank
};

ShimPreload ShimToPreload() {
  const std::string shim = PELMAR_IO_SHIM;
  const size_t slash = shim.rfind('/');
  if (shim.find(' ') == std::string::npos || slash == std::string::npos) return {shim, ""};
  return {shim.substr(slash + 1), shim.substr(0, slash)};
}

// The preload's variables. Under an emulator they must reach the emulated
// program only, through QEMU_SET_ENV; an emulator line's own -E settings
// come after those, so the folder also goes into the line's library path
// (GuestLibraryPathFirst).
void AddPreload(EnvChanges& changes) {
  const ShimPreload shim = ShimToPreload();
  if (UnderEmulator()) {
    std::string guest = "LD_PRELOAD=" + shim.preload;
    if (!shim.folder.empty()) guest += ",LD_LIBRARY_PATH=" + shim.folder;
    changes.emplace_back("QEMU_SET_ENV", guest);
    return;
  }
  changes.emplace_back("LD_PRELOAD", shim.preload);
  if (!shim.folder.empty()) {
    std::string library_path = shim.folder;
    const char* current = std::getenv("LD_LIBRARY_PATH");
    if (current != nullptr && *current != '\0') library_path += std::string(":") + current;
    changes.emplace_back("LD_LIBRARY_PATH", library_path);
  }
}

// Puts the folder first in each LD_LIBRARY_PATH that the emulator's words
// set for the guest (-E NAME=VALUE,NAME=VALUE...), which would otherwise
// replace the harness's.
void GuestLibraryPathFirst(std::vector<std::string>& words, const std::string& folder) {
  const std::string name = "LD_LIBRARY_PATH=";
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i] != "-E") continue;
    std::string& settings = words[i + 1];
    for (size_t start = 0; start < settings.size();) {
      if (settings.compare(start, name.size(), name) == 0) {
        settings.insert(start + name.size(), folder + ":");
      }
      const size_t comma = settings.find(',', start);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
}

// The child's environment: the changes the test asks for, and the fault
// shim's preload.
EnvChanges ChildChanges(const ProcessOptions& options) {
  EnvChanges changes;
  if (options.io_shim) {
    AddPreload(changes);
    // A sanitizer runtime wants to be loaded first; the shim comes before it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    changes.emplace_back("ASAN_OPTIONS",
                         std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
  }
  changes.insert(changes.end(), options.env.begin(), options.env.end());
  return changes;
}

// A started child and the harness's ends of its standard streams.
struct Child {
  pid_t pid = -1;
  int out = -1;   // its stdout's other end: a pipe's, or a pseudo-terminal's master
  int err = -1;   // its stderr's
  int feed = -1;  // its stdin's, when the test gives the bytes; else -1
};

// Makes the child's streams as the options ask, forks and execs it, and
// keeps the harness's ends. The child waits, when it must, until its limits
// are set.
Child Start(const std::string& program, const std::vector<std::string>& args,
            const ProcessOptions& options) {
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  Check(::pipe2(err_pipe, O_CLOEXEC) == 0, "pipe");
  if (options.stdout_to == StdoutTo::kTerminal) {
    OpenPty(&out_pipe[0], &out_pipe[1]);
  } else {
    Check(::pipe2(out_pipe, O_CLOEXEC) == 0, "pipe");
  }
  int out_fd = out_pipe[1];
  if (options.stdout_to == StdoutTo::kFile) {
    out_fd = ::open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Check(out_fd >= 0, "open stdout file");
  }
  int in_fd = -1;
  int feed_fd = -1;
  if (options.stdin_bytes) {
    int in_pipe[2] = {-1, -1};
    Check(::pipe2(in_pipe, O_CLOEXEC) == 0, "pipe");
    in_fd = in_pipe[0];
    feed_fd = in_pipe[1];
  } else if (!options.stdin_path.empty()) {
    in_fd = ::open(options.stdin_path.c_str(), O_RDONLY | O_CLOEXEC);
    Check(in_fd >= 0, "open stdin file");
  } else if (!options.close_stdin) {
    in_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    Check(in_fd >= 0, "open /dev/null");
  }
  // The limit is set from here once the child exists, before it may go on.
  int go_pipe[2] = {-1, -1};
  if (options.address_space_limit > 0 || !options.signals.empty()) {
    Check(::pipe2(go_pipe, O_CLOEXEC) == 0, "pipe");
  }

  ChildPlan plan;
  plan.out_fd = options.stdout_to == StdoutTo::kClosed ? -1 : out_fd;
  plan.err_fd = err_pipe[1];
  plan.in_fd = in_fd;
  plan.go_fd = go_pipe[0];
  plan.go_other_fd = go_pipe[1];
  // A stop needs a process group that is not orphaned: one in a session of
  // its own would be, and the kernel drops the stop signals sent to it.
  plan.new_group = !options.signals.empty();
  plan.new_session = options.stdout_to == StdoutTo::kTerminal && !plan.new_group;
  plan.ignored = options.ignored_signals;
  plan.words = EmulatorCommand();
  if (options.io_shim && !ShimToPreload().folder.empty()) {
    GuestLibraryPathFirst(plan.words, ShimToPreload().folder);
  }
  plan.words.push_back(program);
  plan.words.insert(plan.words.end(), args.begin(), args.end());
  plan.path = FindProgram(plan.words.front());
  plan.env = ChildEnvironment(ChildChanges(options));
  for (std::string& word : plan.words) plan.argv.push_back(word.data());
  plan.argv.push_back(nullptr);
  for (std::string& line : plan.env) plan.envp.push_back(line.data());
  plan.envp.push_back(nullptr);

  Child child;
  child.pid = ::fork();
  Check(child.pid >= 0, "fork");
  if (child.pid == 0) ExecChild(plan);
  if (go_pipe[0] >= 0) {
    if (options.address_space_limit > 0) {
      const rlimit limit{options.address_space_limit, options.address_space_limit};
      ::prlimit(child.pid, RLIMIT_AS, &limit, nullptr);
    }
    // SIGQUIT's default action would leave a core file.
    const rlimit no_core{0, 0};
    if (!options.signals.empty()) ::prlimit(child.pid, RLIMIT_CORE, &no_core, nullptr);
    ::close(go_pipe[0]);
    ::close(go_pipe[1]);
  }
  ::close(out_pipe[1]);
  if (out_fd != out_pipe[1]) ::close(out_fd);
  ::close(err_pipe[1]);
  if (in_fd >= 0) ::close(in_fd);
  child.out = out_pipe[0];
  child.err = err_pipe[0];
  child.feed = feed_fd;
  return child;
}

// Feeds the bytes to the child's stdin from a thread; a write to a pipe
// the child has closed fails with EPIPE rather than ending the test.
std::thread Feed(int fd, const std::string& bytes) {
  ::signal(SIGPIPE, SIG_IGN);
  return std::thread([fd, &bytes] {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) break;
      done += static_cast<size_t>(put);
    }
    ::close(fd);
  });
}

// What Pump leaves for Reap: whether it has reaped the child already, and
// the status it got.
struct Pumped {
  bool reaped = false;
  int status = 0;
};

// Reads the child's stdout and stderr until both have closed (or the time
// is out, when it kills the child), sending the signals when they are due,
// continuing the child after each stop, and pausing the terminal or closing
// stdout where the options say. Closes the harness's ends.
Pumped Pump(const Child& child, const ProcessOptions& options, ProcessResult* result) {
  const auto started = std::chrono::steady_clock::now();
  auto last_signal = started;
  auto deadline = started + kTimeout;
  int paused_fd = -1;  // the terminal's master once its output is paused
  pollfd fds[2] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}};
  std::string* sinks[2] = {&result->raw_out, &result->err};
  int open_count = 2;
  size_t next_signal = 0;
  Pumped pumped;
  std::vector<char> buffer(65536);
  // Reads what is there to read of fds[i]; false once it has closed.
  const auto read_some = [&](int i) {
    const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
    if (got > 0) sinks[i]->append(buffer.data(), static_cast<size_t>(got));
    if (got > 0 && i == 0 && options.stdout_to == StdoutTo::kTerminal && options.pause_after >= 0 &&
        static_cast<long>(result->raw_out.size()) >= options.pause_after) {
      PauseOutput(fds[i].fd);
      deadline = std::min(deadline, std::chrono::steady_clock::now() + kPausedTimeout);
      paused_fd = fds[i].fd;
      fds[i].fd = -1;
      --open_count;
      return false;
    }
    const bool limit_reached = i == 0 && options.read_limit >= 0 &&
                               static_cast<long>(result->raw_out.size()) >= options.read_limit;
    // A pty master reports EIO once the slave side has gone.
    if (got <= 0 || limit_reached) {
      ::close(fds[i].fd);
      fds[i].fd = -1;
      --open_count;
      return false;
    }
    return true;
  };
  // While a stop is awaited, stdout is still read: the child may be writing
  // on its way to the stop.
  bool awaiting_stop = false;
  while (open_count > 0) {
    if (awaiting_stop) {
      const pid_t got = ::waitpid(child.pid, &pumped.status, WUNTRACED | WNOHANG);
      if (got == child.pid) {
        awaiting_stop = false;
        if (WIFSTOPPED(pumped.status)) {
          // Everything written before the stop is there to read.
          pollfd out = fds[0];
          while (fds[0].fd >= 0 && ::poll(&out, 1, 0) > 0 && read_some(0)) {
          }
          result->stopped_at.push_back(result->raw_out.size());
          ::kill(child.pid, SIGCONT);
          continue;  // the next signal may be due now, with nothing to read
        } else {
          pumped.reaped = true;
        }
      }
    } else if (next_signal < options.signals.size() && (fds[0].fd >= 0 || paused_fd >= 0) &&
               result->raw_out.size() >= options.signals[next_signal].after_bytes &&
               std::chrono::steady_clock::now() - started >= options.signals[next_signal].after &&
               std::chrono::steady_clock::now() - last_signal >=
                   options.signals[next_signal].after_previous) {
      const int signal_number = options.signals[next_signal++].signal;
      ::kill(child.pid, signal_number);
      last_signal = std::chrono::steady_clock::now();
      awaiting_stop = signal_number == SIGTSTP || signal_number == SIGSTOP;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result->timed_out = true;
      ::kill(child.pid, SIGKILL);
      break;
    }
    // A signal due by time, or right after another, is not kept waiting for output.
    const bool signal_pending = next_signal < options.signals.size() &&
                                (next_signal > 0 || options.signals[next_signal].after.count() > 0);
    const int wait_ms = awaiting_stop || signal_pending ? 1 : static_cast<int>(left.count());
    const int ready = ::poll(fds, 2, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      read_some(i);
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  if (paused_fd >= 0) ::close(paused_fd);
  return pumped;
}

// Waits for the child's end, unless Pump has seen it, and its feeder's, and
// fills in how it ended.
void Reap(const Child& child, Pumped pumped, std::thread* feeder, ProcessResult* result) {
  while (!pumped.reaped && ::waitpid(child.pid, &pumped.status, 0) < 0 && errno == EINTR) {
  }
  if (feeder->joinable()) feeder->join();
  if (WIFEXITED(pumped.status)) result->status = WEXITSTATUS(pumped.status);
  if (WIFSIGNALED(pumped.status)) result->signal = WTERMSIG(pumped.status);
  result->out = FromPlatformLineEnds(result->raw_out, &result->line_ends_ok);
}

}  // namespace

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
  const Child child = Start(program, args, options);
  std::thread feeder;
  if (child.feed >= 0) feeder = Feed(child.feed, *options.stdin_bytes);
  ProcessResult result;
  const Pumped pumped = Pump(child, options, &result);
  Reap(child, pumped, &feeder, &result);
  return result;
}

bool HasPseudoTerminals() { return true; }
bool HasConsoles() { return false; }
std::string AsTerminalShows(const std::string& text) { return text; }
bool HasFifosAndDevices() { return true; }
int BrokenPipeSignal() { return SIGPIPE; }
bool UnderEmulator() { return !EmulatorCommand().empty(); }
bool HasSignals() { return true; }
bool UnderWine() { return false; }
bool HasIoShim() { return std::string(PELMAR_IO_SHIM).size() > 0; }

namespace {

// The tests are built as the tool is: with a sanitizer or without.
bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

}  // namespace

// An emulator reserves the guest's whole address space, and a sanitizer
// runtime its shadow memory, so neither starts under a tight limit.
bool HasAddressSpaceLimit() { return !UnderAddressSanitizer() && !UnderEmulator(); }

// A sanitizer runtime, linked into the tool, defines operator new there,
// ahead of any preloaded library's.
bool HasAllocationFaults() { return HasIoShim() && !UnderAddressSanitizer(); }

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
  const std::string log = dir + "/" + name + ".log";
  const std::string command = "localedef -c -i " + source + " -f " + charmap + order + " " + dir +
                              "/" + name + " >" + log + " 2>&1";
  // localedef's status says no more than whether the locale folder is there.
  if (std::system(command.c_str()) == -1) {
    *why = "localedef could not be started";
    return false;
  }
  struct stat info {};
  if (::stat((dir + "/" + name + "/LC_CTYPE").c_str(), &info) != 0) {
    std::string said = ReadFileBytes(log);
    if (said.size() > 600) said = "..." + said.substr(said.size() - 600);
    *why = "localedef could not make " + name +
           " (Debian's locales package has the sources); it said: " + said;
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
    const auto opening = std::chrono::steady_clock::now() + feed.open_after;
    while (!state_->stop && std::chrono::steady_clock::now() < opening) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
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
