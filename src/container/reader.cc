#include "container/reader.h"

#include <algorithm>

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

EntryStatus DirectoryReader::Next(DirectoryEntry* entry) {
  if (used_ == valid_ && !at_end_) {
    batch_offset_ += valid_;
    used_ = 0;
    valid_ = source_.ReadAt(batch_offset_, batch_.get(), kBatchSize);
    at_end_ = valid_ < kBatchSize;
  }
  const uint8_t* bytes = batch_.get() + used_;
  const size_t got = valid_ - used_;
  if (got >= kWordSize && EndsDirectory(bytes)) return EntryStatus::kEnd;
  if (got < kEntrySize) return EntryStatus::kTruncated;
  *entry = DirectoryEntry::Decode(bytes);
  used_ += kEntrySize;
  return EntryStatus::kItem;
}

namespace {

// A name ends at its first zero byte.
size_t NameLength(const NameBuffer& buffer, size_t got) {
  size_t length = 0;
  while (length < got && buffer[length] != 0) ++length;
  return length;
}

}  // namespace

NameResult ReadName(ByteSource& source, const DirectoryEntry& entry, NameBuffer& buffer) {
  const size_t wanted = std::min<size_t>(entry.strlen, kMaxNameLength);
  const size_t got = source.ReadAt(entry.name_offset, buffer.data(), wanted);
  buffer[got] = 0;
  NameResult result;
  result.text =
      std::string_view(reinterpret_cast<const char*>(buffer.data()), NameLength(buffer, got));
  result.complete = got == wanted;
  return result;
}

}  // namespace pelmar
