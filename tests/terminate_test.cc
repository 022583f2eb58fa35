// The run's handler for std::terminate, on a terminal with colour on: the
// reset reaches the terminal before the process ends, quietly.
#include <gtest/gtest.h>

#include <chrono>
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
#include <termios.h>
#include <unistd.h>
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

// The child of the death test: standard output the terminal, colour on as
// the tool turns it on there, coloured text written, then std::terminate.
void TerminateInsideColouredText(int slave, const std::string& text) {
  if (::dup2(slave, STDOUT_FILENO) < 0) std::_Exit(3);
  ::setenv("TERM", "xterm", 1);
  ::unsetenv("NO_COLOR");
  std::set_terminate(platform::EndOnTerminate);
  const platform::StdoutSetup setup = platform::OpenStdout();
  if (!setup.terminal || !setup.colour) std::_Exit(4);
  Output out(*setup.sink, setup.write_size);
  out.Write(text);
  if (!out.Flush()) std::_Exit(5);
  std::terminate();
}

#endif

TEST(EndOnTerminate, ResetsTheColourOnTheTerminalAndEndsTheRunQuietly) {
#ifdef _WIN32
  GTEST_SKIP() << "a pseudo-terminal";
#else
  const Terminal terminal;
  ASSERT_TRUE(terminal.ok) << "no pseudo-terminal";
  // The child forks from here, sharing the terminal.
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string text = "\x1b[1mWelcome\x1b[0m\n\x1b[31mred, cut short";
  EXPECT_EXIT(TerminateInsideColouredText(terminal.slave, text), ::testing::ExitedWithCode(1),
              "^$");
  const std::string shown = terminal.Read(text.size() + 4);
  EXPECT_EQ(shown, text + "\x1b[0m");
  const testing::Shown rendered = testing::Render(shown);
  ASSERT_FALSE(rendered.looks.empty());
  EXPECT_TRUE(rendered.looks.back().red());
  EXPECT_TRUE(rendered.end.plain());
#endif
}

}  // namespace
}  // namespace pelmar
