// Reading rules: the header checks, the directory walk's end test and names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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
  static constexpr size_t kBatchSize = size_t{64} * 1024;  // a multiple of kEntrySize

  DirectoryReader(ByteSource& source, uint64_t directory_offset);

  // Reads the next entry into *entry.
  EntryStatus Next(DirectoryEntry* entry);

 private:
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

}  // namespace pelmar
