// Colour through the binary: on for terminals, never into pipes and files
// unless forced, and with every SGR sequence removed, the plain output.
#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "container/writer.h"
#include "support/colour_cases.h"
#include "support/messages.h"
#include "support/process.h"
#include "support/reference.h"
#include "support/shown_text.h"
#include "support/skipped_cases.h"
#include "support/test_data.h"

namespace pelmar::testing {
namespace {

class ColourRunByCase : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourRunByCase, OnlyOnTerminalsOrWhenForcedAndStrippedItIsThePlainOutput) {
  const ColourCase& c = GetParam();
  if (c.terminal && !HasPseudoTerminals()) SKIP_CASE("no pseudo-terminal here");
  TempDir dir;
  const std::string file =
      dir.Write("c.ctr", BuildContainer({{"na\x1b[2Jme\x07", EveryByteValue()}, {"two", "x"}}));
  const std::string bad = dir.Write("bad.ctr", "not a container");
  for (const std::string& target : {file, bad}) {
    ProcessOptions options;
    options.stdout_to = c.terminal ? StdoutTo::kTerminal : StdoutTo::kPipe;
    options.env = {
        {"NO_COLOR", c.no_color}, {"CLICOLOR_FORCE", c.force}, {"TERM", c.term}, {"LC_ALL", "C"}};
    const ProcessResult result = RunPelmar({target}, options);
    ProcessOptions plain = options;
    plain.env.push_back({"NO_COLOR", "1"});
    const ProcessResult expected = RunPelmar({target}, plain);
    EXPECT_EQ(result.status, expected.status) << c.what;
    EXPECT_EQ(result.out.find('\x1b') != std::string::npos && WithoutSgr(result.out) != result.out,
              c.coloured)
        << c.what << "\n"
        << result.out;
    EXPECT_EQ(WithoutSgr(result.out), expected.out) << c.what;
    if (c.terminal && target == file) {  // names are masked with colour or without it
      EXPECT_NE(expected.out.find("NAME: na?[2Jme?\n"), std::string::npos) << c.what;
    }
    // Every line that has colour resets it before its line end.
    size_t start = 0;
    for (size_t end = result.out.find('\n'); end != std::string::npos;
         start = end + 1, end = result.out.find('\n', start)) {
      const std::string line = result.out.substr(start, end - start);
      const std::vector<std::string> sequences = SgrSequences(line);
      if (!sequences.empty()) {
        EXPECT_EQ(sequences.back(), "\x1b[0m") << c.what << ": " << line;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Each, ColourRunByCase, ::testing::ValuesIn(ColourCases()),
                         [](const ::testing::TestParamInfo<ColourCase>& param) {
                           std::string name = std::to_string(param.index) + "_";
                           for (const char ch : std::string(param.param.what)) {
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

TEST(ColourRun, IntoAFileAColourAtEveryByteMeetsTheBufferEndAnywhere) {
  TempDir dir;
  // NUL and 'A' in turn: a new colour before every byte, the longest rows;
  // coloured, far more than one write buffer of a file.
  std::string data;
  for (size_t k = 0; k < 4096 + 7; ++k) data += k % 2 == 0 ? '\0' : 'A';
  const std::string sink = dir.path() + "/out.txt";
  // Each name length moves the dump one byte further into the buffer; the
  // optional field lines move it by their length, so that together the two
  // layouts put the buffer's end at every place of a row.
  for (const bool all_fields : {false, true}) {
    for (size_t length = 0; length <= 255; ++length) {
      const std::vector<Item> items = {{std::string(length, 'n'), data}};
      std::string bytes = BuildContainer(items);
      DirectoryEntry entry = EntryAt(bytes, 0);
      if (all_fields) {
        entry.datalen2 = 0xAB;
        entry.zero1 = 0xCD;
        entry.zero2 = 0xEF;
        PutEntry(bytes, 0, entry);
      }
      const std::string expected = kHead + ReferenceReport(entry, 0, items[0].name, data);
      const std::string where = std::to_string(length) + (all_fields ? ", all fields" : "");
      ProcessOptions options;
      options.stdout_to = StdoutTo::kFile;
      options.stdout_path = sink;
      options.env = {{"CLICOLOR_FORCE", "1"}, {"NO_COLOR", std::nullopt}};
      const ProcessResult result = RunPelmar({dir.Write("c.ctr", bytes)}, options);
      ASSERT_EQ(result.status, 0) << where;
      ASSERT_EQ(result.signal, 0) << where;
      bool line_ends_ok = true;
      const std::string out = FromPlatformLineEnds(ReadFileBytes(sink), &line_ends_ok);
      ASSERT_TRUE(line_ends_ok) << where;
      ASSERT_GT(out.size(), size_t{64} * 1024) << where;
      ASSERT_EQ(WithoutSgr(out), expected) << where;
    }
  }
}

// The text without SGR sequences and the look of each of its characters,
// as the terminal renderer shows it; a parameter outside the basic set
// fails the test.
Shown RenderBasic(const std::string& out) {
  Shown shown = Render(out);
  for (const int p : shown.unknown)
    ADD_FAILURE() << "SGR parameter " << p << " is none of the basic ones";
  return shown;
}

// Where a line's label ends and what follows it begins.
struct LabelSplit {
  size_t label_length;
  size_t rest_from;
};
using SplitLine = std::optional<LabelSplit> (*)(std::string_view line);

// Whether `text` holds no carriage return: what follows a label may be
// anything else on the line.
bool IsRestOfLine(std::string_view text) { return text.find('\r') == std::string_view::npos; }

// A line that is the label alone, with nothing following it.
std::optional<LabelSplit> WholeLine(std::string_view line) {
  return LabelSplit{line.size(), line.size()};
}

// One of `labels`, a space, then the rest of the line.
std::optional<LabelSplit> LabelThenSpace(std::string_view line,
                                         std::initializer_list<std::string_view> labels) {
  for (const std::string_view label : labels) {
    if (line.size() > label.size() && line.starts_with(label) && line[label.size()] == ' ' &&
        IsRestOfLine(line.substr(label.size() + 1))) {
      return LabelSplit{label.size(), label.size() + 1};
    }
  }
  return std::nullopt;
}

bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

bool AreUpperHexDigits(std::string_view text) {
  for (const char c : text) {
    if (!IsUpperHexDigit(c)) return false;
  }
  return true;
}

// The README's promises, line by line: the banner and names bold, row and
// field labels dimmed (and what follows them not), failure lines red; and no
// colour left on at any line end.
void ExpectColourWhereTheReadmeSaysIt(const std::string& out, const std::string& where) {
  using Has = bool (*)(const Look&);
  const Has bold = [](const Look& l) { return l.bold && !l.dim; };
  const Has dim = [](const Look& l) { return l.dim; };
  const Has red = [](const Look& l) { return l.red(); };
  const Has plain = [](const Look& l) { return l.plain(); };
  const Has not_dim = [](const Look& l) { return !l.dim; };
  const Has any = [](const Look&) { return true; };
  const struct {
    const char* what;
    SplitLine split;  // the line's label and what follows it, if the line is of this kind
    Has label, rest;
  } kinds[] = {
      {"the banner",
       [](std::string_view line) {
         return line == "*** Welcome to PELMAR ***" ? WholeLine(line) : std::nullopt;
       },
       bold, any},
      {"a failure line",
       [](std::string_view line) {
         return line.starts_with("pelmar: ") && IsRestOfLine(line) ? WholeLine(line) : std::nullopt;
       },
       red, any},
      {"a field line",
       [](std::string_view line) {
         return LabelThenSpace(line, {"COUNT:", "Offset:", "[unknown]:", "strlen:", "dataptr:",
                                      "datalen:", "datalen2:", "0:"});
       },
       dim, plain},
      {"the name line", [](std::string_view line) { return LabelThenSpace(line, {"NAME:"}); }, dim,
       bold},
      {"the dump line",
       [](std::string_view line) { return line == "dump:" ? WholeLine(line) : std::nullopt; }, dim,
       any},
      {"a row",  // XXXXXXXX+XXXXXXXX: in upper-case hex digits
       [](std::string_view line) -> std::optional<LabelSplit> {
         constexpr size_t kLabel = 18;
         if (line.size() <= kLabel || !AreUpperHexDigits(line.substr(0, 8)) || line[8] != '+' ||
             !AreUpperHexDigits(line.substr(9, 8)) || line[17] != ':') {
           return std::nullopt;
         }
         return LabelThenSpace(line, {line.substr(0, kLabel)});
       },
       dim, not_dim},
  };
  const Shown shown = RenderBasic(out);
  const auto all = [&](size_t from, size_t n, Has has) {
    for (size_t i = from; i < from + n; ++i) {
      if (!has(shown.looks[i])) return false;
    }
    return true;
  };
  size_t start = 0;
  for (size_t end = shown.text.find('\n'); end != std::string::npos;
       start = end + 1, end = shown.text.find('\n', start)) {
    const std::string line = shown.text.substr(start, end - start);
    const std::string at = where + ": \"" + line + "\"";
    EXPECT_TRUE(shown.looks[end].plain()) << at << ": colour still on at the line end";
    for (const auto& kind : kinds) {
      const std::optional<LabelSplit> split = kind.split(line);
      if (!split) continue;
      const size_t label = start;
      const size_t label_length = split->label_length;
      const size_t rest = start + split->rest_from;
      const size_t rest_length = line.size() - split->rest_from;
      EXPECT_TRUE(all(label, label_length, kind.label)) << at << ": " << kind.what << "'s label";
      EXPECT_TRUE(all(rest, rest_length, kind.rest)) << at << ": after " << kind.what << "'s label";
      break;
    }
  }
}

TEST(ColourRun, DamagedFilesAndEveryFieldLineKeepTheStatusTextAndTheReadmesColours) {
  TempDir dir;
  const std::vector<Item> items = {{"first", "\x01\x02 abc\x80\xff"}, {"second", "xyz"}};
  const std::string good = BuildContainer(items);
  const auto changed = [&](size_t k, auto change) {
    std::string bytes = good;
    DirectoryEntry entry = EntryAt(bytes, k);
    change(entry, bytes.size());
    PutEntry(bytes, k, entry);
    return bytes;
  };
  const struct {
    const char* name;
    std::string bytes;
    int status;
    const char* failure;        // the plain output's last line
    bool list_reads_it = true;  // list mode reads no data
  } cases[] = {
      {"every field line",
       changed(0,
               [](DirectoryEntry& e, size_t) {
                 e.datalen2 = e.datalen + 1;
                 e.zero1 = 0x11;
                 e.zero2 = 0x22;
               }),
       0, nullptr},
      {"a name past the end",
       changed(1,
               [](DirectoryEntry& e, size_t size) {
                 e.name_offset = static_cast<uint32_t>(size - 2);
                 e.strlen = 10;
               }),
       1, kUnexpectedEnd},
      {"a name past the end, not the last entry",
       changed(0,
               [](DirectoryEntry& e, size_t size) {
                 e.name_offset = static_cast<uint32_t>(size - 2);
                 e.strlen = 10;
               }),
       1, kUnexpectedEnd},
      {"data past the end", changed(1, [](DirectoryEntry& e, size_t) { e.datalen = 40; }), 1,
       kUnexpectedEnd, false},
      {"a cut directory", good.substr(0, EntryOffset(1) + 10), 1, kUnexpectedEnd},
      {"a bad signature", "not a container", 1, kBadSignature},
      {"a bad version", HeaderBytes(kSignature, 7), 1, kBadVersion},
  };
  for (const auto& c : cases) {
    const std::string file = dir.Write("c.ctr", c.bytes);
    for (const bool list_mode : {false, true}) {
      const std::vector<std::string> args =
          list_mode ? std::vector<std::string>{"-l", file} : std::vector<std::string>{file};
      const std::string where = std::string(c.name) + (list_mode ? " -l" : "");
      ProcessOptions coloured;
      coloured.env = {{"CLICOLOR_FORCE", "1"}};
      ProcessOptions plain;
      plain.env = {{"CLICOLOR_FORCE", "1"}, {"NO_COLOR", "1"}};
      const ProcessResult result = RunPelmar(args, coloured);
      const ProcessResult expected = RunPelmar(args, plain);
      const bool read = !list_mode || c.list_reads_it;
      EXPECT_EQ(expected.status, read ? c.status : 0) << where;
      if (c.failure != nullptr && read) {
        EXPECT_TRUE(expected.out.ends_with(c.failure)) << where << ":\n" << expected.out;
      } else if (!list_mode) {
        EXPECT_NE(expected.out.find("datalen2: "), std::string::npos) << where;
        EXPECT_NE(expected.out.find("\n0: 00000011\n0: 00000022\n"), std::string::npos) << where;
      }
      EXPECT_EQ(result.status, expected.status) << where;
      EXPECT_NE(result.out, expected.out) << where << ": no colour";
      EXPECT_EQ(WithoutSgr(result.out), expected.out) << where;
      ExpectColourWhereTheReadmeSaysIt(result.out, where);
    }
  }
  // The missing file, and no file at all.
  ProcessOptions coloured;
  coloured.env = {{"CLICOLOR_FORCE", "1"}};
  const ProcessResult missing = RunPelmar({dir.path() + "/missing.ctr"}, coloured);
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(
      WithoutSgr(missing.out).ends_with("pelmar: Can't open file " + dir.path() + "/missing.ctr\n"))
      << missing.out;
  ExpectColourWhereTheReadmeSaysIt(missing.out, "a missing file");
  const ProcessResult none = RunPelmar({}, coloured);
  EXPECT_EQ(none.status, 1);
  const Shown shown = RenderBasic(none.out);
  const size_t please = shown.text.find(kPleaseSpecify);
  ASSERT_NE(please, std::string::npos) << none.out;
  for (size_t i = please; i + 1 < shown.text.size(); ++i) {
    EXPECT_TRUE(shown.looks[i].red()) << "\"" << shown.text << "\" at " << i;
  }
}

}  // namespace
}  // namespace pelmar::testing
