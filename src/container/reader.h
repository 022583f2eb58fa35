// Reading rules: the header checks, the directory walk's end test and names.
// A build that defines PELMAR_SMALL_READS for every file that includes this
// one, the fuzzing build, reads the directory in small batches and names
// through a small window, so that small inputs meet their edges.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "container/byte_source.h"
#include "container/format.h"

namespace pelmar {

enum class HeaderStatus {
  kOk,
  kBadSignature,  // signature missing or wrong
  kBadVersion,    // version missing or wrong
  kTruncated,     // signature and version right, directory offset missing
};

struct HeaderResult {
  HeaderStatus status = HeaderStatus::kTruncated;
  ContainerHeader header;
};

// Reads and checks the header at offset 0.
HeaderResult ReadHeader(ByteSource& source);

enum class EntryStatus {
  kItem,       // a complete entry that names an item
  kEnd,        // the terminating entry
  kTruncated,  // the source ended inside an entry that is not the terminator
};

// Reads the directory's entries one after another from its offset, many at a
// time. A terminating entry is recognised from its first word alone; its other
// words, and anything after it, are never examined.
class DirectoryReader {
 public:
#if defined(PELMAR_SMALL_READS)
  // The fuzzing build's: inputs of a few kilobytes meet many batches.
  static constexpr size_t kBatchSize = 4 * kEntrySize;
#else
  static constexpr size_t kBatchSize = size_t{64} * 1024;  // a multiple of kEntrySize
#endif

  DirectoryReader(ByteSource& source, uint64_t directory_offset);

  // Reads the next entry into *entry.
  EntryStatus Next(DirectoryEntry* entry) {
    if (valid_ - used_ < kEntrySize) return NextFromNewBatch(entry);
    const uint8_t* bytes = batch_.get() + used_;
    if (EndsDirectory(bytes)) return EntryStatus::kEnd;
    *entry = DirectoryEntry::Decode(bytes);
    used_ += kEntrySize;
    return EntryStatus::kItem;
  }

  // For a walk that takes many entries at a time: the bytes of the whole
  // records that follow, those left in the batch or, when it is used up,
  // the next batch's. The terminating entry may be among them, and records
  // after it; the walk stops there. Empty when no whole record is left
  // before the source ends: Next then tells the terminator from a cut entry.
  std::span<const uint8_t> WholeEntries() {
    if (used_ == valid_) ReadNextBatch();
    return {batch_.get() + used_, (valid_ - used_) / kEntrySize * kEntrySize};
  }
  // Hands out the first count records of WholeEntries, as count calls of
  // Next that gave kItem would.
  void Consume(size_t count) { used_ += count * kEntrySize; }

 private:
  // Next for an entry that is not whole in the batch: it reads the next batch
  // when this one is used up, and tells the end of the source.
  EntryStatus NextFromNewBatch(DirectoryEntry* entry);
  // Reads the batch after this one, unless the source ended in this one.
  void ReadNextBatch();

  ByteSource& source_;
  uint64_t batch_offset_;  // where the buffered bytes start in the source
  std::unique_ptr<uint8_t[]> batch_;
  size_t used_ = 0;      // bytes of the batch already handed out
  size_t valid_ = 0;     // bytes the source delivered for this batch
  bool at_end_ = false;  // the source ended inside this batch
};

using NameBuffer = std::array<uint8_t, kNameBufferSize>;

struct NameResult {
  std::string_view text;  // up to the first zero byte, at most kMaxNameLength
  bool complete = true;   // false when the source ended inside the name
};

// Reads the entry's name into buffer; a name longer than kMaxNameLength is cut.
NameResult ReadName(ByteSource& source, const DirectoryEntry& entry, NameBuffer& buffer);

struct NameCopy {
  size_t length = 0;     // up to the first zero byte, at most kMaxNameLength
  bool complete = true;  // false when the source ended inside the name
};

// Reads the names of a walk, which mostly follow one another through the
// file, from a window of the source that moves forward over them: a name
// that lies inside it is copied from there, with no call on the source. A
// name behind the window is read from the source itself, so names scattered
// back and forth cost what ReadName costs and the window is never read again
// and again. The bytes are those ReadName gives, whatever was read before:
// where the window's read stopped short, at the end or at a byte that cannot
// be read, a name across that byte stops there as a read of it would, and
// one after it is read anew from where it starts.
class NameReader {
 public:
#if defined(PELMAR_SMALL_READS)
  // The fuzzing build's: a few names of the longest fill it, and inputs of a
  // few kilobytes meet its edges.
  static constexpr size_t kWindowSize = 320;
#else
  static constexpr size_t kWindowSize = size_t{64} * 1024;
#endif

  // Names are copied a word at a time, so a copy may write up to the next
  // whole word past kMaxNameLength bytes.
  static constexpr size_t kCopyWord = 8;
  static constexpr size_t kCopyRoom = (kMaxNameLength + kCopyWord - 1) / kCopyWord * kCopyWord;
  static_assert(kWindowSize >= kMaxNameLength, "a window holds any name");

  explicit NameReader(ByteSource& source);

  // Copies the entry's name, cut as ReadName cuts it, to dst, which has room
  // for kCopyRoom bytes; the bytes of dst after the name may change.
  NameCopy CopyTo(const DirectoryEntry& entry, char* dst) {
    const size_t wanted = entry.strlen < kMaxNameLength ? entry.strlen : kMaxNameLength;
    const uint64_t at = uint64_t{entry.name_offset} - window_start_;  // wraps when before
    if (entry.name_offset >= window_start_ && at + wanted <= window_valid_) {
      return {CopyUpToZero(window_.get() + at, wanted, dst), true};
    }
    return CopyFromSource(entry.name_offset, wanted, dst);
  }

  // The entry's name, cut as ReadName cuts it; the text stays valid until the
  // next call.
  NameResult Read(const DirectoryEntry& entry) {
    const NameCopy copy = CopyTo(entry, reinterpret_cast<char*>(name_));
    return {std::string_view(reinterpret_cast<const char*>(name_), copy.length), copy.complete};
  }

 private:
  // Copies the bytes of src before its first zero, of n at most, to dst and
  // returns how many. It reads and writes whole words: src must hold n
  // bytes rounded up to the next word, dst have room for as many.
  static size_t CopyUpToZero(const uint8_t* src, size_t n, char* dst) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHighs = 0x8080808080808080;
    for (size_t i = 0; i < n; i += kCopyWord) {
      uint64_t word;
      std::memcpy(&word, src + i, kCopyWord);
      std::memcpy(dst + i, &word, kCopyWord);
      if constexpr (std::endian::native == std::endian::big) word = ByteSwap64(word);
      // The lowest byte that is zero has its high bit set here; a byte above
      // it may be set too, but no byte below it.
      const uint64_t zeros = (word - kOnes) & ~word & kHighs;
      if (zeros != 0) {
        const size_t zero = i + static_cast<size_t>(std::countr_zero(zeros)) / 8;
        return zero < n ? zero : n;
      }
    }
    return n;
  }

  static constexpr uint64_t ByteSwap64(uint64_t word) {
    uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped = (swapped << 8) | ((word >> (8 * i)) & 0xFF);
    return swapped;
  }

  NameCopy CopyFromSource(uint64_t offset, size_t wanted, char* dst);

  ByteSource& source_;
  std::unique_ptr<uint8_t[]> window_;
  uint64_t window_start_ = 0;  // where the window's bytes start in the source
  size_t window_valid_ = 0;    // bytes the source delivered for the window
  bool window_read_ = false;   // the window has been read at least once
  uint8_t name_[kCopyRoom] = {};
};

}  // namespace pelmar
