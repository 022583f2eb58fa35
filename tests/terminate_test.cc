// The resets where no signal handler runs: the run's handler for
// std::terminate, which resets the colour on a terminal with colour on and
// writes nothing anywhere else, and the reset's wait for a terminal that a
// stop interrupts; and the stops that the platform layer counts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/platform.h"
#include "support/shown_text.h"
#include "terminal/output.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <functional>

#include "platform/signals_posix.h"
#endif

namespace pelmar {
namespace {

#ifndef _WIN32

// A pseudo-terminal whose slave passes the bytes written to it on unchanged.
struct Terminal {
  Terminal() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    termios mode{};
    if (slave < 0 || ::tcgetattr(slave, &mode) != 0) return;
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ok = ::tcsetattr(slave, TCSANOW, &mode) == 0;
  }
  ~Terminal() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // What the slave was given: at least `least` bytes, or what came within a
  // few seconds, and whatever follows within a moment.
  std::string Read(size_t least) const {
    std::string bytes;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (bytes.size() < least && std::chrono::steady_clock::now() < give_up) {
      ReadSome(500, &bytes);
    }
    while (ReadSome(100, &bytes)) {
    }
    return bytes;
  }

  // Appends to bytes what the slave was given, at least `least` bytes, or
  // what came within a few seconds, and whatever follows within a moment.
  void Read(size_t least, std::string* bytes) const { *bytes += Read(least); }

  // Appends what the slave was given within wait_ms; false when nothing came.
  bool ReadSome(int wait_ms, std::string* bytes) const {
    pollfd in{master, POLLIN, 0};
    if (::poll(&in, 1, wait_ms) <= 0) return false;
    char chunk[4096];
    const ssize_t got = ::read(master, chunk, sizeof chunk);
    if (got <= 0) return false;
    bytes->append(chunk, static_cast<size_t>(got));
    return true;
  }

  int master = -1;
  int slave = -1;
  bool ok = false;
};

// Where the child of the death test writes: its standard output before the
// tool's set-up sees it, and the environment the colour is decided from.
enum class To { kTerminal, kPipe, kFile };
struct Destination {
  const char* what;
  To to;
  const char* no_color;
  const char* clicolor_force;
  bool reset;  // the terminate handler adds the reset
};

// The child of the death test: standard output as given, colour as the tool
// decides it there, coloured text written, then std::terminate.
void TerminateInsideColouredText(int stdout_fd, const Destination& to, const std::string& text) {
  if (::dup2(stdout_fd, STDOUT_FILENO) < 0) std::_Exit(3);
  ::setenv("TERM", "xterm", 1);
  for (const auto& [name, value] :
       {std::pair{"NO_COLOR", to.no_color}, std::pair{"CLICOLOR_FORCE", to.clicolor_force}}) {
    if (value == nullptr) {
      ::unsetenv(name);
    } else {
      ::setenv(name, value, 1);
    }
  }
  std::set_terminate(platform::EndOnTerminate);
  const platform::StdoutSetup setup = platform::OpenStdout();
  if (setup.terminal != (to.to == To::kTerminal) || setup.colour != (to.no_color == nullptr))
    std::_Exit(4);
  Output out(*setup.sink, setup.write_size);
  out.Write(text);
  if (!out.Flush()) std::_Exit(5);
  std::terminate();
}

// What a pipe's read end holds once its writers are gone.
std::string ReadAll(int fd) {
  std::string bytes;
  char chunk[4096];
  for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) {
    bytes.append(chunk, static_cast<size_t>(got));
  }
  return bytes;
}

#endif

// A run that std::terminate ends gets the colour's reset where colour is on a
// terminal; a pipe or a file, coloured or not, and a terminal without colour
// get nothing more than the run wrote, and the run ends quietly.
TEST(EndOnTerminate, ResetsTheColourOnATerminalAndWritesNothingElsewhere) {
#ifdef _WIN32
  GTEST_SKIP() << "a pseudo-terminal";
#else
  // The child forks from here, sharing the terminal or the pipe.
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string text = "\x1b[1mWelcome\x1b[0m\n\x1b[31mred, cut short";
  const Destination destinations[] = {
      {"a terminal with colour", To::kTerminal, nullptr, nullptr, true},
      {"a terminal with NO_COLOR", To::kTerminal, "1", nullptr, false},
      {"a pipe", To::kPipe, "1", nullptr, false},
      {"a pipe with CLICOLOR_FORCE", To::kPipe, nullptr, "1", false},
      {"a file with CLICOLOR_FORCE", To::kFile, nullptr, "1", false},
  };
  for (const Destination& to : destinations) {
    std::string shown;
    if (to.to == To::kTerminal) {
      const Terminal terminal;
      ASSERT_TRUE(terminal.ok) << "no pseudo-terminal";
      EXPECT_EXIT(TerminateInsideColouredText(terminal.slave, to, text),
                  ::testing::ExitedWithCode(1), "^$")
          << to.what;
      shown = terminal.Read(text.size() + (to.reset ? 4 : 0));
    } else if (to.to == To::kPipe) {
      int ends[2];
      ASSERT_EQ(::pipe(ends), 0);
      EXPECT_EXIT(TerminateInsideColouredText(ends[1], to, text), ::testing::ExitedWithCode(1),
                  "^$")
          << to.what;
      ::close(ends[1]);
      shown = ReadAll(ends[0]);
      ::close(ends[0]);
    } else {
      std::FILE* const file = std::tmpfile();  // removed when closed
      ASSERT_NE(file, nullptr);
      const int fd = ::fileno(file);
      EXPECT_EXIT(TerminateInsideColouredText(fd, to, text), ::testing::ExitedWithCode(1), "^$")
          << to.what;
      ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
      shown = ReadAll(fd);
      std::fclose(file);
    }
    EXPECT_EQ(shown, to.reset ? text + "\x1b[0m" : text) << to.what;
    if (to.reset) {
      const testing::Shown rendered = testing::Render(shown);
      ASSERT_FALSE(rendered.looks.empty());
      EXPECT_TRUE(rendered.looks.back().red());
      EXPECT_TRUE(rendered.end.plain());
    }
  }
#endif
}

