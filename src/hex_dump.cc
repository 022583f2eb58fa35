#include "hex_dump.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "hex_text.h"

namespace pelmar {
namespace {

// Each group "XX " as a little-endian word, for the word-wise row writer.
constexpr std::array<uint32_t, 256> MakeGroupWords() {
  std::array<uint32_t, 256> words{};
  for (size_t value = 0; value < 256; ++value) {
    const auto& digits = kHex.pair[value];
    words[value] = uint32_t{static_cast<uint8_t>(digits[0])} |
                   (uint32_t{static_cast<uint8_t>(digits[1])} << 8) | (uint32_t{' '} << 16);
  }
  return words;
}
constexpr std::array<uint32_t, 256> kHexGroupWord = MakeGroupWords();

char* PutLabel(char* p, const char* prefix, uint32_t row_offset) {
  std::memcpy(p, prefix, 9);
  p = PutHex8(p + 9, row_offset);
  p[0] = ':';
  p[1] = ' ';
  return p + 2;
}

// A full row. On little-endian machines the groups are assembled two at a
// time and the column eight bytes at a time in registers; the stores overlap
// so that every byte of the row is written by plain word stores.
inline char* PutFullRow(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes) {
  p = PutLabel(p, prefix, row_offset);
  if constexpr (std::endian::native == std::endian::little) {
    for (size_t i = 0; i < kRowBytes; i += 2) {
      const uint64_t pair =
          uint64_t{kHexGroupWord[bytes[i]]} | (uint64_t{kHexGroupWord[bytes[i + 1]]} << 24);
      std::memcpy(p + 3 * i, &pair, 8);
    }
  } else {
    for (size_t i = 0; i < kRowBytes; ++i) std::memcpy(p + 3 * i, kHex.group[bytes[i]].data(), 4);
  }
  p += 3 * kRowBytes;
  p[0] = '|';
  p[1] = ' ';
  p += 2;
  if constexpr (std::endian::native == std::endian::little) {
    for (size_t half = 0; half < kRowBytes; half += 8) {
      uint64_t column = 0;
      for (size_t i = 0; i < 8; ++i) {
        column |= uint64_t{static_cast<uint8_t>(kHex.shown[bytes[half + i]])} << (8 * i);
      }
      std::memcpy(p + half, &column, 8);
    }
  } else {
    for (size_t i = 0; i < kRowBytes; ++i) p[i] = kHex.shown[bytes[i]];
  }
  p[kRowBytes] = '\n';
  return p + kRowBytes + 1;
}

char* PutRow(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes, size_t n) {
  p = PutLabel(p, prefix, row_offset);
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(p, kHex.group[bytes[i]].data(), 3);
    p += 3;
  }
  const size_t pad = 3 * (kRowBytes - n);
  std::memset(p, ' ', pad);
  p += pad;
  *p++ = '|';
  *p++ = ' ';
  for (size_t i = 0; i < n; ++i) p[i] = kHex.shown[bytes[i]];
  p += n;
  *p++ = '\n';
  return p;
}

void MakePrefix(char* prefix, uint32_t dataptr) {
  PutHex8(prefix, dataptr);
  prefix[8] = '+';
}

// Formats the rows of n bytes whose first row is at row_offset.
void PutRows(const char* prefix, uint32_t row_offset, const uint8_t* bytes, size_t n, Output& out) {
  size_t pos = 0;
  while (pos < n) {
    char* p = out.Reserve(kMaxRowText);
    const size_t rows = out.Room() / kMaxRowText;
    for (size_t i = 0; i < rows && pos < n; ++i) {
      const size_t length = std::min(kRowBytes, n - pos);
      p = length == kRowBytes ? PutFullRow(p, prefix, row_offset, bytes + pos)
                              : PutRow(p, prefix, row_offset, bytes + pos, length);
      pos += length;
      row_offset += static_cast<uint32_t>(length);
    }
    out.Commit(p);
  }
}

}  // namespace

char* FormatRow(char* out, uint32_t dataptr, uint32_t row_offset, const uint8_t* bytes, size_t n) {
  char prefix[9];
  MakePrefix(prefix, dataptr);
  return PutRow(out, prefix, row_offset, bytes, n);
}

HexDumper::HexDumper() : chunk_(std::make_unique<uint8_t[]>(kChunkSize)) {}

bool HexDumper::Dump(ByteSource& source, uint32_t dataptr, uint32_t datalen, Output& out) {
  if (static_cast<int32_t>(datalen) < 0) return true;
  char prefix[9];
  MakePrefix(prefix, dataptr);
  // Row offsets stay below 0x80000000 + 16, so 32 bits cannot wrap.
  uint32_t done = 0;
  while (done < datalen && out.ok()) {
    const size_t wanted = std::min<size_t>(kChunkSize, datalen - done);
    const size_t got = source.ReadAt(uint64_t{dataptr} + done, chunk_.get(), wanted);
    PutRows(prefix, done, chunk_.get(), got, out);
    done += static_cast<uint32_t>(got);
    if (got < wanted) return false;
  }
  return true;
}

}  // namespace pelmar
