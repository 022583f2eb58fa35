/*
 * Decodes UTF-8 a byte at a time, keeping its state between calls so that text may be split
 * anywhere. Start takes the length and the second byte's range from the lead byte, Encode adds six
 * bits for each further byte, and Append writes the finished code point. Finish must follow the
 * last piece, or a cut sequence is never shown.
 */
#include "terminal/utf16_text.h"

namespace pelmar {
namespace {

void Append(uint32_t code_point, std::u16string* out) {
  if (code_point < 0x10000) {
    out->push_back(static_cast<char16_t>(code_point));
    return;
  }
  // U+1F600 leaves 0xF600, which gives the pair 0xD83D 0xDE00.
  code_point -= 0x10000;
  out->push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
  out->push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
}

}  // namespace

void Utf16Encoder::Start(uint8_t byte, std::u16string* out) {
  const Utf8Sequence sequence = Utf8SequenceFrom(byte);
  if (sequence.length <= 1) {
    out->push_back(sequence.length == 1 ? byte : u'?');
    return;
  }
  seen_ = 1;
  needed_ = sequence.length - 1u;
  code_point_ = sequence.LeadBits(byte);
  low_ = sequence.low;
  high_ = sequence.high;
}

void Utf16Encoder::Encode(std::string_view text, std::u16string* out) {
  out->reserve(out->size() + text.size());
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (seen_ == 0) {
      Start(byte, out);
      continue;
    }
    if (byte < low_ || byte > high_) {
      // Not the sequence it began as: its bytes so far are shown as they
      // would be masked, and this byte starts afresh.
      out->append(seen_, u'?');
      seen_ = 0;
      needed_ = 0;
      Start(byte, out);
      continue;
    }
    code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
    // Only the second byte's range depends on the lead.
    low_ = kContinuationLow;
    high_ = kContinuationHigh;
    ++seen_;
    if (--needed_ == 0) {
      Append(code_point_, out);
      seen_ = 0;
    }
  }
}

void Utf16Encoder::Finish(std::u16string* out) {
  out->append(seen_, u'?');
  seen_ = 0;
  needed_ = 0;
}

}  // namespace pelmar
