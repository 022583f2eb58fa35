#include "terminal/resuming_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "support/shown_text.h"

namespace pelmar {
namespace {

constexpr char kReset[] = "\x1b[0m";

// A terminal that takes at most `most` bytes a call and whose process
// stops inside the calls numbered in stops, each at a byte of the call: the
// reset, as OnStop writes it, comes after that many of the call's bytes. A
// stop at byte 0 lands after the sink's last look at the stop count and
// before the call's bytes have gone: they all go, after the reset. A stop
// further in ends the call there, as a write that a signal cuts short. The
// call numbered fail_at fails; later ones take bytes again (a terminal that
// refused one write, EAGAIN).
class StoppingTerminal final : public ResumingSink {
 public:
  StoppingTerminal(size_t most, std::map<int, size_t> stops, int fail_at = 0)
      : most_(most), stops_(std::move(stops)), fail_at_(fail_at) {}
  ~StoppingTerminal() override { Finish(); }
  StoppingTerminal(const StoppingTerminal&) = delete;
  StoppingTerminal& operator=(const StoppingTerminal&) = delete;

  // A stop between two writes.
  void StopNow() {
    got += kReset;
    ++stops_made_;
  }
  void Close() { Finish(); }

  std::string got;  // every byte the terminal has had
  int calls = 0;

 protected:
  WriteResult WriteSome(const char* data, size_t n) override {
    ++calls;
    if (calls == fail_at_) return {};
    size_t count = std::min(n, most_);
    const auto stop = stops_.find(calls);
    if (stop != stops_.end() && stop->second == 0) {
      StopNow();
    } else if (stop != stops_.end()) {
      count = std::min(count, stop->second);
      got.append(data, count);
      StopNow();
      return {WriteStatus::kWritten, count};
    }
    got.append(data, count);
    return {WriteStatus::kWritten, count};
  }
  unsigned long Stops() const override { return stops_made_; }

