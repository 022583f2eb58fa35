// A coloured run on a terminal that a signal ends or stops leaves the
// terminal's colour reset, and the signal's default action still happens.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/container_writer.h"
#include "support/process.h"
#include "support/shown_text.h"
#include "support/test_data.h"

namespace pelmar::testing {
namespace {

constexpr char kReset[] = "\x1b[0m";

// The signals of a POSIX system.
#ifdef SIGTSTP

// Where a signal lands: at the first bytes, inside the first write, and well
// into the dump, at odd places of a row.
const size_t kPoints[] = {1, 5000, 100003, 400009};

class Signals : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HasSignals() || !HasPseudoTerminals()) GTEST_SKIP() << "signals on a pseudo-terminal";
    // Every byte value in turn: a colour change at nearly every byte.
    std::string data;
    while (data.size() < 256 * 1024) data += EveryByteValue();
    file_ = dir_.Write("c.ctr", BuildContainer({{"name", data}}));
    full_ = Run({}).raw_out;
    ASSERT_GT(full_.size(), kPoints[std::size(kPoints) - 1] * 2);
  }

  ProcessResult Run(const std::vector<SignalAt>& signals, bool colour = true) const {
    ProcessOptions options;
    options.stdout_to = StdoutTo::kTerminal;
    options.env = {{"TERM", "xterm"}, {"LC_ALL", "C"}};
    if (!colour) options.env.push_back({"NO_COLOR", "1"});
    options.signals = signals;
    return RunPelmar({file_}, options);
  }

  TempDir dir_;
  std::string file_;
  std::string full_;  // the uninterrupted coloured run
};

// out is a prefix of the whole run, then the reset.
void ExpectCutAndReset(const std::string& out, const std::string& full, const std::string& what) {
  ASSERT_GE(out.size(), std::string(kReset).size()) << what;
  const size_t cut = out.size() - std::string(kReset).size();
  EXPECT_LT(cut, full.size()) << what;
  EXPECT_EQ(out.compare(cut, std::string::npos, kReset), 0) << what;
  EXPECT_EQ(out.compare(0, cut, full, 0, cut), 0) << what << ": not the run's first bytes";
  const std::vector<std::string> sequences = SgrSequences(out);
  ASSERT_FALSE(sequences.empty()) << what;
  EXPECT_EQ(sequences.back(), kReset) << what;
}

TEST_F(Signals, ThatEndTheRunResetTheColourAndEndItAsTheSignalDoes) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGQUIT, SIGHUP}) {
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
}

// A terminal that takes no output (paused with Ctrl+S, or a session that
// nobody reads) holds the reset back, but not the signal: the run ends as
// the signal ends it, well within the harness's time. A stop stops it too,
// and a signal that ends it after the run is continued still does.
TEST_F(Signals, EndTheRunWhenTheTerminalTakesNoOutput) {
  constexpr size_t kAt = 100003;
  const std::vector<std::vector<int>> cases = {{SIGTERM}, {SIGINT}, {SIGHUP}, {SIGTSTP, SIGTERM}};
  for (const std::vector<int>& sent : cases) {
    std::vector<SignalAt> signals;
    std::string what = "paused, then signal";
    for (const int signal_number : sent) {
      signals.push_back({kAt, signal_number});
      what += " " + std::to_string(signal_number);
    }
    ProcessOptions options;
    options.stdout_to = StdoutTo::kTerminal;
    options.env = {{"TERM", "xterm"}, {"LC_ALL", "C"}};
    options.pause_after = static_cast<long>(kAt);
    options.signals = signals;
    const ProcessResult result = RunPelmar({file_}, options);
    EXPECT_FALSE(result.timed_out) << what << ": the signal did not end the run";
    EXPECT_EQ(result.signal, sent.back()) << what;
    EXPECT_EQ(result.stopped_at.size(), sent.size() - 1) << what;
    ASSERT_GE(result.raw_out.size(), kAt) << what;
    EXPECT_EQ(result.raw_out, full_.substr(0, result.raw_out.size())) << what;
  }
}

TEST_F(Signals, WithoutColourNothingIsAdded) {
  const std::string plain = Run({}, false).raw_out;
  const ProcessResult result = Run({{100003, SIGINT}}, false);
  EXPECT_EQ(result.signal, SIGINT);
  EXPECT_LT(result.raw_out.size(), plain.size());
  EXPECT_EQ(result.raw_out, plain.substr(0, result.raw_out.size()));
}

