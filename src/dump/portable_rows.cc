#include "dump/portable_rows.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <memory>
#include <numeric>
#include <utility>

namespace pelmar {
namespace {

// Where an unaligned store would trap or be slow (or the compiler makes byte
// stores of it), every row is built in aligned words instead. The build
// decides which targets those are (PELMAR_ALIGNED_STORES_ONLY).
#if defined(PELMAR_ALIGNED_STORES_ONLY)
constexpr bool kAlignedStoresOnly = true;
#else
constexpr bool kAlignedStoresOnly = false;
#endif

constexpr bool kLittle = std::endian::native == std::endian::little;

// v's bytes moved by bytes later (or earlier) in memory; by < sizeof v.
template <typename Word>
constexpr Word Later(Word v, size_t by) {
  return kLittle ? static_cast<Word>(v << (8 * by)) : static_cast<Word>(v >> (8 * by));
}
template <typename Word>
constexpr Word Earlier(Word v, size_t by) {
  return kLittle ? static_cast<Word>(v >> (8 * by)) : static_cast<Word>(v << (8 * by));
}

// A word whose first byte in memory is b, the rest 0.
template <typename Word>
constexpr Word First(uint8_t b) {
  return kLittle ? Word{b} : static_cast<Word>(Word{b} << (8 * (sizeof(Word) - 1)));
}

// The first n characters of text in a word, the rest 0.
template <typename Word>
constexpr Word Piece(const char* text, size_t n) {
  Word word = 0;
  for (size_t i = 0; i < n; ++i) word |= Later(First<Word>(static_cast<uint8_t>(text[i])), i);
  return word;
}

// The group "HL " of each byte value in a word's first three bytes, the rest 0.
template <typename Word>
struct GroupTable {
  Word group[256];
};

// The same groups `at` bytes later in the word.
template <typename Word, size_t at = 0>
constexpr GroupTable<Word> MakeGroupTable() {
  GroupTable<Word> table{};
  for (size_t value = 0; value < 256; ++value) {
    table.group[value] = Later(Piece<Word>(kHex.group[value].data(), 3), at);
  }
  return table;
}

template <typename Word>
constexpr GroupTable<Word> kGroups = MakeGroupTable<Word>();

// For the second group of a pair, so that it needs no shift.
template <typename Word>
constexpr GroupTable<Word> kSecondGroups = MakeGroupTable<Word, 3>();

// A word whose every byte is b.
template <typename Word = uint64_t>
constexpr Word Each(uint8_t b) {
  return static_cast<Word>(b * (~Word{0} / 0xFF));
}

// The printable column of the bytes of x, every byte at once: the byte where
// it is 0x20..0x7E, else '.'.
template <typename Word>
inline Word Column(Word x) {
  const Word low7 = x & Each<Word>(0x7F);
  // In each byte's top bit: at least 0x20 (of the low seven bits), and
  // neither 0x7F nor 0x80 and above.
  const Word shown =
      (low7 + Each<Word>(0x60)) & ~((low7 + Each<Word>(0x01)) | x) & Each<Word>(0x80);
  const Word mask = (shown >> 7) * 0xFF;  // 0xFF in the bytes shown
  return ((x ^ Each<Word>('.')) & mask) ^ Each<Word>('.');
}

// The 8 hex digits of value, as they lie in memory on this machine.
inline uint64_t OffsetDigits(uint32_t value) {
  const uint64_t v = value;
  uint64_t nibbles;  // one a byte lane, the first in memory the most significant
  if constexpr (std::endian::native == std::endian::little) {
    const uint64_t bytes =
        (v >> 24) | ((v >> 16 & 0xFF) << 16) | ((v >> 8 & 0xFF) << 32) | ((v & 0xFF) << 48);
    nibbles = ((bytes >> 4) & 0x000F000F000F000Fu) | ((bytes & 0x000F000F000F000Fu) << 8);
  } else {
    uint64_t bytes = ((v << 16) & 0x0000FFFF00000000u) | (v & 0xFFFF);
    bytes = ((bytes << 8) & 0x00FF000000FF0000u) | (bytes & 0x000000FF000000FFu);
    nibbles = ((bytes << 4) & 0x0F000F000F000F00u) | (bytes & 0x000F000F000F000Fu);
  }
  // '0' + n, and 7 more for the letters (n + 6 reaches 0x10).
  const uint64_t letters = ((nibbles + Each(0x06)) >> 4) & Each(0x01);
  return nibbles + Each('0') + (letters << 3) - letters;
}

// The digits of the row offsets of a call, row by row. Rows are kRowBytes
// apart, so from one to the next only the second-last digit changes ('9' to
// 'A' a step of 8), unless it wraps and a carry runs on.
class RowDigits {
 public:
  explicit RowDigits(uint32_t row_offset)
      : offset_(row_offset), digits_(OffsetDigits(row_offset)) {}

