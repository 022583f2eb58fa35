#include "utf16_text.h"

namespace pelmar {
namespace {

void Append(uint32_t code_point, std::u16string* out) {
  if (code_point < 0x10000) {
    out->push_back(static_cast<char16_t>(code_point));
    return;
  }
  code_point -= 0x10000;
  out->push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
  out->push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
}

}  // namespace

// The lead byte decides the length and the range of the second byte, which
// excludes overlong forms, surrogates and code points past U+10FFFF.
void Utf16Encoder::Start(uint8_t byte, std::u16string* out) {
  low_ = 0x80;
  high_ = 0xBF;
  if (byte < 0x80) {
    out->push_back(byte);
    return;
  }
  if (byte >= 0xC2 && byte <= 0xDF) {
    needed_ = 1;
    code_point_ = byte & 0x1Fu;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    needed_ = 2;
    code_point_ = byte & 0x0Fu;
    if (byte == 0xE0) low_ = 0xA0;
    if (byte == 0xED) high_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    needed_ = 3;
    code_point_ = byte & 0x07u;
    if (byte == 0xF0) low_ = 0x90;
    if (byte == 0xF4) high_ = 0x8F;
  } else {
    out->push_back(u'?');
    return;
  }
  seen_ = 1;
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
    low_ = 0x80;
    high_ = 0xBF;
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
