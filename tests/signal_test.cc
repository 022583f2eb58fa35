// A coloured run on a terminal that a signal ends or stops leaves the
// terminal's colour reset, and the signal's default action still happens.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "container/writer.h"
#include "support/process.h"
#include "support/shown_text.h"
#include "support/skipped_cases.h"
#include "support/test_data.h"

namespace pelmar::testing {
namespace {

constexpr char kReset[] = "\x1b[0m";

// The signals of a POSIX system.
#ifdef SIGTSTP

// Where a signal lands: at the first bytes, inside the first write, and well
// into the dump, at odd places of a row.
const size_t kPoints[] = {1, 5000, 100003, 400009};

// A point well into the dump.
constexpr size_t kAt = 100003;

// A container whose dump changes colour at nearly every byte, and the
// uninterrupted coloured run on a terminal, made once.
class Signals : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // Every byte value in turn: a colour change at nearly every byte.
    std::string data;
    while (data.size() < 256 * 1024) data += EveryByteValue();
    file_ = dir_->Write("c.ctr", BuildContainer({{"name", data}}));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (!HasSignals() || !HasPseudoTerminals()) GTEST_SKIP() << "signals on a pseudo-terminal";
    if (full_.empty()) full_ = Run({}).raw_out;
    ASSERT_GT(full_.size(), kPoints[std::size(kPoints) - 1] * 2);
  }

  static ProcessOptions OnTerminal(const std::vector<SignalAt>& signals, bool colour = true) {
    ProcessOptions options;
    options.stdout_to = StdoutTo::kTerminal;
    options.env = {{"TERM", "xterm"}, {"LC_ALL", "C"}};
    if (!colour) options.env.push_back({"NO_COLOR", "1"});
    options.signals = signals;
    return options;
  }
  static ProcessResult Run(const std::vector<SignalAt>& signals, bool colour = true) {
    return RunPelmar({file_}, OnTerminal(signals, colour));
  }

  static TempDir* dir_;
  static std::string file_;
  static std::string full_;  // the uninterrupted coloured run
};

TempDir* Signals::dir_ = nullptr;
std::string Signals::file_;
std::string Signals::full_;

// What out shows is what the whole run shows up to where out ends, and the
// look at its end is the default one.
void ExpectCutAndReset(const std::string& out, const std::string& full, const std::string& what) {
  const Shown shown = Render(out);
  const Shown whole = Render(full);
  ASSERT_LT(shown.text.size(), whole.text.size()) << what << ": the run was not cut";
  EXPECT_TRUE(shown == whole.Prefix(shown.text.size())) << what << ": not the run's first bytes";
  EXPECT_TRUE(shown.end.plain()) << what << ": the colour was not reset";
  EXPECT_TRUE(out.ends_with(kReset)) << what << ": the reset is not the last thing written";
}

// One case a signal that ends the process.
class EndSignals : public Signals, public ::testing::WithParamInterface<int> {};

TEST_P(EndSignals, ThatEndTheRunResetTheColourAndEndItAsTheSignalDoes) {
  const int signal_number = GetParam();
  for (const size_t at : kPoints) {
    const std::string what =
        "signal " + std::to_string(signal_number) + " after " + std::to_string(at) + " bytes";
    const ProcessResult result = Run({{at, signal_number}});
    EXPECT_FALSE(result.timed_out) << what;
    EXPECT_EQ(result.signal, signal_number) << what;
    EXPECT_EQ(result.status, -1) << what;
    // qemu-user names a signal whose default action dumps core.
    EXPECT_TRUE(result.err.empty() ||
                (UnderEmulator() && result.err.starts_with("qemu: uncaught target signal")))
        << what << ": " << result.err;
    ExpectCutAndReset(result.raw_out, full_, what);
  }
}

