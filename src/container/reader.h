// Reading rules: the header checks, the directory walk's end test and names.
#pragma once

#include <array>
#include <cstdint>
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

// Reads the directory entry at offset into *entry. A terminating entry is
// recognised from its first word alone; its other words are never examined.
EntryStatus ReadEntry(ByteSource& source, uint64_t offset, DirectoryEntry* entry);

using NameBuffer = std::array<uint8_t, kNameBufferSize>;

struct NameResult {
  std::string_view text;  // up to the first zero byte, at most kMaxNameLength
  bool complete = true;   // false when the source ended inside the name
};

// Reads the entry's name into buffer; a name longer than kMaxNameLength is cut.
NameResult ReadName(ByteSource& source, const DirectoryEntry& entry, NameBuffer& buffer);

}  // namespace pelmar
