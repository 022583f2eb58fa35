// Offsets and lengths past 32 bits, where a 32-bit size_t would wrap: sources
// of 4 GiB and more, held sparsely in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

#include "container/cached_source.h"
#include "container/raw_file.h"
#include "dump/hex_dump.h"
#include "platform/cpu.h"
#include "run.h"
#include "support/doubles.h"
#include "support/large_container.h"
#include "support/reference.h"

namespace pelmar {
namespace {

using testing::LargeCutText;
using testing::LargePieces;
using testing::LargeText;
using testing::ScriptedSink;

constexpr uint64_t k4GiB = uint64_t{1} << 32;

// size bytes, zero but for the pieces put in them.
class SparseBytes {
 public:
  explicit SparseBytes(uint64_t size) : size_(size) {}
  void Put(uint64_t offset, std::string bytes) { pieces_[offset] = std::move(bytes); }

  // Copies up to n bytes at offset; fewer at the end.
  size_t Copy(uint64_t offset, uint8_t* dst, size_t n) const {
    if (offset >= size_) return 0;
    const auto count = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    std::fill_n(dst, count, uint8_t{0});
    for (const auto& [at, bytes] : pieces_) {
      const uint64_t from = std::max(at, offset);
      const uint64_t to = std::min(at + bytes.size(), offset + count);
      if (from >= to) continue;
      std::memcpy(dst + static_cast<size_t>(from - offset),
                  bytes.data() + static_cast<size_t>(from - at), static_cast<size_t>(to - from));
    }
    return count;
  }
  // Up to n bytes at offset; fewer at the end.
  std::string Read(uint64_t offset, size_t n) const {
    if (offset >= size_) return "";
    std::string out(static_cast<size_t>(std::min<uint64_t>(n, size_ - offset)), '\0');
    out.resize(Copy(offset, reinterpret_cast<uint8_t*>(out.data()), out.size()));
    return out;
  }

 private:
  uint64_t size_;
  std::map<uint64_t, std::string> pieces_;
};

class SparseSource final : public ByteSource {
 public:
  explicit SparseSource(const SparseBytes& bytes) : bytes_(bytes) {}
  size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) override {
    return bytes_.Copy(offset, dst, n);
  }