// A signal the process was started with ignored (nohup, a background job of
// a script) stays ignored: the run goes on to its end.
TEST_P(EndSignals, IgnoredFromTheStartStayIgnored) {
  const int signal_number = GetParam();
  ProcessOptions options = OnTerminal({{kAt, signal_number}});
  options.ignored_signals = {signal_number};
  const ProcessResult result = RunPelmar({file_}, options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(Render(result.raw_out) == Render(full_));
}

std::string SignalName(const ::testing::TestParamInfo<int>& info) {
  switch (info.param) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGQUIT:
      return "SIGQUIT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return std::to_string(info.param);
  }
}

INSTANTIATE_TEST_SUITE_P(Each, EndSignals, ::testing::Values(SIGINT, SIGTERM, SIGQUIT, SIGHUP),
                         SignalName);

// A terminal that takes no output (paused with Ctrl+S, or a session that
// nobody reads) holds the reset back, but not the signal: the run ends as
// the signal ends it, well within the harness's time. A stop stops it too,
// and a signal that ends it after the run is continued still does. While
// the reset waits, a stop is held back, and a signal the process was
// started with ignored stays ignored.
struct PausedCase {
  const char* name;
  std::vector<int> sent;
  std::vector<int> ignored;
  int ends_with;
  size_t stops;
};

void PrintTo(const PausedCase& c, std::ostream* out) { *out << c.name; }

class PausedTerminal : public Signals, public ::testing::WithParamInterface<PausedCase> {};