  uint64_t digits() const { return digits_; }

  void Next() {
    offset_ += static_cast<uint32_t>(kRowBytes);
    const uint32_t second_last = offset_ >> 4 & 0xF;
    if (second_last == 0) {
      digits_ = OffsetDigits(offset_);
    } else {
      digits_ += Later(First<uint64_t>(second_last == 0xA ? 8 : 1), 6);
    }
  }

 private:
  uint32_t offset_;
  uint64_t digits_;
};

inline void Store4(char* p, uint32_t word) { std::memcpy(p, &word, 4); }
inline void Store8(char* p, uint64_t word) { std::memcpy(p, &word, 8); }

inline uint64_t Load8(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  return word;
}

// Each two groups in one eight-byte store, written out rather than looped;
// the last store's spare bytes take the bar.
template <size_t... k>
inline void PutGroupPairs(char* p, const uint8_t* bytes, uint64_t bar, std::index_sequence<k...>) {
  const auto& groups = kGroups<uint64_t>.group;
  const auto& second = kSecondGroups<uint64_t>.group;
  (Store8(p + 6 * k,
          groups[bytes[2 * k]] | second[bytes[2 * k + 1]] | (k + 1 == sizeof...(k) ? bar : 0)),
   ...);
}

}  // namespace

// Whole words built and stored at once, overlapping: the prefix, the label's
// digits, each two groups from the table, the printable column eight bytes
// at a time. Each store's spare bytes are overwritten by the next one.
char* PutFullRowsUnaligned(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                           size_t count) {
  static_assert(kRowBytes == 16 && kGroupsAt == 19 && kBarAt == 67);
  uint64_t prefix_start;
  std::memcpy(&prefix_start, prefix, 8);
  const uint64_t plus = Piece<uint64_t>(prefix + 8, 1);
  // The last digit, the same in every row, then ": ".
  const char label_end[4] = {kHex.pair[row_offset & 0xF][1], ':', ' ', ' '};
  uint32_t label_end_word;
  std::memcpy(&label_end_word, label_end, 4);
  const uint64_t bar = Later(Piece<uint64_t>("| ", 2), 6);
  RowDigits digits(row_offset);
  for (size_t row = 0; row < count; ++row) {
    Store8(p, prefix_start);
    Store8(p + 8, Later(digits.digits(), 1) | plus);
    Store4(p + 16, label_end_word);
    PutGroupPairs(p + kGroupsAt, bytes, bar, std::make_index_sequence<kRowBytes / 2>());
    Store8(p + kColumnAt, Column(Load8(bytes)));
    Store8(p + kColumnAt + 8, Column(Load8(bytes + 8)));
    p[kFullRowEndAt] = '\n';
    p += kMaxRowText;
    bytes += kRowBytes;
    digits.Next();
  }
  return p;
}

namespace {

// Rows in aligned words of a register's width. A row that starts phase bytes
// into a word is built in the words that hold it, each piece ORed into place
// by shifts the phase fixes at compile time; the word it shares with the row
// before comes in as carry, and the one it shares with the row after goes out.
using Word = uintptr_t;
constexpr size_t kWord = sizeof(Word);

// The row's pieces that are the same in every row of a call.
struct FixedPieces {
  Word prefix[(kPrefixSize + kWord - 1) / kWord];
  Word label_end, bar, line_end;
};

template <size_t kPhase>
class RowWords {
 public:
  static constexpr size_t kCount = (kPhase + kMaxRowText + kWord - 1) / kWord;
  // Whether the row's last word is shared with the next row.
  static constexpr bool kSharesLast = (kPhase + kMaxRowText) % kWord != 0;

  // ORs the word's first n bytes in at byte at of the row.
  template <size_t at, size_t n = kWord>
  void Put(Word piece) {
    constexpr size_t pos = kPhase + at;
    constexpr size_t shift = pos % kWord;
    words[pos / kWord] |= Later(piece, shift);
    if constexpr (shift + n > kWord) words[pos / kWord + 1] |= Earlier(piece, kWord - shift);
  }

