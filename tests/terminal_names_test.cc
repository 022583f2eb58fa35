// Names on a terminal are masked by the character set of the locale; into a
// pipe every byte stays.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "support/container_writer.h"
#include "support/messages.h"
#include "support/name_cases.h"
#include "support/process.h"
#include "support/reference.h"
#include "support/test_data.h"

namespace pelmar::testing {
namespace {

enum class Rule { kUtf8, kAscii, kSingleByte };

const std::string& ShownBy(const NameCase& c, Rule rule) {
  return rule == Rule::kUtf8 ? c.utf8 : rule == Rule::kAscii ? c.ascii : c.single_byte;
}

// The first byte of out that the rule's terminal could take as a control
// (C0 but the line end, DEL, C1, or a byte of invalid UTF-8), or npos.
size_t FirstUnsafeByte(const std::string& out, Rule rule) {
  for (size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return i;
    if (byte < 0x80) continue;
    if (rule == Rule::kAscii || (rule == Rule::kSingleByte && byte <= 0x9F)) return i;
    if (rule != Rule::kUtf8) continue;
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    if (byte < 0xC2 || byte > 0xF4 || i + length > out.size()) return i;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(out[i + k]) & 0xC0) != 0x80) return i;
    }
    if (byte == 0xC2 && static_cast<unsigned char>(out[i + 1]) <= 0x9F) return i;
    i += length - 1;
  }
  return std::string::npos;
}

TEST(TerminalNames, AreMaskedByTheCharacterSetOfTheLocale) {
  if (!HasPseudoTerminals()) GTEST_SKIP() << "no pseudo-terminal to stand for a console here";
  TempDir dir;
  const std::vector<NameCase> names = NameCases();
  std::vector<Item> items;
  std::string every_byte = EveryByteValue();
  every_byte += every_byte.substr(0x75, 15);  // DEL and C1 in a short row too
  for (const NameCase& c : names) items.push_back({c.name, every_byte});
  const std::string bytes = BuildContainer(items);
  const std::string file = dir.Write("names.ctr", bytes);
  const std::string locales = dir.path();
  std::string exact;  // what a pipe gets: every byte, names cut at 255
  for (const Item& item : items) exact += item.name.substr(0, 255) + "\n";

  const std::optional<std::string> unset;
  const struct {
    const char* what;
    std::optional<std::string> lc_all, lc_ctype, lang;
    Rule rule;
    const char* source;  // when the system lacks the locale, it is made from this
    const char* charmap;
  } cases[] = {
      {"LC_ALL=C.UTF-8", "C.UTF-8", unset, unset, Rule::kUtf8, "C", "UTF-8"},
      {"LANG=C.UTF-8 and no LC_ALL", unset, unset, "C.UTF-8", Rule::kUtf8, "C", "UTF-8"},
      {"LC_CTYPE=C.UTF-8 over LANG=C", unset, "C.UTF-8", "C", Rule::kUtf8, "C", "UTF-8"},
      {"LC_ALL=C over LC_CTYPE=C.UTF-8", "C", "C.UTF-8", unset, Rule::kAscii, nullptr, nullptr},
      {"LC_ALL=C", "C", unset, unset, Rule::kAscii, nullptr, nullptr},
      {"no locale variable", unset, unset, unset, Rule::kAscii, nullptr, nullptr},
      {"an ISO 8859-1 locale", "en_US.ISO-8859-1", unset, unset, Rule::kSingleByte, "en_US",
       "ISO-8859-1"},
  };
  std::string skipped;
  for (const auto& c : cases) {
    EnvChanges env = {
        {"LC_ALL", c.lc_all}, {"LC_CTYPE", c.lc_ctype}, {"LANG", c.lang}, {"LOCPATH", unset}};
    const std::string wanted = c.rule == Rule::kUtf8    ? "UTF-8"
                               : c.rule == Rule::kAscii ? "ANSI_X3.4-1968"
                                                        : "ISO-8859-1";
    if (CodesetUnder(env) != wanted && c.source != nullptr) {
      // Not on this system (or not in the tool's byte order): make it.
      const std::string locale = c.lc_all ? *c.lc_all : c.lc_ctype ? *c.lc_ctype : *c.lang;
      std::string why;
      if (MakeLocale(locales, locale, c.source, c.charmap, &why)) env.back().second = locales;
      if (CodesetUnder(env) != wanted) {
        skipped += std::string(c.what) + ": " + (why.empty() ? "cannot be loaded" : why) + "; ";
        continue;
      }
    }
    std::vector<Item> masked;
    std::string list;
    for (const NameCase& name : names) {
      masked.push_back({ShownBy(name, c.rule), every_byte});
      list += ShownBy(name, c.rule) + "\n";
    }
    ProcessOptions terminal;
    terminal.stdout_to = StdoutTo::kTerminal;
    terminal.env = env;
    terminal.env.push_back({"NO_COLOR", "1"});  // colour has tests of its own
    const ProcessResult listed = RunPelmar({"-l", file}, terminal);
    EXPECT_EQ(listed.out, kListHead + list) << c.what;
    const ProcessResult full = RunPelmar({file}, terminal);
    EXPECT_EQ(full.out, kHead + ReferenceReports(bytes, masked)) << c.what;
    // Nothing else in the output can carry such bytes either.
    EXPECT_EQ(FirstUnsafeByte(listed.out, c.rule), std::string::npos) << c.what;
    EXPECT_EQ(FirstUnsafeByte(full.out, c.rule), std::string::npos) << c.what;

    ProcessOptions pipe;
    pipe.env = env;
    const ProcessResult piped = RunPelmar({"-l", file}, pipe);
    EXPECT_EQ(piped.out, kListHead + exact) << c.what << " into a pipe";
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

const std::string kHostileName = "ti\x1b]0;owned\x07tle\x1b[2J\r\x7f\x01\x1f\x80\xff end";
// In the C locale, 7-bit: every byte from 0x80 on is masked too.
const std::string kMaskedName = "ti?]0;owned?tle?[2J?????? end";

TEST(Terminal, ControlBytesInNamesAreMaskedOnlyOnATerminal) {
  if (!HasPseudoTerminals()) GTEST_SKIP() << "no pseudo-terminal to stand for a console here";
  TempDir dir;
  const std::string file = dir.Write("c.ctr", BuildContainer({{kHostileName, "\x1b[2J"}}));
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool pty;
    std::string line;
  } cases[] = {
      {"list on a terminal", {"-l", file}, true, kMaskedName + "\n"},
      {"full on a terminal", {file}, true, "NAME: " + kMaskedName + "\n"},
      {"list into a pipe", {"-l", file}, false, kHostileName + "\n"},
      {"full into a pipe", {file}, false, "NAME: " + kHostileName + "\n"},
  };
  for (const auto& c : cases) {
    ProcessOptions options;
    options.stdout_to = c.pty ? StdoutTo::kTerminal : StdoutTo::kPipe;
    options.env = {{"LC_ALL", "C"}, {"NO_COLOR", "1"}};
    const ProcessResult result = RunPelmar(c.args, options);
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_NE(result.out.find(c.line), std::string::npos) << c.name << ":\n" << result.out;
    EXPECT_EQ(result.err, "") << c.name;
  }
}

}  // namespace
}  // namespace pelmar::testing
