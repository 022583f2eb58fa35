// How an item's name reaches the output.
#pragma once

#include <string_view>

#include "terminal/output.h"

namespace pelmar {

// How names are shown. Into pipes and files every byte goes out as it is; on
// a terminal, what the terminal's character set would take as a control, or
// cannot show, becomes '?', so that a name cannot steer the terminal or
// reorder the text around it. Every
// masking rule shows the bytes 0x01-0x1F and 0x7F as '?'.
enum class NameRule {
  kExact,       // not a terminal
  kUtf8,        // valid UTF-8 as it is, but the C1 controls U+0080-U+009F and the
                // bidirectional controls (U+061C, U+200E, U+200F, U+202A-U+202E,
                // U+2066-U+2069) each one '?'; each other byte '?'
  kAscii,       // every byte from 0x80 on is '?'
  kSingleByte,  // ISO 8859 and the like: 0x80-0x9F, the C1 controls, are '?'
};

// The rule for a terminal whose locale has this character set (the name
// nl_langinfo(CODESET) gives).
NameRule NameRuleForCodeset(std::string_view codeset);

void WriteName(Output& out, std::string_view name, NameRule rule);

}  // namespace pelmar