  // Stores the words that bytes [from, to) of the row complete, as soon as
  // they are, so that they need no registers after.
  template <size_t from, size_t to>
  void Store(char* aligned) const {
    constexpr size_t kBegin = (kPhase + from) / kWord;
    StoreWords<kBegin>(aligned, std::make_index_sequence<(kPhase + to) / kWord - kBegin>());
  }

  Word words[kCount] = {};

 private:
  template <size_t kBegin, size_t... k>
  void StoreWords(char* aligned, std::index_sequence<k...>) const {
    (std::memcpy(aligned + (kBegin + k) * kWord, &words[kBegin + k], kWord), ...);
  }
};

// The groups one at a time, or in a word of eight bytes two at a time.
template <size_t kPhase, size_t... i>
inline void PutWordGroups(RowWords<kPhase>& row, const uint8_t* bytes, char* aligned,
                          std::index_sequence<i...>) {
  if constexpr (kWord == 8) {
    ((row.template Put<kGroupsAt + 6 * i, 6>(kGroups<Word>.group[bytes[2 * i]] |
                                             kSecondGroups<Word>.group[bytes[2 * i + 1]]),
      row.template Store<kGroupsAt + 6 * i, kGroupsAt + 6 * i + 6>(aligned)),
     ...);
  } else {
    ((row.template Put<kGroupsAt + 3 * i, 3>(kGroups<Word>.group[bytes[i]]),
      row.template Store<kGroupsAt + 3 * i, kGroupsAt + 3 * i + 3>(aligned)),
     ...);
  }
}

// The printable column a word at a time, from the row's data words.
template <size_t kPhase, size_t... i>
inline void PutWordColumn(RowWords<kPhase>& row, const uint8_t* bytes, char* aligned,
                          std::index_sequence<i...>) {
  const uint8_t* data = std::assume_aligned<kWord>(bytes);
  const auto column = [&](size_t k) {
    Word word;
    std::memcpy(&word, data + k * kWord, kWord);
    return Column(word);
  };
  ((row.template Put<kColumnAt + i * kWord>(column(i)),
    row.template Store<kColumnAt + i * kWord, kColumnAt + (i + 1) * kWord>(aligned)),
   ...);
}

// Writes the row at base + kPhase, base aligned, and returns the word it
// shares with the next row (0 if none). carry holds the bytes before the row
// in its first word.
template <size_t kPhase>
inline Word PutRowAligned(char* base, Word carry, const FixedPieces& fixed, uint64_t digits,
                          const uint8_t* bytes) {
  RowWords<kPhase> row;
  row.words[0] = carry;
  row.template Put<0>(fixed.prefix[0]);
  if constexpr (kWord == 8) {
    row.template Put<8, 1>(fixed.prefix[1]);
    row.template Put<kPrefixSize>(static_cast<Word>(digits));
  } else {
    row.template Put<4>(fixed.prefix[1]);
    row.template Put<8, 1>(fixed.prefix[2]);
    uint32_t halves[2];
    std::memcpy(halves, &digits, 8);
    row.template Put<kPrefixSize>(halves[0]);
    row.template Put<kPrefixSize + 4>(halves[1]);
  }
  row.template Put<kPrefixSize + 8, 2>(fixed.label_end);
  char* const aligned = std::assume_aligned<kWord>(base);
  row.template Store<0, kGroupsAt>(aligned);
  PutWordGroups(row, bytes, aligned,
                std::make_index_sequence < kWord == 8 ? kRowBytes / 2 : kRowBytes > ());
  row.template Put<kBarAt, 2>(fixed.bar);
  row.template Store<kBarAt, kColumnAt>(aligned);
  PutWordColumn(row, bytes, aligned, std::make_index_sequence<kRowBytes / kWord>());
  row.template Put<kFullRowEndAt, 1>(fixed.line_end);
  row.template Store<kFullRowEndAt, kMaxRowText>(aligned);
  return RowWords<kPhase>::kSharesLast ? row.words[RowWords<kPhase>::kCount - 1] : 0;
}

// Each row starts kMaxRowText % kWord bytes further into a word than the one
// before, so the phases of a call's rows repeat every kTurn rows: a turn goes
// from a phase below kStep through the others that differ from it by
// multiples of kStep.
constexpr size_t kStep = std::gcd(kMaxRowText % kWord, kWord);
constexpr size_t kTurn = kWord / kStep;

// The rows of a call after the first, each at the phase the one before
// leaves. Whole turns are written with every row's phase fixed at compile
// time; a row outside them finds its phase when it comes.
class AlignedRows {
 public:
  // p is the end of the call's first row, already written; row_offset and
  // bytes are that row's.
  AlignedRows(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes)
      : p_(p), bytes_(bytes), digits_(row_offset) {
    std::memcpy(&carry_, p_ - phase(), phase());
    for (size_t k = 0; k < std::size(fixed_.prefix); ++k) {
      fixed_.prefix[k] = Piece<Word>(prefix + k * kWord, std::min(kWord, kPrefixSize - k * kWord));
    }
    fixed_.label_end = Piece<Word>(": ", 2);
    fixed_.bar = Piece<Word>("| ", 2);
    fixed_.line_end = Piece<Word>("\n", 1);
  }

