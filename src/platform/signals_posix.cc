// The signals that end or stop the process while colour is on a terminal:
// each first resets the colour.
#include "platform/signals_posix.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <iterator>

#include "text/text_style.h"

namespace pelmar::platform {
namespace {

// The signals that end a process from its terminal, or by a plain kill;
// each of them, while colour is on, first resets the colour.
constexpr std::array kEndSignals = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};

// The signals that SignalReset catches: those, and the stop from the
// terminal.
constexpr auto kResetSignals = [] {
  std::array<int, kEndSignals.size() + 1> signals{};
  std::copy(kEndSignals.begin(), kEndSignals.end(), signals.begin());
  signals.back() = SIGTSTP;
  return signals;
}();

// How many times the process has been stopped and continued by a stop it
// caught; only OnStop changes it.
volatile sig_atomic_t g_stops = 0;

// Set while colour is on the terminal, that is while a SignalReset lives;
// g_colour_ended once EndColourNow has reset it.
volatile sig_atomic_t g_colour_on = 0;
volatile sig_atomic_t g_colour_ended = 0;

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

// Catches the signals while it lives; a signal the process was started with
// ignored stays ignored.
class SignalReset final : public TerminalRestorer {
 public:
  SignalReset() {
    g_colour_on = 1;
    for (size_t i = 0; i < std::size(kResetSignals); ++i) {
      ::sigaction(kResetSignals[i], nullptr, &saved_[i]);
      caught_[i] = saved_[i].sa_handler != SIG_IGN;
      if (caught_[i]) Catch(kResetSignals[i]);
    }
  }
  ~SignalReset() override {
    if (std::uncaught_exceptions() > 0) EndColourNow();  // the run is cut short
    g_colour_on = 0;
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

}  // namespace

std::unique_ptr<TerminalRestorer> CatchResetSignals() { return std::make_unique<SignalReset>(); }

void EndColourNow() {
  if (g_colour_on == 0 || g_colour_ended != 0) return;
  g_colour_ended = 1;
  WriteReset();
}

bool ColourEnded() { return g_colour_ended != 0; }

unsigned long StopCount() { return static_cast<unsigned long>(g_stops); }

}  // namespace pelmar::platform