 private:
  const SparseBytes& bytes_;
};

// The same bytes as a file whose calls deliver at most `most` bytes each.
class SparseFile final : public RawFile {
 public:
  SparseFile(const SparseBytes& bytes, size_t most, long max_calls = 100'000)
      : bytes_(bytes), most_(most), max_calls_(max_calls) {}
  ReadResult ReadSomeAt(uint64_t offset, uint8_t* dst, size_t n) override {
    // A loop that never gives up on this file fails the test instead of hanging it.
    if (++calls_ > max_calls_) throw std::runtime_error("the reader does not stop calling");
    const size_t got = bytes_.Copy(offset, dst, std::min(n, most_));
    return got > 0 ? ReadResult{ReadStatus::kData, got} : ReadResult{ReadStatus::kEnd, 0};
  }
  ReadResult ReadSome(uint8_t* dst, size_t n) override {
    const ReadResult got = ReadSomeAt(position_, dst, n);
    position_ += got.count;
    return got;
  }

 private:
  const SparseBytes& bytes_;
  size_t most_;
  long max_calls_;
  long calls_ = 0;
  uint64_t position_ = 0;
};

std::string ReadFrom(ByteSource& source, uint64_t offset, size_t n) {
  std::string out(n, '\0');
  out.resize(source.ReadAt(offset, reinterpret_cast<uint8_t*>(out.data()), n));
  return out;
}

TEST(WideOffsets, MemorySourceHasNothingAtOffsetsThatWrapTo32Bits) {
  MemorySource source("abcdef");
  EXPECT_EQ(ReadFrom(source, 2, 10), "cdef");
  for (const uint64_t offset : {k4GiB, k4GiB + 2, 2 * k4GiB + 5, UINT64_MAX}) {
    EXPECT_EQ(ReadFrom(source, offset, 4), "") << offset;
  }
}

// Pieces where a wrapped offset or block index would land on another one.
SparseBytes WrapPieces(uint64_t size) {
  SparseBytes bytes(size);
  bytes.Put(0, "low block zero");
  bytes.Put(0x7FFFFFFA, "across 2 GiB");
  bytes.Put(k4GiB - 6, "4GiB->");
  bytes.Put(k4GiB, "HIGH BLOCK ZERO");
  bytes.Put(k4GiB + 0xFFF8, "across a block past 4 GiB");
  bytes.Put(size - 7, "the end");
  return bytes;
}

TEST(WideOffsets, CachedBlocksAndPositionalReadsAreKeptApartByTheWholeOffset) {
  const uint64_t size = k4GiB + 0x20000;
  const SparseBytes bytes = WrapPieces(size);
  const uint64_t offsets[] = {0,     0x7FFFFFFA,     k4GiB - 6, k4GiB,    0,
                              k4GiB, k4GiB + 0xFFF8, size - 7,  size - 3, size + 1};
  for (const unsigned shift : {12u, 16u}) {
    CachedSource cached(std::make_unique<SparseSource>(bytes), shift, 2);
    for (const uint64_t offset : offsets) {
      EXPECT_EQ(ReadFrom(cached, offset, 20), bytes.Read(offset, 20)) << shift << " " << offset;
    }
  }
  // Short reads continued across 2 and 4 GiB, and a large one past 4 GiB.
  RawFileSource file(std::make_unique<SparseFile>(bytes, 5));
  for (const uint64_t offset : offsets) {
    EXPECT_EQ(ReadFrom(file, offset, 20), bytes.Read(offset, 20)) << offset;
  }
  EXPECT_EQ(ReadFrom(file, k4GiB - 0x10000, 0x30000), bytes.Read(k4GiB - 0x10000, 0x30000));
}

TEST(WideOffsets, DumpsOfManyChunksReadAcrossFourGiB) {
  const uint64_t size = k4GiB + 0x30000;
  SparseBytes bytes(size);
  std::string pattern;
  for (int i = 0; i < 0x40000; ++i) pattern += static_cast<char>(i * 7 + (i >> 8));
  bytes.Put(k4GiB - 0x18000, pattern);
  bytes.Put(8, "where 32-bit sums land");
  const struct {
    uint32_t dataptr;
    uint32_t datalen;
  } cases[] = {
      {0xFFFE8000, 0x30000},     // whole chunks across 4 GiB
      {0xFFFFFFF0, 0x20008},     // from the last row below 4 GiB
      {0xFFFF0001, 0x7FFFFFFF},  // the longest dump, cut by the file's end
  };
  for (const auto& c : cases) {
    SparseSource source(bytes);
    ScriptedSink sink;
    Output out(sink);
    HexDumper dumper(platform::HostRowWriter());
    const std::string held = bytes.Read(c.dataptr, c.datalen);
    EXPECT_EQ(dumper.Dump(source, c.dataptr, c.datalen, out), held.size() == c.datalen);
    out.Flush();
    EXPECT_EQ(sink.text, testing::ReferenceDump(held, c.dataptr)) << c.dataptr;
  }
}

TEST(WideOffsets, ReadToEndEndsAtItsLimitQuietly) {
  const SparseBytes endless(UINT64_MAX);
  for (const size_t limit : {size_t{0}, size_t{1000}, size_t{200'000}, size_t{4} << 20}) {
    SparseFile file(endless, SIZE_MAX, 1000);
    EXPECT_EQ(ReadToEnd(file, size_t{64} * 1024, limit).size(), limit);
  }
}

// Opens every name as the same bytes, read as a regular file is.
class SparseOpener final : public SourceOpener {
 public:
  explicit SparseOpener(const SparseBytes& bytes) : bytes_(bytes) {}
  std::unique_ptr<ByteSource> Open(const std::string&) override {
    return MakeContainerSource(std::make_unique<SparseFile>(bytes_, SIZE_MAX), true);
  }

 private:
  const SparseBytes& bytes_;
};

TEST(WideOffsets, RunPrintsAContainerPastFourGiBAndItsCutCopy) {
  const struct {
    const char* name;
    uint64_t size;
    int list_status;
    std::string (*text)(bool list_mode);
  } cases[] = {
      {"whole", testing::kLargeSize, 0, LargeText},
      {"cut", testing::kLargeCut, 1, LargeCutText},
  };
  for (const auto& c : cases) {
    SparseBytes bytes(c.size);
    for (const testing::Piece& piece : LargePieces()) bytes.Put(piece.offset, piece.bytes);
    SparseOpener opener(bytes);
    for (const bool list_mode : {true, false}) {
      ScriptedSink sink;
      Output out(sink);
      const std::vector<std::string> args =
          list_mode ? std::vector<std::string>{"-l", "c"} : std::vector<std::string>{"c"};
      EXPECT_EQ(pelmar::Run(args, opener, out, RunOptions(platform::HostRowWriter())),
                list_mode ? c.list_status : 1)
          << c.name << list_mode;
      EXPECT_EQ(sink.text, c.text(list_mode)) << c.name << list_mode;
    }
  }
}

}  // namespace
}  // namespace pelmar