TEST_P(PausedTerminal, DoesNotKeepTheSignalFromEndingTheRun) {
  const PausedCase& c = GetParam();
  std::vector<SignalAt> signals;
  // A second signal comes while the first one's reset waits for the paused
  // terminal (100 ms), not with it: sent together, the two may be taken in
  // either order.
  for (const int signal_number : c.sent) {
    signals.push_back(
        {kAt, signal_number, {}, std::chrono::milliseconds(signals.empty() ? 0 : 40)});
  }
  ProcessOptions options = OnTerminal(signals);
  options.pause_after = static_cast<long>(kAt);
  options.ignored_signals = c.ignored;
  const ProcessResult result = RunPelmar({file_}, options);
  EXPECT_FALSE(result.timed_out) << "the signal did not end the run";
  EXPECT_EQ(result.signal, c.ends_with);
  // qemu-user stops the process for a SIGTSTP that the running handler holds
  // back (riscv64 does every time), so there such a case shows only that
  // the run still ends as the first signal ends it.
  const bool stop_held_back = c.sent.size() > 1 && c.sent.back() == SIGTSTP;
  if (stop_held_back && UnderEmulator()) {
    std::cout << "under an emulator the stops are not checked: the run stopped "
              << result.stopped_at.size() << " times, where " << c.stops
              << " were expected; its stderr: \"" << result.err << "\"\n";
  } else {
    EXPECT_EQ(result.stopped_at.size(), c.stops);
  }
  ASSERT_GE(result.raw_out.size(), kAt);
  EXPECT_EQ(result.raw_out, full_.substr(0, result.raw_out.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Each, PausedTerminal,
    ::testing::Values(
        PausedCase{"SIGTERM", {SIGTERM}, {}, SIGTERM, 0},
        PausedCase{"SIGINT", {SIGINT}, {}, SIGINT, 0},
        PausedCase{"SIGHUP", {SIGHUP}, {}, SIGHUP, 0},
        PausedCase{"SIGTSTP_then_SIGTERM", {SIGTSTP, SIGTERM}, {}, SIGTERM, 1},
        PausedCase{"SIGTERM_then_SIGTSTP", {SIGTERM, SIGTSTP}, {}, SIGTERM, 0},
        PausedCase{"SIGTERM_then_an_ignored_SIGHUP", {SIGTERM, SIGHUP}, {SIGHUP}, SIGTERM, 0},
        PausedCase{"SIGINT_then_an_ignored_SIGQUIT", {SIGINT, SIGQUIT}, {SIGQUIT}, SIGINT, 0}),
    [](const ::testing::TestParamInfo<PausedCase>& param) {
      return std::string(param.param.name);
    });

TEST_F(Signals, WithoutColourNothingIsAdded) {
  const std::string plain = Run({}, false).raw_out;
  const ProcessResult result = Run({{kAt, SIGINT}}, false);
  EXPECT_EQ(result.signal, SIGINT);
  EXPECT_LT(result.raw_out.size(), plain.size());
  EXPECT_EQ(result.raw_out, plain.substr(0, result.raw_out.size()));
}

// Each stop resets the colour; when continued, the run sets the colour in
// effect again and goes on where it was, so that the terminal shows what the
// uninterrupted run shows. The next stop is caught again, and so is a
// signal that ends the run after that. A second stop sent as soon as the
// run is continued may come before the stop is caught again, and then
// stops the run as the default action does: nothing has been written since
// the first one's reset.
TEST_F(Signals, AStopResetsTheColourEveryTimeAndTheRunGoesOn) {
  const Shown whole = Render(full_);
  const struct {
    const char* what;
    size_t stops_at_each_point;
    bool then_interrupted;
  } variants[] = {
      {"stops", 1, false},
      {"stops, then SIGINT", 1, true},
      {"two stops at each point, the second as soon as the run goes on", 2, false},
  };
  for (const auto& variant : variants) {
    const bool then_interrupted = variant.then_interrupted;
    std::vector<SignalAt> signals;
    for (const size_t at : kPoints) {
      for (size_t k = 0; k < variant.stops_at_each_point; ++k) signals.push_back({at, SIGTSTP});
    }
    if (then_interrupted) signals.push_back({full_.size() / 4 * 3, SIGINT});
    const ProcessResult result = Run(signals);
    const std::string what = variant.what;
    EXPECT_FALSE(result.timed_out) << what;
    ASSERT_EQ(result.stopped_at.size(), std::size(kPoints) * variant.stops_at_each_point) << what;
    for (size_t k = 0; k < result.stopped_at.size(); ++k) {
      const std::string before = result.raw_out.substr(0, result.stopped_at[k]);
      EXPECT_TRUE(Render(before).end.plain()) << what << ", stop " << k;
      EXPECT_TRUE(before.ends_with(kReset))
          << what << ", stop " << k << ": the reset is not the last thing written";
    }
    const Shown shown = Render(result.raw_out);
    if (then_interrupted) {
      EXPECT_EQ(result.signal, SIGINT) << what;
      EXPECT_TRUE(shown.end.plain()) << what;
      ASSERT_LT(shown.text.size(), whole.text.size()) << what;
    } else {
      EXPECT_EQ(result.status, 0) << what;
      EXPECT_EQ(shown.text.size(), whole.text.size()) << what;
    }
    const Shown expected = whole.Prefix(shown.text.size());
    size_t differs = 0;
    while (differs < shown.text.size() && shown.text[differs] == expected.text[differs] &&
           shown.looks[differs] == expected.looks[differs]) {
      ++differs;
    }
    EXPECT_EQ(differs, shown.text.size()) << what << ": the terminal shows otherwise from there";
  }
}

// A container on a FIFO whose writer comes late: the tool waits in its
// open, a stop and a continue there change nothing, and the report follows.
TEST_F(Signals, AStopWhileTheToolWaitsForAFifosWriterChangesNothing) {
  if (!HasFifosAndDevices()) GTEST_SKIP() << "FIFOs";
  TempDir dir;
  const std::string bytes = BuildContainer({{"name", "data"}});
  FeedOptions feed;
  feed.open_after = std::chrono::milliseconds(1500);
  PipeInput fifo(dir, bytes, feed);
  ProcessOptions options = OnTerminal({{0, SIGTSTP, std::chrono::milliseconds(700)}});
  const ProcessResult result = RunPelmar({fifo.path()}, options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.status, 0) << result.raw_out;
  EXPECT_EQ(result.stopped_at.size(), 1u);
  EXPECT_EQ(Render(result.raw_out).text.find("Can't open file"), std::string::npos);
  EXPECT_NE(Render(result.raw_out).text.find("NAME: name"), std::string::npos) << result.raw_out;
}

#endif  // SIGTSTP

// Ctrl+C or Ctrl+Break on a Windows console, at a point of the run: the
// process ends as the default handler ends it, with the colour reset and the
// console's mode as it was.
struct ConsoleCase {
  const char* name;
  bool ctrl_break;
  unsigned after_ms;   // from the start,
  size_t after_bytes;  // or once the console has shown this many bytes
};

void PrintTo(const ConsoleCase& c, std::ostream* out) { *out << c.name; }

class ConsoleEvents : public ::testing::TestWithParam<ConsoleCase> {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    std::string data;
    while (data.size() < 1024 * 1024) data += EveryByteValue();
    file_ = dir_->Write("c.ctr", BuildContainer({{"name", data}}));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static TempDir* dir_;
  static std::string file_;
};

TempDir* ConsoleEvents::dir_ = nullptr;
std::string ConsoleEvents::file_;

TEST_P(ConsoleEvents, EndAColouredRunWithTheColourResetAndTheModeRestored) {
  if (!HasConsoles()) GTEST_SKIP() << "a Windows console";
  constexpr int kControlCExit = static_cast<int>(0xC000013Au);  // STATUS_CONTROL_C_EXIT
  const ConsoleCase& c = GetParam();
  ProcessOptions options;
  options.stdout_to = StdoutTo::kTerminal;
  options.env = {{"TERM", "xterm"}};
  options.console_event = ConsoleEvent{c.ctrl_break, c.after_ms, c.after_bytes};
  // A run that wine left unstarted at the event is made again by the
  // harness, which fails the test on any other time-out.
  const ProcessResult result = RunPelmar({file_}, options);
  if (!result.console_event_error.empty()) {
    const std::string why = "the console launcher says " + result.console_event_error;
    // wine cannot generate Ctrl+Break in a pseudo console at all.
    if (UnderWine() && c.ctrl_break) GTEST_SKIP() << why;
    SKIP_CASE(why);
  }
  EXPECT_FALSE(result.timed_out);
  // The default handler ends the process: wine 8's with status 0. An event
  // in the first milliseconds may come before the tool runs at all.
  EXPECT_EQ(result.status, UnderWine() ? 0 : kControlCExit);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.console_after, result.console_before) << "the console's mode changed";
  if (c.after_bytes > 0) {
    EXPECT_EQ(result.out.find("\n\n"), std::string::npos) << "the run was not cut";
    // The console draws by its cells: a reset shows in the attributes of
    // what comes after it, the launcher's end mark.
    // A control event waits about 200 ms for a console write that has
    // begun, and then skips the reset: only a run that took that long to
    // end after the event may show the colour on.
    const bool reset = result.console_end_look == kReset || result.console_end_look == "\x1b[m";
    EXPECT_TRUE(reset || result.console_event_to_end_ms >= 200)
        << result.console_end_look << ", ended " << result.console_event_to_end_ms
        << " ms after the event";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Each, ConsoleEvents,
    ::testing::Values(ConsoleCase{"CtrlC_at_once", false, 0, 0},
                      ConsoleCase{"CtrlC_after_2ms", false, 2, 0},
                      ConsoleCase{"CtrlC_after_5ms", false, 5, 0},
                      ConsoleCase{"CtrlC_after_10ms", false, 10, 0},
                      ConsoleCase{"CtrlC_after_30ms", false, 30, 0},
                      ConsoleCase{"CtrlC_after_100ms", false, 100, 0},
                      ConsoleCase{"CtrlC_after_400ms", false, 400, 0},
                      ConsoleCase{"CtrlC_after_20000_bytes", false, 0, 20000},
                      ConsoleCase{"CtrlC_after_200000_bytes", false, 0, 200000},
                      ConsoleCase{"CtrlBreak_after_20000_bytes", true, 0, 20000},
                      ConsoleCase{"CtrlBreak_after_200000_bytes", true, 0, 200000}),
    [](const ::testing::TestParamInfo<ConsoleCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace pelmar::testing
