#include "terminal/resuming_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "support/shown_text.h"

namespace pelmar {
namespace {

constexpr char kReset[] = "\x1b[0m";

// A terminal that takes at most `most` bytes a call; the process stops
// during the calls numbered in stop_in, after the call's bytes have gone,
// and the reset comes as OnSignal writes it.
class StoppingTerminal final : public ResumingSink {
 public:
  StoppingTerminal(size_t most, std::set<int> stop_in) : most_(most), stop_in_(stop_in) {}
  ~StoppingTerminal() override { Finish(); }
  StoppingTerminal(const StoppingTerminal&) = delete;
  StoppingTerminal& operator=(const StoppingTerminal&) = delete;

  // A stop between two writes.
  void StopNow() {
    got += kReset;
    ++stops_;
  }
  void Close() { Finish(); }

  std::string got;  // every byte the terminal has had

 protected:
  WriteResult WriteSome(const char* data, size_t n) override {
    const size_t count = std::min(n, most_);
    got.append(data, count);
    if (stop_in_.count(++calls_) > 0) StopNow();
    return {WriteStatus::kWritten, count};
  }
  unsigned long Stops() const override { return stops_; }

 private:
  size_t most_;
  std::set<int> stop_in_;
  int calls_ = 0;
  unsigned long stops_ = 0;
};

// Rows as the coloured dump writes them: a colour at nearly every byte.
std::string ColouredText() {
  std::string text;
  const char* colours[] = {"\x1b[0;36m", "\x1b[0;33m", "\x1b[0;90m", "\x1b[2m", kReset};
  for (int k = 0; k < 60; ++k) {
    text += colours[k % 5];
    text += std::string(static_cast<size_t>(k % 4), static_cast<char>('a' + k % 26));
    if (k % 7 == 6) text += "\n";
  }
  return text + kReset;
}

TEST(ResumingSink, WithoutStopsEveryByteGoesOutAsItIs) {
  const std::string text = ColouredText();
  for (size_t piece = 1; piece <= 16; ++piece) {
    StoppingTerminal terminal(7, {});
    for (size_t at = 0; at < text.size(); at += piece) {
      const std::string part = text.substr(at, piece);
      ASSERT_TRUE(terminal.Write(part.data(), part.size()));
    }
    terminal.Close();
    EXPECT_EQ(terminal.got, text) << piece;
  }
}

// A stop at each call, with writes cut at every place of a sequence: the
// terminal shows what it shows without the stop.
TEST(ResumingSink, AfterAStopInAWriteTheTerminalShowsWhatItWouldHaveShown) {
  const std::string text = ColouredText();
  const testing::Shown whole = testing::Render(text);
  for (size_t most = 1; most <= 9; ++most) {
    for (int stop = 1; stop <= 40; ++stop) {
      StoppingTerminal terminal(most, {stop, stop + 1, stop + 5});
      ASSERT_TRUE(terminal.Write(text.data(), text.size()));
      terminal.Close();
      EXPECT_EQ(testing::Render(terminal.got), whole)
          << "at most " << most << " bytes a call, stops in calls " << stop;
    }
  }
}

// The run's writes end anywhere, inside a sequence too; a stop between two
// of them changes nothing the terminal shows.
TEST(ResumingSink, AfterAStopBetweenWritesTheTerminalShowsWhatItWouldHaveShown) {
  const std::string text = ColouredText();
  const testing::Shown whole = testing::Render(text);
  for (size_t cut = 1; cut < text.size(); ++cut) {
    StoppingTerminal terminal(SIZE_MAX, {});
    ASSERT_TRUE(terminal.Write(text.data(), cut));
    terminal.StopNow();
    ASSERT_TRUE(terminal.Write(text.data() + cut, text.size() - cut));
    terminal.Close();
    EXPECT_EQ(testing::Render(terminal.got), whole) << "cut after " << cut;
  }
}

}  // namespace
}  // namespace pelmar