 private:
  size_t most_;
  std::map<int, size_t> stops_;
  int fail_at_;
  unsigned long stops_made_ = 0;
};

// Rows as the coloured dump writes them, a colour at nearly every byte, and
// looks that build on each other: red, then bold on top of it.
std::string ColouredText() {
  std::string text;
  const char* colours[] = {"\x1b[0;36m", "\x1b[0;33m", "\x1b[0;90m", "\x1b[2m",
                           kReset,       "\x1b[31m",   "\x1b[1m"};
  for (int k = 0; k < 70; ++k) {
    text += colours[k % 7];
    text += std::string(static_cast<size_t>(k % 4), static_cast<char>('a' + k % 26));
    if (k % 9 == 8) text += "\n";
  }
  return text + kReset;
}

TEST(ResumingSink, WithoutStopsTheTerminalShowsWhatItIsGiven) {
  const std::string text = ColouredText();
  {  // in one call, no look comes before the text
    StoppingTerminal terminal(SIZE_MAX, {});
    ASSERT_TRUE(terminal.Write(text.data(), text.size()));
    EXPECT_EQ(terminal.got, text);
  }
  {  // a sequence left open waits for the next write, or for the end
    StoppingTerminal terminal(SIZE_MAX, {});
    ASSERT_TRUE(terminal.Write("ab\x1b[3", 5));
    EXPECT_EQ(terminal.got, "ab");
    terminal.Close();
    EXPECT_EQ(terminal.got, "ab\x1b[3");
  }
  for (size_t piece = 1; piece <= 16; ++piece) {
    for (const size_t most : {size_t{1}, size_t{7}, SIZE_MAX}) {
      StoppingTerminal terminal(most, {});
      for (size_t at = 0; at < text.size(); at += piece) {
        const std::string part = text.substr(at, piece);
        ASSERT_TRUE(terminal.Write(part.data(), part.size()));
      }
      terminal.Close();
      EXPECT_EQ(testing::Render(terminal.got), testing::Render(text))
          << piece << " bytes a write, at most " << most << " a call";
    }
  }
}

// Stops inside calls, at every place of a sequence: before the call's bytes
// go (the stop lands just after the sink looked at the stop count), after
// some of them, after all. The terminal shows what it shows without them.
TEST(ResumingSink, AfterAStopInsideAWriteCallTheTerminalShowsWhatItWouldHaveShown) {
  const std::string text = ColouredText();
  const testing::Shown whole = testing::Render(text);
  // A terminal that takes a call's look and a sequence more, as a terminal
  // takes a call whole unless a signal cuts it.
  for (const size_t most : {size_t{24}, size_t{33}, size_t{64}, SIZE_MAX}) {
    for (int call = 1; call <= 30; ++call) {
      for (const size_t at : {size_t{0}, size_t{1}, size_t{3}, size_t{6}, size_t{11}, SIZE_MAX}) {
        for (const size_t piece : {size_t{5}, size_t{40}, text.size()}) {
          StoppingTerminal terminal(most, {{call, at}, {call + 2, 0}});
          for (size_t from = 0; from < text.size(); from += piece) {
            const std::string part = text.substr(from, piece);
            ASSERT_TRUE(terminal.Write(part.data(), part.size()));
          }
          terminal.Close();
          EXPECT_EQ(testing::Render(terminal.got), whole)
              << "at most " << most << " bytes a call, writes of " << piece << ", a stop in call "
              << call << " after " << at << " bytes, then before call " << call + 2;
        }
      }
    }
  }
}

// A terminal that takes a few bytes at a time: every call still moves on,
// and a stop after a call's bytes changes nothing the terminal shows.
TEST(ResumingSink, ATerminalTakingAFewBytesACallGetsEverythingAndStopsBetweenCallsChangeNothing) {
  const std::string text = ColouredText();
  const testing::Shown whole = testing::Render(text);
  for (size_t most = 1; most <= 9; ++most) {
    for (int stop = 1; stop <= 40; ++stop) {
      StoppingTerminal terminal(most,
                                {{stop, SIZE_MAX}, {stop + 1, SIZE_MAX}, {stop + 5, SIZE_MAX}});
      ASSERT_TRUE(terminal.Write(text.data(), text.size()));
      terminal.Close();
      EXPECT_EQ(testing::Render(terminal.got), whole)
          << "at most " << most << " bytes a call, stops after calls " << stop;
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

// A call that fails, at any place, fails the write; nothing the sink held
// is written after it, at the end either.
TEST(ResumingSink, AFailedCallFailsTheWrite) {
  const std::string text = ColouredText();
  for (int fail = 1; fail <= 12; ++fail) {
    for (const bool stopped : {false, true}) {
      // With a stop in the call before, the failing call is the one that
      // begins with the look again.
      StoppingTerminal terminal(
          16, stopped ? std::map<int, size_t>{{fail - 1, SIZE_MAX}} : std::map<int, size_t>{},
          fail);
      bool ok = true;
      for (size_t from = 0; from < text.size() && ok; from += 50) {
        const std::string part = text.substr(from, 50);
        ok = terminal.Write(part.data(), part.size());
      }
      EXPECT_FALSE(ok) << "call " << fail << (stopped ? " after a stop" : "");
      const std::string got = terminal.got;
      terminal.Close();
      EXPECT_EQ(terminal.got, got) << "call " << fail << (stopped ? " after a stop" : "");
    }
  }
  // The last write of a run: the look after a stop goes with the reset.
  const std::string last = std::string("\x1b[31mred") + kReset;
  StoppingTerminal terminal(SIZE_MAX, {}, 2);
  ASSERT_TRUE(terminal.Write(last.data(), 5));
  terminal.StopNow();
  EXPECT_FALSE(terminal.Write(last.data() + 5, last.size() - 5));
}

// The renderer keeps each attribute on its own: a resume that sets again
// only the last sequence (bold) after red loses the red, and the renderer
// shows the difference.
TEST(TerminalRenderer, ShowsThatAResumeWithOnlyPartOfTheLookDiffers) {
  const std::string whole = "\x1b[31mab\x1b[1mcd\x1b[0m";
  const std::string part_look = "\x1b[31mab\x1b[1mc\x1b[0m\x1b[1md\x1b[0m";
  const std::string full_look = "\x1b[31mab\x1b[1mc\x1b[0m\x1b[31m\x1b[1md\x1b[0m";
  EXPECT_FALSE(testing::Render(part_look) == testing::Render(whole));
  EXPECT_EQ(testing::Render(full_look), testing::Render(whole));
  const testing::Shown shown = testing::Render("\x1b[31;44;1;2mx\x1b[22my\x1b[39mz\x1b[49;mw");
  ASSERT_EQ(shown.looks.size(), 4u);
  EXPECT_TRUE(shown.looks[0].red() && shown.looks[0].bold && shown.looks[0].dim);
  EXPECT_EQ(shown.looks[0].background, 44);
  EXPECT_TRUE(shown.looks[1].red() && !shown.looks[1].bold && !shown.looks[1].dim);
  EXPECT_EQ(shown.looks[2].foreground, 39);
  EXPECT_EQ(shown.looks[2].background, 44);
  EXPECT_TRUE(shown.looks[3].plain());  // "49;" ends with an empty parameter: 0
  // A sequence cut short by the next ESC is dropped.
  EXPECT_EQ(testing::Render("\x1b[0;3\x1b[32mx").looks[0].foreground, 32);
  EXPECT_EQ(testing::Render("\x1b[38;5;1mx").unknown, (std::vector<int>{38, 5}));
}

}  // namespace
}  // namespace pelmar
