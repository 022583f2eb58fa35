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
      // Where the well-formed ranges end, from both sides.
      {"an overlong form after E0", "\xE0\x80\x80", "???", "???", "\xE0??"},
      {"the last overlong form after E0", "\xE0\x9F\xBF", "???", "???", "\xE0?\xBF"},
      {"an overlong form after F0", "\xF0\x8F\xBF\xBF", "????", "????", "\xF0?\xBF\xBF"},
      {"lead C1", "\xC1\x81", "??", "??", "\xC1?"},
      {"lead F5", "\xF5\x80\x80\x80", "????", "????", "\xF5???"},
      {"the lowest three-byte form after E1", "\xE1\x80\x80", "\xE1\x80\x80", "???", "\xE1??"},
      {"the lowest four-byte form after F1", "\xF1\x80\x80\x80", "\xF1\x80\x80\x80", "????",
       "\xF1???"},
      {"a second byte of DEL", "\xC3\x7F", "??", "??", "\xC3?"},
      {"a second byte of C0", "\xC3\xC0", "??", "??", "\xC3\xC0"},
      {"continuation bytes alone", "\x80\x80\x80\x80", "????", "????", "????"},
      // A lead whose sequence breaks off: reading goes on at the next byte.
      {"a lead before ASCII",
       "\xC3"
       "A",
       "?A", "?A",
       "\xC3"
       "A"},
      {"a lead before ESC", "\xC3\x1B[2J", "??[2J", "??[2J", "\xC3?[2J"},
      {"a three-byte lead before ESC", "\xE2\x82\x1B[2J", "???[2J", "???[2J", "\xE2??[2J"},
      {"a bad third byte",
       "\xE2\x82"
       "A",
       "??A", "??A",
       "\xE2?"
       "A"},
      {"a bad fourth byte", "\xF0\x9F\x98\x41", "???A", "???A", "\xF0??A"},
      {"a lead before a whole sequence", "\xC3\xC3\xA9", "?\xC3\xA9", "???", "\xC3\xC3\xA9"},
      {"the ends of C0 and DEL", "\x01\x1F \x7E\x7F", "?? ~?", "?? ~?", "?? ~?"},
      // The controls of bidirectional text, which would make a name read as
      // another: the right-to-left override, an isolate and its end, and
      // the right-to-left and Arabic letter marks.
      {"every bidirectional control",
       "\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\xE2"
       "\x80\xAE\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
       "????????????", std::string(35, '?'),
       "\xD8?\xE2??\xE2??\xE2?\xAA\xE2?\xAB\xE2?\xAC\xE2?\xAD\xE2?\xAE\xE2?\xA6\xE2?\xA7\xE2?"
       "\xA8\xE2?\xA9"},
      {"a right-to-left override", "a\xE2\x80\xAEtxt.exe", "a?txt.exe", "a???txt.exe",
       "a\xE2?\xAEtxt.exe"},
      {"a right-to-left isolate and its end",
       "\xE2\x81\xA7"
       "ab\xE2\x81\xA9",
       "?ab?", "???ab???",
       "\xE2?\xA7"
       "ab\xE2?\xA9"},
      {"the right-to-left and Arabic letter marks",
       "\xE2\x80\x8F"
       "1\xD8\x9C",
       "?1?", "???1??",
       "\xE2??"
       "1\xD8?"},
  };
}

}  // namespace pelmar::testing
