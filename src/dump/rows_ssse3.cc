// Full rows with SSSE3 byte shuffles, for x86 processors that have them.
#include "dump/vector_rows.h"

#if defined(PELMAR_ROWS_SSSE3)
#include <tmmintrin.h>

#include <cstring>

#include "dump/row_layout.h"

// Everything here but the entry point has internal linkage: this file alone
// is compiled with SSSE3 enabled, and no code of it may stand in for an
// inline function of another file.
namespace pelmar {
namespace {

// Where each of the 3 * kRowBytes group characters comes from: index i into the hex
// pairs "HLHL..." of the row's bytes, or -1 for the blank after each pair.
// The middle sixteen take pairs 5 to 12, the last sixteen pairs 8 to 15.
alignas(16) constexpr int8_t kGroupsLow[16] = {0,  1, -1, 2,  3, -1, 4,  5,
                                               -1, 6, 7,  -1, 8, 9,  -1, 10};
alignas(16) constexpr int8_t kGroupsMiddle[16] = {1, -1, 2,  3, -1, 4,  5,  -1,
                                                  6, 7,  -1, 8, 9,  -1, 10, 11};
alignas(16) constexpr int8_t kGroupsHigh[16] = {-1, 6,  7,  -1, 8,  9,  -1, 10,
                                                11, -1, 12, 13, -1, 14, 15, -1};

struct Constants {
  __m128i digits, nibble, low, middle, high, low_blanks, middle_blanks, high_blanks;
  __m128i dot, label_end;
};

__m128i Load(const int8_t* bytes) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

// ' ' where the shuffle leaves a blank (index -1 gives 0), else 0.
__m128i Blanks(__m128i shuffle) {
  return _mm_and_si128(_mm_cmpeq_epi8(shuffle, _mm_set1_epi8(-1)), _mm_set1_epi8(' '));
}

Constants MakeConstants() {
  Constants c{};
  c.digits =
      _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
  c.nibble = _mm_set1_epi8(0x0F);
  c.low = Load(kGroupsLow);
  c.middle = Load(kGroupsMiddle);
  c.high = Load(kGroupsHigh);
  c.low_blanks = Blanks(c.low);
  c.middle_blanks = Blanks(c.middle);
  c.high_blanks = Blanks(c.high);
  c.dot = _mm_set1_epi8('.');
  // ": " after the eight digits of the row offset.
  c.label_end = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, ':', ' ', 0, 0, 0, 0, 0, 0);
  return c;
}

// "HLHL..." for the sixteen bytes of v: pairs of 0-7 in the first result,
// 8-15 in the second.
inline void HexPairs(const Constants& c, __m128i v, __m128i* low, __m128i* high) {
  const __m128i top = _mm_shuffle_epi8(c.digits, _mm_and_si128(_mm_srli_epi16(v, 4), c.nibble));
  const __m128i bottom = _mm_shuffle_epi8(c.digits, _mm_and_si128(v, c.nibble));
  *low = _mm_unpacklo_epi8(top, bottom);
  *high = _mm_unpackhi_epi8(top, bottom);
}

inline char* PutFullRowSsse3(const Constants& c, __m128i prefix, char* p, uint32_t row_offset,
                             const uint8_t* bytes) {
  // Label: the prefix, then the row offset's digits and ": " in one store
  // that the groups partly overwrite.
  __m128i offset_pairs;
  __m128i unused;
  HexPairs(c, _mm_cvtsi32_si128(static_cast<int>(__builtin_bswap32(row_offset))), &offset_pairs,
           &unused);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), prefix);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + kPrefixSize),
                   _mm_or_si128(_mm_move_epi64(offset_pairs), c.label_end));

  const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  __m128i pairs_low;
  __m128i pairs_high;
  HexPairs(c, data, &pairs_low, &pairs_high);
  const __m128i pairs_middle = _mm_alignr_epi8(pairs_high, pairs_low, 10);
  char* groups = p + kGroupsAt;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(groups),
                   _mm_or_si128(_mm_shuffle_epi8(pairs_low, c.low), c.low_blanks));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(groups + 16),
                   _mm_or_si128(_mm_shuffle_epi8(pairs_middle, c.middle), c.middle_blanks));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(groups + 32),
                   _mm_or_si128(_mm_shuffle_epi8(pairs_high, c.high), c.high_blanks));

  p[kBarAt] = '|';
  p[kBarAt + 1] = ' ';
  const __m128i shown = _mm_and_si128(_mm_cmpgt_epi8(data, _mm_set1_epi8(0x1F)),
                                      _mm_cmplt_epi8(data, _mm_set1_epi8(0x7F)));
  const __m128i column = _mm_or_si128(_mm_and_si128(shown, data), _mm_andnot_si128(shown, c.dot));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + kColumnAt), column);
  p[kFullRowEndAt] = '\n';
  return p + kMaxRowText;
}

}  // namespace

char* PutFullRowsSsse3(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                       size_t count) {
  const Constants c = MakeConstants();
  char prefix_bytes[16] = {};
  std::memcpy(prefix_bytes, prefix, kPrefixSize);
  const __m128i prefix_vector = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prefix_bytes));
  for (size_t row = 0; row < count; ++row) {
    p = PutFullRowSsse3(c, prefix_vector, p, row_offset, bytes);
    bytes += kRowBytes;
    row_offset += static_cast<uint32_t>(kRowBytes);
  }
  return p;
}

}  // namespace pelmar
#endif
