// Names on a terminal, the items' and the file's, are masked by the
// character set of the locale; into a pipe every byte stays.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cuchar>
#include <cwchar>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "container/writer.h"
#include "support/messages.h"
#include "support/name_cases.h"
#include "support/process.h"
#include "support/reference.h"
#include "support/skipped_cases.h"
#include "support/test_data.h"
#include "support/unsafe_bytes.h"

#ifndef _WIN32
#include <stdlib.h>
#endif

namespace pelmar::testing {
namespace {

const std::string& ShownBy(const NameCase& c, NameRule rule) {
  return rule == NameRule::kUtf8 ? c.utf8 : rule == NameRule::kAscii ? c.ascii : c.single_byte;
}

// True when text is well-formed UTF-8, controls included: what a Windows
// command line, which is UTF-16, can carry unchanged.
bool IsWellFormedUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = DecodeUtf8At(text, i).length;
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// A locale, or on Windows a console's code page, and the rule it gives.
struct LocaleCase {
  const char* what;
  std::optional<std::string> lc_all, lc_ctype, lang;
  NameRule rule;
  const char* source;  // when the system lacks the locale, it is made from this
  const char* charmap;
  unsigned code_page;  // a Windows console's, set before the tool starts
};
void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.what; }

const LocaleCase kLocaleCases[] = {
    {"LC_ALL=C.UTF-8", "C.UTF-8", std::nullopt, std::nullopt, NameRule::kUtf8, "C", "UTF-8", 0},
    {"LANG=C.UTF-8 and no LC_ALL", std::nullopt, std::nullopt, "C.UTF-8", NameRule::kUtf8, "C",
     "UTF-8", 0},
    {"LC_CTYPE=C.UTF-8 over LANG=C", std::nullopt, "C.UTF-8", "C", NameRule::kUtf8, "C", "UTF-8",
     0},
    {"LC_ALL=C over LC_CTYPE=C.UTF-8", "C", "C.UTF-8", std::nullopt, NameRule::kAscii, nullptr,
     nullptr, 0},
    {"LC_ALL=C", "C", std::nullopt, std::nullopt, NameRule::kAscii, nullptr, nullptr, 0},
    {"no locale variable", std::nullopt, std::nullopt, std::nullopt, NameRule::kAscii, nullptr,
     nullptr, 0},
    {"an ISO 8859-1 locale", "en_US.ISO-8859-1", std::nullopt, std::nullopt, NameRule::kSingleByte,
     "en_US", "ISO-8859-1", 0},
    {"an ISO 8859-8 locale", "he_IL.ISO-8859-8", std::nullopt, std::nullopt, NameRule::kSingleByte,
     "he_IL", "ISO-8859-8", 0},
    // Locales that no system has: a name that says UTF-8 is taken at its
    // word, any other leaves the C locale.
    {"LANG=xx_YY.UTF-8, not installed", std::nullopt, std::nullopt, "xx_YY.UTF-8", NameRule::kUtf8,
     nullptr, nullptr, 0},
    {"LC_ALL=xx_YY.utf8, not installed", "xx_YY.utf8", std::nullopt, std::nullopt, NameRule::kUtf8,
     nullptr, nullptr, 0},
    {"LC_CTYPE=xx.Utf-8@euro under an empty LC_ALL, not installed", "", "xx.Utf-8@euro", "C",
     NameRule::kUtf8, nullptr, nullptr, 0},
    {"LC_ALL=xx_YY.ISO-8859-1 over LC_CTYPE=xx_YY.UTF-8, not installed", "xx_YY.ISO-8859-1",
     "xx_YY.UTF-8", std::nullopt, NameRule::kAscii, nullptr, nullptr, 0},
    {"LANG=xx_YY, no codeset, not installed", std::nullopt, std::nullopt, "xx_YY", NameRule::kAscii,
     nullptr, nullptr, 0},
    {"LC_CTYPE=C over LANG=xx_YY.UTF-8", std::nullopt, "C", "xx_YY.UTF-8", NameRule::kAscii,
     nullptr, nullptr, 0},
    // A Windows console is written in UTF-16: names are masked by the UTF-8
    // rule whatever its code page, and the locale variables play no part.
    {"code page 437", "C", std::nullopt, std::nullopt, NameRule::kUtf8, nullptr, nullptr, 437},
    {"code page 850", std::nullopt, std::nullopt, std::nullopt, NameRule::kUtf8, nullptr, nullptr,
     850},
    {"code page 1252", std::nullopt, std::nullopt, std::nullopt, NameRule::kUtf8, nullptr, nullptr,
     1252},
    {"code page 65001 (UTF-8)", std::nullopt, std::nullopt, std::nullopt, NameRule::kUtf8, nullptr,
     nullptr, 65001},
};

// Whether the C library of the tests (the same as the tool's) decodes any
// byte from 0x80 on in the single-byte locale that env selects: not where it
// lacks that character set's converter (a cross build's libraries under an
// emulator come without them), and the tool then masks all of them.
bool DecodesHighBytes(const EnvChanges& env) {
#ifdef _WIN32
  (void)env;
  return true;
#else
  EnvChanges saved;
  for (const auto& [name, value] : env) {
    const char* old = std::getenv(name.c_str());
    saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
  }
  const auto apply = [](const EnvChanges& changes) {
    for (const auto& [name, value] : changes) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  };
  apply(env);
  bool decodes = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    for (int byte = 0x80; byte <= 0xFF && !decodes; ++byte) {
      const char in = static_cast<char>(byte);
      std::mbstate_t state{};
      char32_t c = 0;
      decodes = std::mbrtoc32(&c, &in, 1, &state) == 1;
    }
  }
  std::setlocale(LC_CTYPE, "C");
  apply(saved);
  return decodes;
#endif
}

class TerminalNamesByLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(TerminalNamesByLocale, AreMaskedByTheCharacterSetOfTheLocale) {
  if (!HasPseudoTerminals()) GTEST_SKIP() << "no pseudo-terminal to stand for a console here";
  const LocaleCase& c = GetParam();
  if ((c.code_page != 0) != HasConsoles()) {
    GTEST_SKIP() << (HasConsoles() ? "POSIX locales" : "a Windows console");
  }
  TempDir dir;
  const std::vector<NameCase> names = NameCases();
  std::vector<Item> items;
  std::string every_byte = EveryByteValue();
  every_byte += every_byte.substr(0x75, 15);  // DEL and C1 in a short row too
  for (const NameCase& name : names) items.push_back({name.name, every_byte});
  const std::string bytes = BuildContainer(items);
  const std::string file = dir.Write("names.ctr", bytes);
  const std::string locales = dir.path();
  std::string exact;  // what a pipe gets: every byte, names cut at 255
  for (const Item& item : items) exact += item.name.substr(0, 255) + "\n";

  EnvChanges env = {
      {"LC_ALL", c.lc_all}, {"LC_CTYPE", c.lc_ctype}, {"LANG", c.lang}, {"LOCPATH", std::nullopt}};
  const std::string wanted = c.charmap != nullptr         ? c.charmap
                             : c.rule == NameRule::kUtf8  ? "UTF-8"
                             : c.rule == NameRule::kAscii ? "ANSI_X3.4-1968"
                                                          : "ISO-8859-1";
  const std::string loaded = CodesetUnder(env);
  if (c.code_page == 0 && c.source == nullptr && loaded != wanted && !loaded.empty()) {
    SKIP_CASE("a locale of that name is installed: its character set is " + loaded);
  }
  if (c.code_page == 0 && loaded != wanted && c.source != nullptr) {
    // Not on this system (or not in the tool's byte order): make it.
    const std::string locale = c.lc_all ? *c.lc_all : c.lc_ctype ? *c.lc_ctype : *c.lang;
    std::string why;
    if (MakeLocale(locales, locale, c.source, c.charmap, &why)) env.back().second = locales;
    const std::string made = CodesetUnder(env);
    if (made != wanted) {
      SKIP_CASE(why.empty() ? "the locale made loads as \"" + made + "\", not " + wanted : why);
    }
  }
  const NameRule rule =
      c.rule == NameRule::kSingleByte && !DecodesHighBytes(env) ? NameRule::kAscii : c.rule;
  std::vector<Item> masked;
  std::string list;
  for (const NameCase& name : names) {
    masked.push_back({ShownBy(name, rule), every_byte});
    list += ShownBy(name, rule) + "\n";
  }
  ProcessOptions terminal;
  terminal.stdout_to = StdoutTo::kTerminal;
  terminal.console_code_page = c.code_page;
  terminal.env = env;
  terminal.env.push_back({"NO_COLOR", "1"});  // colour has tests of its own
  const ProcessResult listed = RunPelmar({"-l", file}, terminal);
  EXPECT_EQ(listed.out, AsTerminalShows(kListHead + list)) << c.what;
  const ProcessResult full = RunPelmar({file}, terminal);
  EXPECT_EQ(full.out, AsTerminalShows(kHead + ReferenceReports(bytes, masked))) << c.what;
  // Nothing else in the output can carry such bytes either.
  EXPECT_EQ(FirstUnsafeByte(listed.out, rule), std::string::npos) << c.what;
  EXPECT_EQ(FirstUnsafeByte(full.out, rule), std::string::npos) << c.what;

  ProcessOptions pipe;
  pipe.env = env;
  const ProcessResult piped = RunPelmar({"-l", file}, pipe);
  EXPECT_EQ(piped.out, kListHead + exact) << c.what << " into a pipe";

