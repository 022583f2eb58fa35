// Full rows with NEON (Advanced SIMD), for ARM processors that have it: hex
// digits by table lookups of the nibbles, and the groups "HL " stored
// interleaved from the two digit vectors and a vector of blanks.
#include "dump/vector_rows.h"

#if defined(PELMAR_ROWS_NEON)
#include <arm_neon.h>

#include <cstring>

#include "dump/row_layout.h"

// Everything here but the entry point has internal linkage: this file alone
// is compiled with NEON enabled, and no code of it may stand in for an inline
// function of another file.
namespace pelmar {
namespace {

// The label from byte 3 on: the prefix's last six characters, the offset's
// eight digits and ": ". Indices 0-7 are the offset's high-nibble digits,
// 8-15 its low-nibble ones, 16 and up the label text (the prefix and ": ").
constexpr uint8_t kLabelFrom3[16] = {16 + 3, 16 + 4, 16 + 5, 16 + 6, 16 + 7, 16 + 8, 0,      8, 1,
                                     9,      2,      10,     3,      11,     16 + 9, 16 + 10};

struct Constants {
  uint8x16_t digits, nibble, blanks, first_shown, shown_count, dot, label_index, label_text;
};

// v's sixteen bytes looked up in the sixteen-entry table.
inline uint8x16_t Lookup(uint8x16_t table, uint8x16_t v) {
#if defined(__aarch64__)
  return vqtbl1q_u8(table, v);
#else
  const uint8x8x2_t halves = {{vget_low_u8(table), vget_high_u8(table)}};
  return vcombine_u8(vtbl2_u8(halves, vget_low_u8(v)), vtbl2_u8(halves, vget_high_u8(v)));
#endif
}

// The sixteen label bytes from byte 3 on, from the offset's digit vectors
// (low eight lanes) and the label text.
inline uint8x16_t LabelFrom3(const Constants& c, uint8x16_t top, uint8x16_t bottom) {
#if defined(__aarch64__)
  const uint8x16_t digits = vcombine_u8(vget_low_u8(top), vget_low_u8(bottom));
  const uint8x16x2_t table = {{digits, c.label_text}};
  return vqtbl2q_u8(table, c.label_index);
#else
  const uint8x8x4_t table = {{vget_low_u8(top), vget_low_u8(bottom), vget_low_u8(c.label_text),
                              vget_high_u8(c.label_text)}};
  return vcombine_u8(vtbl4_u8(table, vget_low_u8(c.label_index)),
                     vtbl4_u8(table, vget_high_u8(c.label_index)));
#endif
}

inline char* PutFullRowNeon(const Constants& c, uint32_t prefix_start, char* p, uint32_t row_offset,
                            const uint8_t* bytes) {
  // Label: the prefix's first four characters, then the rest in one store.
  const uint8x16_t offset = vreinterpretq_u8_u32(vdupq_n_u32(__builtin_bswap32(row_offset)));
  const uint8x16_t label = LabelFrom3(c, Lookup(c.digits, vshrq_n_u8(offset, 4)),
                                      Lookup(c.digits, vandq_u8(offset, c.nibble)));
  std::memcpy(p, &prefix_start, 4);
  vst1q_u8(reinterpret_cast<uint8_t*>(p + 3), label);

  const uint8x16_t data = vld1q_u8(bytes);
  const uint8x16x3_t groups = {{Lookup(c.digits, vshrq_n_u8(data, 4)),
                                Lookup(c.digits, vandq_u8(data, c.nibble)), c.blanks}};
  vst3q_u8(reinterpret_cast<uint8_t*>(p + kGroupsAt), groups);
  p[kBarAt] = '|';
  p[kBarAt + 1] = ' ';
  // Shown when data - 0x20 < 0x5F, that is 0x20..0x7E.
  const uint8x16_t shown = vcltq_u8(vsubq_u8(data, c.first_shown), c.shown_count);
  vst1q_u8(reinterpret_cast<uint8_t*>(p + kColumnAt), vbslq_u8(shown, data, c.dot));
  p[kFullRowEndAt] = '\n';
  return p + kMaxRowText;
}

}  // namespace

char* PutFullRowsNeon(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                      size_t count) {
  constexpr uint8_t kDigits[16] = {'0', '1', '2', '3', '4', '5', '6', '7',
                                   '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  uint8_t label_text[16] = {};
  std::memcpy(label_text, prefix, kPrefixSize);
  label_text[kPrefixSize] = ':';
  label_text[kPrefixSize + 1] = ' ';
  Constants c{};
  c.digits = vld1q_u8(kDigits);
  c.nibble = vdupq_n_u8(0x0F);
  c.blanks = vdupq_n_u8(' ');
  c.first_shown = vdupq_n_u8(0x20);
  c.shown_count = vdupq_n_u8(0x7F - 0x20);
  c.dot = vdupq_n_u8('.');
  c.label_index = vld1q_u8(kLabelFrom3);
  c.label_text = vld1q_u8(label_text);
  uint32_t prefix_start = 0;
  std::memcpy(&prefix_start, prefix, 4);
  for (size_t row = 0; row < count; ++row) {
    p = PutFullRowNeon(c, prefix_start, p, row_offset, bytes);
    bytes += kRowBytes;
    row_offset += static_cast<uint32_t>(kRowBytes);
  }
  return p;
}

}  // namespace pelmar
#endif
