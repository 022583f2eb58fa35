// UTF-8 text turned into UTF-16 a piece at a time, for a console that is
// written in UTF-16 whatever its code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/utf8_sequence.h"

namespace pelmar {

class Utf16Encoder {
 public:
  // Appends the UTF-16 of text to out. A sequence cut at text's end is held
  // back and completed by the first bytes of the next call. Each byte of a
  // sequence that is not well-formed UTF-8 becomes '?', as on a terminal the
  // bytes of a name do.
  void Encode(std::string_view text, std::u16string* out);

  // Ends the text: each byte still held back becomes '?'.
  void Finish(std::u16string* out);

  // Bytes of a cut sequence held back.
  size_t held() const { return seen_; }

 private:
  void Start(uint8_t byte, std::u16string* out);

  uint32_t code_point_ = 0;
  size_t seen_ = 0;                 // bytes of the current sequence so far
  size_t needed_ = 0;               // bytes still to come
  uint8_t low_ = kContinuationLow;  // the range of the next byte
  uint8_t high_ = kContinuationHigh;
};

}  // namespace pelmar