// Each stop resets the colour; when continued, the run sets the colour in
// effect again and goes on where it was, so that the terminal shows what the
// uninterrupted run shows. The next stop is caught again, and so is a
// signal that ends the run after that.
TEST_F(Signals, AStopResetsTheColourEveryTimeAndTheRunGoesOn) {
  const Shown whole = Render(full_);
  for (const bool then_interrupted : {false, true}) {
    std::vector<SignalAt> signals;
    for (const size_t at : kPoints) signals.push_back({at, SIGTSTP});
    if (then_interrupted) signals.push_back({full_.size() / 4 * 3, SIGINT});
    const ProcessResult result = Run(signals);
    const std::string what = then_interrupted ? "stops, then SIGINT" : "stops";
    EXPECT_FALSE(result.timed_out) << what;
    ASSERT_EQ(result.stopped_at.size(), std::size(kPoints)) << what;
    for (size_t k = 0; k < result.stopped_at.size(); ++k) {
      const std::vector<std::string> sequences =
          SgrSequences(result.raw_out.substr(0, result.stopped_at[k]));
      ASSERT_FALSE(sequences.empty()) << what << ", stop " << k;
      EXPECT_EQ(sequences.back(), kReset) << what << ", stop " << k;
      EXPECT_EQ(result.raw_out.compare(result.stopped_at[k] - std::string(kReset).size(),
                                       std::string(kReset).size(), kReset),
                0)
          << what << ", stop " << k << ": the reset is not the last thing written";
    }
    const Shown shown = Render(result.raw_out);
    if (then_interrupted) {
      EXPECT_EQ(result.signal, SIGINT) << what;
      EXPECT_EQ(SgrSequences(result.raw_out).back(), kReset) << what;
      ASSERT_LT(shown.text.size(), whole.text.size()) << what;
    } else {
      EXPECT_EQ(result.status, 0) << what;
      EXPECT_EQ(shown.text.size(), whole.text.size()) << what;
    }
    const Shown expected{whole.text.substr(0, shown.text.size()),
                         whole.looks.substr(0, shown.looks.size())};
    size_t differs = 0;
    while (differs < shown.text.size() && shown.text[differs] == expected.text[differs] &&
           shown.looks[differs] == expected.looks[differs]) {
      ++differs;
    }
    EXPECT_EQ(differs, shown.text.size()) << what << ": the terminal shows otherwise from there";
  }
}

#endif  // SIGTSTP

// Ctrl+C or Ctrl+Break on a Windows console: the process ends as the
// default handler ends it, with the colour reset and the console's mode as
// it was. Returns why the event could not be generated, or nothing.
std::string CheckConsoleEvent(bool ctrl_break) {
  constexpr int kControlCExit = static_cast<int>(0xC000013Au);  // STATUS_CONTROL_C_EXIT
  TempDir dir;
  std::string data;
  while (data.size() < 1024 * 1024) data += EveryByteValue();
  const std::string file = dir.Write("c.ctr", BuildContainer({{"name", data}}));
  std::string skipped;
  for (const unsigned after_ms : {100u, 400u}) {
    const std::string what = std::string(ctrl_break ? "Ctrl+Break" : "Ctrl+C") + " after " +
                             std::to_string(after_ms) + " ms";
    ProcessOptions options;
    options.stdout_to = StdoutTo::kTerminal;
    options.env = {{"TERM", "xterm"}};
    options.console_event = ConsoleEvent{ctrl_break, after_ms};
    const ProcessResult result = RunPelmar({file}, options);
    if (!result.console_event_error.empty()) {
      skipped += what + ": the console launcher says " + result.console_event_error + "; ";
      continue;
    }
    EXPECT_FALSE(result.timed_out) << what;
    // The default handler ends the process: wine 8's with status 0.
    EXPECT_EQ(result.status, UnderWine() ? 0 : kControlCExit) << what;
    EXPECT_EQ(result.err, "") << what;
    EXPECT_EQ(result.out.find("\n\n"), std::string::npos) << what << ": the run was not cut";
    // The console draws by its cells: a reset shows in the attributes of
    // what comes after it, the launcher's end mark.
    EXPECT_TRUE(result.console_end_look == kReset || result.console_end_look == "\x1b[m")
        << what << ": " << result.console_end_look;
    EXPECT_EQ(result.console_after, result.console_before) << what;
  }
  return skipped;
}

TEST(ConsoleEvents, CtrlCEndsAColouredRunWithTheColourResetAndTheModeRestored) {
  if (!HasConsoles()) GTEST_SKIP() << "a Windows console";
  const std::string skipped = CheckConsoleEvent(false);
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST(ConsoleEvents, CtrlBreakEndsAColouredRunWithTheColourResetAndTheModeRestored) {
  if (!HasConsoles()) GTEST_SKIP() << "a Windows console";
  const std::string skipped = CheckConsoleEvent(true);
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

}  // namespace
}  // namespace pelmar::testing
