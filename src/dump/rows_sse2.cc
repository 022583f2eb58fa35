// Full rows with SSE2, which every x86-64 processor and most 32-bit ones have.
#include "dump/vector_rows.h"

#if defined(PELMAR_ROWS_SSE2)
#include <emmintrin.h>

#include <cstring>

#include "dump/row_layout.h"

// Everything here but the entry point has internal linkage: on 32-bit x86
// this file alone is compiled with SSE2 enabled, and no code of it may stand
// in for an inline function of another file.
namespace pelmar {
namespace {

// The hex digits of the nibbles n (0-15 in each byte).
inline __m128i Digits(__m128i n) {
  const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(n, _mm_set1_epi8(9)), _mm_set1_epi8(7));
  return _mm_add_epi8(_mm_add_epi8(n, _mm_set1_epi8('0')), letter);
}

// "HLHL..." for the sixteen bytes of v: pairs of 0-7 in the first, 8-15 in
// the second.
inline void HexPairs(__m128i v, __m128i* low, __m128i* high) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i top = Digits(_mm_and_si128(_mm_srli_epi16(v, 4), nibble));
  const __m128i bottom = Digits(_mm_and_si128(v, nibble));
  *low = _mm_unpacklo_epi8(top, bottom);
  *high = _mm_unpackhi_epi8(top, bottom);
}

// Stores four groups from their pairs widened to "XX  " lanes, each 64-bit half
// packed to "XX XX " in its low six bytes and stored at at and at + 6 (each
// store's last two bytes are overwritten by the next one's).
inline void PutFourGroups(char* at, __m128i wide) {
  constexpr int kHighByte = static_cast<int>(0xFF000000u);
  const __m128i packed = _mm_or_si128(
      _mm_and_si128(wide, _mm_set_epi32(0, 0xFFFFFF, 0, 0xFFFFFF)),
      _mm_and_si128(_mm_srli_epi64(wide, 8), _mm_set_epi32(0xFFFF, kHighByte, 0xFFFF, kHighByte)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(at), packed);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(at + 6), _mm_unpackhi_epi64(packed, packed));
}

// A full row computed sixteen bytes at a time: hex digits from the nibbles by
// comparison, groups widened to four bytes and packed back to three, the
// printable column by a masked select. Stores overlap; each later one
// overwrites the spare bytes of the one before.
inline char* PutFullRowSse2(__m128i prefix, char* p, uint32_t row_offset, const uint8_t* bytes) {
  __m128i offset_pairs;
  __m128i unused;
  HexPairs(_mm_cvtsi32_si128(static_cast<int>(__builtin_bswap32(row_offset))), &offset_pairs,
           &unused);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), prefix);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + kPrefixSize),
                   _mm_or_si128(_mm_move_epi64(offset_pairs),
                                _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, ':', ' ', 0, 0, 0, 0, 0, 0)));

  const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  __m128i pairs[2];
  HexPairs(data, &pairs[0], &pairs[1]);
  const __m128i blanks = _mm_set1_epi8(' ');
  char* groups = p + kGroupsAt;
  for (size_t half = 0; half < 2; ++half) {
    PutFourGroups(groups + 24 * half, _mm_unpacklo_epi16(pairs[half], blanks));
    PutFourGroups(groups + 24 * half + 12, _mm_unpackhi_epi16(pairs[half], blanks));
  }
  p[kBarAt] = '|';
  p[kBarAt + 1] = ' ';
  const __m128i shown = _mm_and_si128(_mm_cmpgt_epi8(data, _mm_set1_epi8(0x1F)),
                                      _mm_cmplt_epi8(data, _mm_set1_epi8(0x7F)));
  const __m128i column =
      _mm_or_si128(_mm_and_si128(shown, data), _mm_andnot_si128(shown, _mm_set1_epi8('.')));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + kColumnAt), column);
  p[kFullRowEndAt] = '\n';
  return p + kMaxRowText;
}

}  // namespace

char* PutFullRowsSse2(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                      size_t count) {
  char prefix_bytes[16] = {};
  std::memcpy(prefix_bytes, prefix, kPrefixSize);
  const __m128i prefix_vector = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prefix_bytes));
  for (size_t row = 0; row < count; ++row) {
    p = PutFullRowSse2(prefix_vector, p, row_offset, bytes);
    bytes += kRowBytes;
    row_offset += static_cast<uint32_t>(kRowBytes);
  }
  return p;
}

}  // namespace pelmar
#endif
