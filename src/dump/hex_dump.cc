#include "dump/hex_dump.h"

#include <algorithm>

#include "dump/coloured_rows.h"
#include "dump/portable_rows.h"
#include "dump/row_layout.h"

namespace pelmar {
namespace {

static_assert(kMaxRowText <= Output::kMinCapacity);

// Formats the rows of n bytes whose first row is at row_offset, as many at a
// time as the output buffer has room for.
void PutRows(const RowWriter& writer, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
             size_t n, Output& out) {
  size_t pos = 0;
  while (pos < n) {
    char* p = out.Reserve(kMaxRowText);
    const size_t room_rows = out.Room() / kMaxRowText;
    const size_t full_rows = std::min(room_rows, (n - pos) / kRowBytes);
    // A short block has no full row: the writer's setup is spared.
    if (full_rows > 0) p = writer.write(p, prefix, row_offset, bytes + pos, full_rows);
    pos += full_rows * kRowBytes;
    row_offset += static_cast<uint32_t>(full_rows * kRowBytes);
    if (full_rows < room_rows && pos < n) {  // the short last row
      p = PutRowPortable(p, prefix, row_offset, bytes + pos, n - pos);
      pos = n;
    }
    out.Commit(p);
  }
}

static_assert(kMaxColouredHex <= Output::kMinCapacity &&
              kMaxColouredColumn <= Output::kMinCapacity);

// The same rows in colour, one at a time.
void PutColouredRows(const char* prefix, uint32_t row_offset, const uint8_t* bytes, size_t n,
                     Output& out) {
  for (size_t pos = 0; pos < n; pos += kRowBytes) {
    const size_t length = std::min(kRowBytes, n - pos);
    out.Commit(
        PutColouredHex(out.Reserve(kMaxColouredHex), prefix, row_offset, bytes + pos, length));
    out.Commit(PutColouredColumn(out.Reserve(kMaxColouredColumn), bytes + pos, length));
    row_offset += static_cast<uint32_t>(kRowBytes);
  }
}

}  // namespace

HexDumper::HexDumper(const RowWriter& writer)
    : writer_(writer), chunk_(std::make_unique_for_overwrite<uint8_t[]>(kChunkSize)) {}

bool HexDumper::Dump(ByteSource& source, uint32_t dataptr, uint32_t datalen, Output& out,
                     TextStyle style) {
  char prefix[kPrefixSize];
  MakePrefix(prefix, dataptr);
  // done never passes datalen, so 32 bits cannot wrap.
  uint32_t done = 0;
  while (done < datalen && out.ok()) {
    const size_t wanted = std::min<size_t>(kChunkSize, datalen - done);
    const size_t got = source.ReadAt(uint64_t{dataptr} + done, chunk_.get(), wanted);
    if (style == TextStyle::kColoured) {
      PutColouredRows(prefix, done, chunk_.get(), got, out);
    } else {
      PutRows(writer_, prefix, done, chunk_.get(), got, out);
    }
    done += static_cast<uint32_t>(got);
    if (got < wanted) return false;
  }
  return true;
}

}  // namespace pelmar
