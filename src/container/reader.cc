#include "container/reader.h"

#include <algorithm>
#include <cstring>

namespace pelmar {

HeaderResult ReadHeader(ByteSource& source) {
  uint8_t bytes[kHeaderSize] = {};
  const size_t got = source.ReadAt(0, bytes, kHeaderSize);
  HeaderResult result;
  result.header = ContainerHeader::Decode(bytes);
  if (got < kWordSize || result.header.signature != kSignature) {
    result.status = HeaderStatus::kBadSignature;
  } else if (got < 2 * kWordSize || result.header.version != kVersion) {
    result.status = HeaderStatus::kBadVersion;
  } else if (got < kHeaderSize) {
    result.status = HeaderStatus::kTruncated;
  } else {
    result.status = HeaderStatus::kOk;
  }
  return result;
}

DirectoryReader::DirectoryReader(ByteSource& source, uint64_t directory_offset)
    : source_(source),
      batch_offset_(directory_offset),
      batch_(std::make_unique_for_overwrite<uint8_t[]>(kBatchSize)) {}

void DirectoryReader::ReadNextBatch() {
  if (at_end_) return;
  batch_offset_ += valid_;
  used_ = 0;
  valid_ = source_.ReadAt(batch_offset_, batch_.get(), kBatchSize);
  at_end_ = valid_ < kBatchSize;
}

EntryStatus DirectoryReader::NextFromNewBatch(DirectoryEntry* entry) {
  if (used_ == valid_) ReadNextBatch();
  const uint8_t* bytes = batch_.get() + used_;
  const size_t got = valid_ - used_;
  if (got >= kWordSize && EndsDirectory(bytes)) return EntryStatus::kEnd;
  if (got < kEntrySize) return EntryStatus::kTruncated;
  *entry = DirectoryEntry::Decode(bytes);
  used_ += kEntrySize;
  return EntryStatus::kItem;
}

namespace {

// A name ends at its first zero byte, within the got bytes read of it.
size_t NameLength(const uint8_t* bytes, size_t got) {
  const void* zero = std::memchr(bytes, 0, got);
  return zero == nullptr ? got : static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes);
}

}  // namespace

NameResult ReadName(ByteSource& source, const DirectoryEntry& entry, NameBuffer& buffer) {
  const size_t wanted = std::min<size_t>(entry.strlen, kMaxNameLength);
  const size_t got = source.ReadAt(entry.name_offset, buffer.data(), wanted);
  buffer[got] = 0;
  NameResult result;
  result.text = std::string_view(reinterpret_cast<const char*>(buffer.data()),
                                 NameLength(buffer.data(), got));
  result.complete = got == wanted;
  return result;
}

NameReader::NameReader(ByteSource& source)
    // A word more than a window: a name's copy may read past what the source
    // delivered, up to the next whole word, where each read leaves zeros.
    // Nothing else is zeroed, so that a small file touches no more of it
    // than its read fills.
    : source_(source),
      window_(std::make_unique_for_overwrite<uint8_t[]>(kWindowSize + kCopyWord)) {}

NameCopy NameReader::CopyFromSource(uint64_t offset, size_t wanted, char* dst) {
  if (wanted == 0) return {0, true};
  if (window_read_ && offset >= window_start_) {
    const uint64_t at = offset - window_start_;
    // The window's read stopped inside the name, at the end of the source or
    // at a byte that cannot be read: a read of the name stops there too.
    if (window_valid_ < kWindowSize && at <= window_valid_) {
      const auto got = static_cast<size_t>(window_valid_ - at);
      return {CopyUpToZero(window_.get() + at, got, dst), false};
    }
  }
  // The window moves only forward, to a name that runs past its end or lies
  // beyond where its read stopped: together its reads cover the file about
  // once, and bytes that one of them could not get are read anew from the
  // name that needs them. A name behind the window is read from the source
  // itself.
  if (offset >= window_start_) {
    window_start_ = offset;
    window_valid_ = source_.ReadAt(offset, window_.get(), kWindowSize);
    std::memset(window_.get() + window_valid_, 0, kCopyWord);
    window_read_ = true;
    const size_t got = std::min(wanted, window_valid_);
    return {CopyUpToZero(window_.get(), got, dst), got == wanted};
  }
  auto* bytes = reinterpret_cast<uint8_t*>(dst);
  const size_t got = source_.ReadAt(offset, bytes, wanted);
  return {NameLength(bytes, got), got == wanted};
}

}  // namespace pelmar
