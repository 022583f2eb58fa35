// Names that a terminal must not take as controls, and how each masking rule
// shows them.
#pragma once

#include <string>
#include <vector>

namespace pelmar::testing {

struct NameCase {
  const char* what;
  std::string name;
  std::string utf8, ascii, single_byte;  // as each rule shows it
};

inline std::vector<NameCase> NameCases() {
  const std::string cut_at_255 = std::string(253, 'a') + "\xE2\x82\xAC";  // cut inside the euro
  const std::string shown_255 = std::string(253, 'a');
  return {
      {"CSI as UTF-8",
       "x\xC2\x9B"
       "2J",
       "x?2J", "x??2J", "x\xC2?2J"},
      {"a lone CSI byte",
       "\x9B"
       "2J",
       "?2J", "?2J", "?2J"},
      {"U with circumflex, 9B second", "\xC3\x9B", "\xC3\x9B", "??", "\xC3?"},
      {"a cut sequence", "a\xE2\x82", "a??", "a??", "a\xE2?"},
      {"the euro sign",
       "\xE2\x82\xAC"
       "5",
       "\xE2\x82\xAC"
       "5",
       "???5",
       "\xE2?\xAC"
       "5"},
      {"an emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "????", "\xF0???"},
      {"NEL as UTF-8", "\xC2\x85", "?", "??", "\xC2?"},
      {"an overlong slash", "\xC0\xAF", "??", "??", "\xC0\xAF"},
      {"a surrogate", "\xED\xA0\x80", "???", "???", "\xED\xA0?"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "????", "????", "\xF4???"},
      {"ESC and BEL",
       "\x1B]0;t\x07"
       "end",
       "?]0;t?end", "?]0;t?end", "?]0;t?end"},
      {"A0 and FF", "\xA0\xFF", "??", "??", "\xA0\xFF"},
      {"plain text", "readme.txt", "readme.txt", "readme.txt", "readme.txt"},
      {"a name cut at 255 inside a sequence", cut_at_255, shown_255 + "??", shown_255 + "??",
       shown_255 + "\xE2?"},
  };
}

}  // namespace pelmar::testing
