// The tool on a Windows console: text shown as written whatever the code
// page, the console left as it was found.
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "container/writer.h"
#include "support/console_turn_holder.h"
#include "support/messages.h"
#include "support/process.h"

namespace pelmar::testing {
namespace {

const unsigned kCodePages[] = {437, 850, 1252, 65001};

ProcessOptions OnConsole(unsigned code_page) {
  ProcessOptions options;
  options.stdout_to = StdoutTo::kTerminal;
  options.console_code_page = code_page;
  options.env = {{"TERM", "xterm"}};
  return options;
}

TEST(Console, NamesAndFileNamesAreShownAsWrittenInEveryCodePage) {
  if (!HasConsoles()) GTEST_SKIP() << "a Windows console";
  TempDir dir;
  const std::string file =
      dir.Write("c.ctr", BuildContainer({{"caf\xC3\xA9", "a"},
                                         {"n\xC3\xB6-\xE6\x97\xA5\xE6\x9C\xAC", "b"},
                                         {"\x1B]0;t\x07"
                                          "end",
                                          "c"},
                                         {"\x9B"
                                          "2J",
                                          "d"}}));
  const std::string missing = dir.path() + "/n\xC3\xB6-\xE6\x97\xA5\xE6\x9C\xAC.ctr";
  for (const unsigned code_page : kCodePages) {
    ProcessOptions options = OnConsole(code_page);
    options.env.push_back({"NO_COLOR", "1"});
    const ProcessResult listed = RunPelmar({"-l", file}, options);
    EXPECT_EQ(listed.status, 0) << code_page;
    EXPECT_EQ(listed.out,
              kListHead + "caf\xC3\xA9\nn\xC3\xB6-\xE6\x97\xA5\xE6\x9C\xAC\n?]0;t?end\n?2J\n")
        << code_page;
    const ProcessResult lost = RunPelmar({missing}, options);
    EXPECT_EQ(lost.status, 1) << code_page;
    EXPECT_EQ(lost.out, std::string(kWelcome) + "pelmar: Can't open file " + missing + "\n")
        << code_page;
    EXPECT_EQ(lost.err, "") << code_page;
  }
}

// The tool writes the console a buffer at a time; a character whose bytes
// are split between two buffers is still shown as one.
TEST(Console, ACharacterCutAtTheEndOfAWriteBufferIsShownWhole) {
  if (!HasConsoles()) GTEST_SKIP() << "a Windows console";
  constexpr size_t kWriteSize = 8 * 1024;  // what the tool hands a console at a time
  const std::string& prefix = kListHead;
  TempDir dir;
  for (const std::string character : {"\xE6\x97\xA5", "\xF0\x9F\x98\x80"}) {
    for (size_t before_cut = 1; before_cut < character.size(); ++before_cut) {
      // Lines of 200 bytes and a last name whose character starts before_cut
      // bytes before the end of the first buffer.
      const size_t fill = kWriteSize - before_cut - prefix.size();
      std::vector<Item> items(fill / 201, {std::string(200, 'a'), ""});
      items.push_back({std::string(fill % 201, 'b') + character + "end", ""});
      std::string list = prefix;
      for (const Item& item : items) list += item.name + "\n";
      ASSERT_EQ(list.compare(kWriteSize - before_cut, character.size(), character), 0);
      const std::string file = dir.Write("cut.ctr", BuildContainer(items));
      ProcessOptions options = OnConsole(437);
      options.env.push_back({"NO_COLOR", "1"});
      const ProcessResult result = RunPelmar({"-l", file}, options);
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.out, AsTerminalShows(list))
          << character.size() << " bytes, cut after " << before_cut;
    }
  }
}

// The launcher reports the console's modes and code pages before the tool
// starts and after it has ended.
TEST(Console, ModeAndCodePageAreAsTheyWereAfterTheRunWithColourOrWithout) {
  if (!HasConsoles()) GTEST_SKIP() << "a Windows console";
  TempDir dir;
  const std::string file = dir.Write("c.ctr", BuildContainer({{"name", "data\x01"}}));
  for (const unsigned code_page : kCodePages) {
    for (const bool no_color : {false, true}) {
      ProcessOptions options = OnConsole(code_page);
      if (no_color) options.env.push_back({"NO_COLOR", "1"});
      const ProcessResult result = RunPelmar({file}, options);
      const std::string what = std::to_string(code_page) + (no_color ? ", NO_COLOR" : "");
      EXPECT_EQ(result.status, 0) << what;
      EXPECT_EQ(result.out.find('\x1b') != std::string::npos, !no_color) << what << result.out;
      if (!no_color) {
        EXPECT_NE(result.out.find("\x1b[1mname\x1b[0m"), std::string::npos) << what;
      }
      EXPECT_NE(result.console_before.find("output cp " + std::to_string(code_page) + ","),
                std::string::npos)
          << what << ": " << result.console_before;
      EXPECT_EQ(result.console_after, result.console_before) << what;
      // The tool turns on virtual-terminal processing for colour: it must
      // have been off before for the comparison to show it turned off again.
      const size_t at = result.console_before.find("output mode ");
      ASSERT_NE(at, std::string::npos) << what;
      const unsigned long mode = std::stoul(result.console_before.substr(at + 12), nullptr, 16);
      EXPECT_EQ(mode & 0x4u, 0u) << what << ": " << result.console_before;
    }
  }
}

// Ctrl+C while a console write call holds the console's turn, as a call that
// a selection in the window or Pause holds up does: the control handler
// waits for the call about 200 ms at most, then leaves the reset out, still
// restores the console's mode and hands the event on, so that the process
// ends as Ctrl+C ends it. A call that ends within the wait lets the reset
// through, and with no call in progress the reset comes at once.
TEST(Console, CtrlCWhileAWriteCallHoldsTheConsoleEndsTheRunWithinTheHandlersWait) {
#ifndef PELMAR_CONSOLE_TURN_HOLDER
  GTEST_SKIP() << "a Windows console";
#else
  constexpr int kControlCExit = static_cast<int>(0xC000013Au);  // STATUS_CONTROL_C_EXIT
  // Not a speed check: a bound that shows the end does not hang.
  constexpr long kEndWithinMs = 5000;
  struct TurnCase {
    const char* turn;  // the holder's argument
    bool reset;        // the colour's reset is written
    long at_least_ms;  // from the event to the end
  };
  const TurnCase cases[] = {
      {"free", true, 0},   // no write call: the reset comes at once
      {"100", true, 100},  // the call ends 100 ms after the event, within the wait
      {"held", false, 200},
  };
  for (const TurnCase& c : cases) {
    ProcessOptions options;
    options.stdout_to = StdoutTo::kTerminal;
    options.env = {{"TERM", "xterm"}, {"NO_COLOR", std::nullopt}, {"CLICOLOR_FORCE", std::nullopt}};
    // Once the console has shown as many bytes as the line has: its own
    // sequences before the line are fewer, so the line has begun to show,
    // and the turn it is written under is held by then.
    options.console_event = ConsoleEvent{false, 0, sizeof kTurnHolderLine};
    const ProcessResult result = RunProgram(PELMAR_CONSOLE_TURN_HOLDER, {c.turn}, options);
    if (!result.console_event_error.empty()) {
      GTEST_SKIP() << "the console launcher says " << result.console_event_error;
    }
    std::cout << "turn " << c.turn << ": from Ctrl+C to the end, " << result.console_event_to_end_ms
              << " ms\n";
    EXPECT_FALSE(result.timed_out) << c.turn;
    EXPECT_NE(result.status, kTurnHolderNotEnded) << c.turn << ": Ctrl+C did not end the process";
    EXPECT_EQ(result.status, UnderWine() ? 0 : kControlCExit) << c.turn;
    EXPECT_EQ(result.err, "") << c.turn;
    EXPECT_EQ(result.console_after, result.console_before) << c.turn << ": the console's mode";
    const size_t line = result.out.find(kTurnHolderLine);
    ASSERT_NE(line, std::string::npos) << c.turn << ": " << result.out;
    // The console draws by its cells: the launcher's end mark, written after
    // the process has ended, is drawn with the attributes left on.
    const bool reset = result.console_end_look == "\x1b[0m" || result.console_end_look == "\x1b[m";
    EXPECT_EQ(reset, c.reset) << c.turn << ": the end mark drawn with " << result.console_end_look
                              << " after " << result.raw_out;
    if (!c.reset) {
      EXPECT_EQ(result.console_end_look, kTurnHolderColour) << c.turn;
    }
    EXPECT_GE(result.console_event_to_end_ms, c.at_least_ms) << c.turn;
    EXPECT_LT(result.console_event_to_end_ms, kEndWithinMs) << c.turn;
  }
#endif
}

}  // namespace
}  // namespace pelmar::testing