  size_t phase() const { return reinterpret_cast<uintptr_t>(p_) % kWord; }

  // The next row, at the phase it falls at.
  void PutRow() { PutRowAtPhase(std::make_index_sequence<kWord>()); }

  // The next count rows, count a multiple of kTurn; unless count is 0, the
  // next row is at a phase below kStep.
  void PutTurns(size_t count) { PutTurnsAtPhase(count, std::make_index_sequence<kStep>()); }

  // Stores the last row's bytes in the word it would share; returns the end.
  char* Finish() {
    std::memcpy(p_ - phase(), &carry_, phase());
    return p_;
  }

 private:
  template <size_t kPhase>
  void PutRowAt() {
    bytes_ += kRowBytes;
    digits_.Next();
    carry_ = PutRowAligned<kPhase>(p_ - kPhase, carry_, fixed_, digits_.digits(), bytes_);
    p_ += kMaxRowText;
  }

  // Each row is built inline (flatten), so that its words stay in registers.
  template <size_t... phases>
  [[gnu::flatten]] void PutRowAtPhase(std::index_sequence<phases...>) {
    const size_t at = phase();
    (void)((at == phases && (PutRowAt<phases>(), true)) || ...);
  }

  template <size_t... phases>
  void PutTurnsAtPhase(size_t count, std::index_sequence<phases...>) {
    const size_t at = phase();
    (void)((at == phases && (PutTurnsAt<phases>(count), true)) || ...);
  }

  // Whole turns from phase kFirst, every row built inline; the members stay
  // in registers from row to row.
  template <size_t kFirst>
  [[gnu::flatten]] void PutTurnsAt(size_t count) {
    for (size_t turn = 0; turn < count / kTurn; ++turn) {
      PutTurn<kFirst>(std::make_index_sequence<kTurn>());
    }
  }

  template <size_t kFirst, size_t... i>
  void PutTurn(std::index_sequence<i...>) {
    (PutRowAt<(kFirst + i * kMaxRowText) % kWord>(), ...);
  }

  char* p_;
  Word carry_ = 0;
  const uint8_t* bytes_;
  RowDigits digits_;
  FixedPieces fixed_{};
};

}  // namespace

char* PutFullRowsAligned(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                         size_t count) {
  // The data is read a word at a time: where its words are not aligned (rows
  // kRowBytes apart keep the alignment of the first), each row by bytes.
  if (reinterpret_cast<uintptr_t>(bytes) % kWord != 0) {
    for (size_t row = 0; row < count; ++row) {
      p = PutRowPortable(p, prefix, row_offset, bytes + row * kRowBytes, kRowBytes);
      row_offset += static_cast<uint32_t>(kRowBytes);
    }
    return p;
  }
  if (count == 0) return p;
  // The first row by bytes: every later row then starts in a word whose
  // bytes before it are this call's, and they come in as carry.
  AlignedRows rows(PutRowPortable(p, prefix, row_offset, bytes, kRowBytes), prefix, row_offset,
                   bytes);
  size_t left = count - 1;
  // Rows up to a turn's first phase, whole turns, then the rest.
  for (; left > 0 && rows.phase() >= kStep; --left) rows.PutRow();
  rows.PutTurns(left - left % kTurn);
  for (left %= kTurn; left > 0; --left) rows.PutRow();
  return rows.Finish();
}

char* PutFullRowsPortable(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                          size_t count) {
  if constexpr (kAlignedStoresOnly) {
    return PutFullRowsAligned(p, prefix, row_offset, bytes, count);
  } else {
    return PutFullRowsUnaligned(p, prefix, row_offset, bytes, count);
  }
}

}  // namespace pelmar
