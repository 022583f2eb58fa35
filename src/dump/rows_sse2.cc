// Full rows with SSE2, which every x86-64 processor has.
#include "dump/vector_rows.h"

#if defined(__x86_64__)
#include <emmintrin.h>

#include <cstring>

#include "dump/row_layout.h"

namespace pelmar {
namespace {

// A full row computed sixteen bytes at a time: hex digits from the nibbles,
// groups widened to four bytes ("XX  ") and packed back to three in general
// registers, the printable column by a masked select. Stores overlap; each
// later one overwrites the spare bytes of the one before.
inline char* PutFullRowSse2(char* p, const char* prefix, uint32_t row_offset,
                            const uint8_t* bytes) {
  char* const row = p;
  p = PutLabel(p, prefix, row_offset);
  const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const auto digit = [](__m128i n) {
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(n, _mm_set1_epi8(9)), _mm_set1_epi8(7));
    return _mm_add_epi8(_mm_add_epi8(n, _mm_set1_epi8('0')), letter);
  };
  const __m128i high = digit(_mm_and_si128(_mm_srli_epi16(data, 4), nibble));
  const __m128i low = digit(_mm_and_si128(data, nibble));
  const __m128i pairs[2] = {_mm_unpacklo_epi8(high, low), _mm_unpackhi_epi8(high, low)};
  const __m128i blanks = _mm_set1_epi8(' ');
  for (size_t half = 0; half < 2; ++half) {
    const __m128i wide[2] = {_mm_unpacklo_epi16(pairs[half], blanks),
                             _mm_unpackhi_epi16(pairs[half], blanks)};
    for (size_t quarter = 0; quarter < 2; ++quarter) {
      const auto first = static_cast<uint64_t>(_mm_cvtsi128_si64(wide[quarter]));
      const auto second = static_cast<uint64_t>(
          _mm_cvtsi128_si64(_mm_unpackhi_epi64(wide[quarter], wide[quarter])));
      // Two "XX  " lanes in a word become "XX XX " in its low six bytes.
      const uint64_t packed[2] = {(first & 0xFFFFFF) | ((first >> 8) & 0xFFFFFF000000),
                                  (second & 0xFFFFFF) | ((second >> 8) & 0xFFFFFF000000)};
      char* at = row + kGroupsAt + 24 * half + 12 * quarter;
      std::memcpy(at, &packed[0], 8);
      std::memcpy(at + 6, &packed[1], 8);
    }
  }
  row[kBarAt] = '|';
  row[kBarAt + 1] = ' ';
  const __m128i shown = _mm_and_si128(_mm_cmpgt_epi8(data, _mm_set1_epi8(0x1F)),
                                      _mm_cmplt_epi8(data, _mm_set1_epi8(0x7F)));
  const __m128i column =
      _mm_or_si128(_mm_and_si128(shown, data), _mm_andnot_si128(shown, _mm_set1_epi8('.')));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(row + kColumnAt), column);
  row[kFullRowEndAt] = '\n';
  return row + kMaxRowText;
}

}  // namespace

char* PutFullRowsSse2(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                      size_t count) {
  for (size_t row = 0; row < count; ++row) {
    p = PutFullRowSse2(p, prefix, row_offset, bytes);
    bytes += kRowBytes;
    row_offset += static_cast<uint32_t>(kRowBytes);
  }
  return p;
}

}  // namespace pelmar
#endif
