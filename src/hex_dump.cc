#include "hex_dump.h"

#include <algorithm>
#include <cstring>

#include "hex_text.h"

namespace pelmar {
namespace {

char* PutLabel(char* p, const char* prefix, uint32_t row_offset) {
  std::memcpy(p, prefix, 9);
  p = PutHex8(p + 9, row_offset);
  p[0] = ':';
  p[1] = ' ';
  return p + 2;
}

// A full row: every group is stored as four bytes, the spare one overwritten
// by the next group or by the '|' that follows the last.
inline char* PutFullRow(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes) {
  p = PutLabel(p, prefix, row_offset);
  for (size_t i = 0; i < kRowBytes; ++i) std::memcpy(p + 3 * i, kHex.group[bytes[i]].data(), 4);
  p += 3 * kRowBytes;
  p[0] = '|';
  p[1] = ' ';
  p += 2;
  for (size_t i = 0; i < kRowBytes; ++i) p[i] = kHex.shown[bytes[i]];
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