  // The file name of "Can't open file" goes by the same rule.
  const std::string message = std::string(kWelcome) + "pelmar: Can't open file ";
  for (const NameCase& name : names) {
    if (name.name.size() > 255) continue;  // its cases show the name the reader cut
    if (HasConsoles() && !IsWellFormedUtf8(name.name)) continue;
    const std::string missing = dir.path() + "/" + name.name;
    const std::string what = std::string(c.what) + ", file name " + name.what;
    const ProcessResult shown = RunPelmar({missing}, terminal);
    EXPECT_EQ(shown.status, 1) << what;
    EXPECT_EQ(shown.out, AsTerminalShows(message + dir.path() + "/" + ShownBy(name, rule) + "\n"))
        << what;
    EXPECT_EQ(FirstUnsafeByte(shown.out, rule), std::string::npos) << what;
    const ProcessResult missing_piped = RunPelmar({missing}, pipe);
    EXPECT_EQ(missing_piped.out, message + missing + "\n") << what << " into a pipe";
  }
}

INSTANTIATE_TEST_SUITE_P(Each, TerminalNamesByLocale, ::testing::ValuesIn(kLocaleCases),
                         [](const ::testing::TestParamInfo<LocaleCase>& param) {
                           std::string name = std::to_string(param.index) + "_";
                           for (const char ch : std::string(param.param.what)) {
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

// The marks of bidirectional text in a single-byte character set: masked
// where the locale's character set decodes the byte to one, by its own
// mapping, and shown where it decodes it to a letter.
struct MarksCase {
  const char* locale;
  const char* source;
  const char* charmap;
  bool masked;  // 0xFD and 0xFE are the left-to-right and right-to-left marks
};
void PrintTo(const MarksCase& c, std::ostream* out) { *out << c.locale; }

class BidirectionalMarks : public ::testing::TestWithParam<MarksCase> {};

TEST_P(BidirectionalMarks, OfTheLocalesCharacterSetAreMaskedOnATerminal) {
  if (!HasPseudoTerminals()) GTEST_SKIP() << "no pseudo-terminal to stand for a console here";
  if (HasConsoles()) GTEST_SKIP() << "POSIX locales";
  const MarksCase& c = GetParam();
  TempDir dir;
  EnvChanges env = {{"LC_ALL", c.locale}, {"LOCPATH", std::nullopt}};
  if (CodesetUnder(env) != c.charmap) {
    std::string why;
    if (MakeLocale(dir.path(), c.locale, c.source, c.charmap, &why)) env.back().second = dir.path();
    const std::string made = CodesetUnder(env);
    if (made != c.charmap) {
      SKIP_CASE(why.empty() ? "the locale made loads as \"" + made + "\", not " + c.charmap : why);
    }
  }
  // Shown left to right as "exe.gpj" would read as "gpj.exe".
  const std::string name =
      "\xFE"
      "exe.gpj\xFD";
  // Where the character set cannot be decoded here, every byte from 0x80 on is masked.
  const std::string shown = c.masked || !DecodesHighBytes(env) ? "?exe.gpj?" : name;
  const std::string file = dir.Write("marks.ctr", BuildContainer({{name, "data"}}));
  const std::string missing = dir.path() + "/" + name;
  const std::string message = std::string(kWelcome) + "pelmar: Can't open file " + dir.path() + "/";
  ProcessOptions terminal;
  terminal.stdout_to = StdoutTo::kTerminal;
  terminal.env = env;
  terminal.env.push_back({"NO_COLOR", "1"});
  ProcessOptions pipe;
  pipe.env = env;
  const struct {
    std::vector<std::string> args;
    std::string on_terminal, into_pipe;
  } runs[] = {
      {{"-l", file}, kListHead + shown + "\n", kListHead + name + "\n"},
      {{file}, "NAME: " + shown + "\n", "NAME: " + name + "\n"},
      {{missing}, message + shown + "\n", message + name + "\n"},
  };
  for (const auto& run : runs) {
    const ProcessResult on_terminal = RunPelmar(run.args, terminal);
    EXPECT_NE(on_terminal.out.find(run.on_terminal), std::string::npos) << on_terminal.out;
    const ProcessResult into_pipe = RunPelmar(run.args, pipe);
    EXPECT_NE(into_pipe.out.find(run.into_pipe), std::string::npos) << into_pipe.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Each, BidirectionalMarks,
    ::testing::Values(MarksCase{"he_IL.ISO-8859-8", "he_IL", "ISO-8859-8", true},
                      MarksCase{"yi_US.CP1255", "yi_US", "CP1255", true},
                      MarksCase{"ar_SA.CP1256", "ar_SA", "CP1256", true},
                      MarksCase{"en_US.ISO-8859-1", "en_US", "ISO-8859-1", false}),
    [](const ::testing::TestParamInfo<MarksCase>& param) {
      std::string name;
      for (const char ch : std::string(param.param.charmap)) {
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      }
      return name;
    });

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