#ifndef _WIN32

// How a child that stopped on the way ended.
struct StoppedRun {
  int status = -1;  // the exit status; -1 when a signal or the time limit ended it
  int stops = 0;
  std::string shown;  // what the terminal was given
};

// Runs body in a child process of a process group of its own, which a stop
// stops (a group is orphaned only when no member's parent is outside it in
// the session), and continues the child each time it stops, once the
// terminal has been read, which frees it to take more; reads it once more
// at the end.
StoppedRun RunStopping(const Terminal& terminal, const std::function<void()>& body) {
  StoppedRun run;
  const pid_t pid = ::fork();
  if (pid < 0) return run;
  if (pid == 0) {
    ::setpgid(0, 0);
    body();
    std::_Exit(0);
  }
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, WUNTRACED | WNOHANG);
    if (got == pid && WIFSTOPPED(status)) {
      ++run.stops;
      terminal.Read(0, &run.shown);
      ::kill(pid, SIGCONT);
    } else if (got == pid) {
      if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
      break;
    } else if (std::chrono::steady_clock::now() > give_up) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    } else {
      ::usleep(2000);
    }
  }
  terminal.Read(0, &run.shown);
  return run;
}

// Standard output the terminal, with colour on as the tool turns it on there.
platform::StdoutSetup ColourOn(int slave) {
  if (::dup2(slave, STDOUT_FILENO) < 0) std::_Exit(3);
  ::setenv("TERM", "xterm", 1);
  ::unsetenv("NO_COLOR");
  platform::StdoutSetup setup = platform::OpenStdout();
  if (!setup.terminal || !setup.colour) std::_Exit(4);
  return setup;
}

// Sends the process SIGTSTP after ms milliseconds, by the system's clock.
void StopIn(long ms) {
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGTSTP;
  timer_t timer{};
  if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) std::_Exit(6);
  itimerspec when{};
  when.it_value.tv_nsec = ms * 1000000;
  if (::timer_settime(timer, 0, &when, nullptr) != 0) std::_Exit(6);
}

#endif

// A stop that comes while the reset waits for a terminal with no room (here
// EndColourNow, as after a failed write or std::terminate) stops the
// process; once it is continued, the reset waits on, and reaches the
// terminal that has room again.
TEST(EndColourNow, WaitsOnForTheTerminalAfterAStop) {
#ifdef _WIN32
  GTEST_SKIP() << "a pseudo-terminal and signals";
#else
  const Terminal terminal;
  ASSERT_TRUE(terminal.ok) << "no pseudo-terminal";
  const StoppedRun run = RunStopping(terminal, [&] {
    const platform::StdoutSetup setup = ColourOn(terminal.slave);
    Output out(*setup.sink, setup.write_size);
    out.Write("\x1b[31mred");
    if (!out.Flush()) std::_Exit(5);
    // The terminal full: nobody reads it until the stop. What it takes
    // on from its own buffers after a write is refused is filled too.
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    pollfd room{STDOUT_FILENO, POLLOUT, 0};
    do {
      while (::write(STDOUT_FILENO, "xxxxxxxx", 8) > 0) {
      }
    } while (::poll(&room, 1, 50) != 0);
    ::fcntl(STDOUT_FILENO, F_SETFL, flags);
    StopIn(30);  // within the first byte's wait of 100 ms
    platform::EndColourNow();
    std::_Exit(platform::StopCount() == 1 ? 0 : 7);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.stops, 1);
  ASSERT_TRUE(run.shown.starts_with("\x1b[31mred"));
  EXPECT_TRUE(run.shown.ends_with("x\x1b[0m")) << "the colour was left on";
#endif
}

// The platform layer counts each stop once the process is continued, which
// the terminal's sink reads to begin again with the look in effect.
TEST(StopCount, GrowsByOneWithEachStopAndContinue) {
#ifdef _WIN32
  GTEST_SKIP() << "signals";
#else
  const Terminal terminal;
  ASSERT_TRUE(terminal.ok) << "no pseudo-terminal";
  const StoppedRun run = RunStopping(terminal, [&] {
    const platform::StdoutSetup setup = ColourOn(terminal.slave);
    for (unsigned long k = 1; k <= 3; ++k) {
      if (::raise(SIGTSTP) != 0) std::_Exit(8);
      if (platform::StopCount() != k) std::_Exit(static_cast<int>(10 + k));
    }
  });
  EXPECT_EQ(run.status, 0) << "10 + the stop whose count was wrong";
  EXPECT_EQ(run.stops, 3);
  EXPECT_EQ(run.shown, "\x1b[0m\x1b[0m\x1b[0m") << "each stop resets the colour";
#endif
}

}  // namespace
}  // namespace pelmar
