// Builds container files: for the tests, the sample, the benchmarks and the
// fuzz seeds. The tool itself only reads them and never links this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "container/format.h"

namespace pelmar {

struct Item {
  std::string name;
  std::string data;
};

// Where the parts of a container lie after its header. Names and data blocks
// are each packed in item order.
struct Placement {
  bool directory_last = false;    // after the names and the data, not right after the header
  bool names_after_data = false;  // every data block first, then every name
};

// The header, then the directory with its terminating entry, every name and
// every data block, in the order that placement gives.
std::string BuildContainer(const std::vector<Item>& items, Placement placement = {});

// The 12-byte header with the given words.
std::string HeaderBytes(uint32_t signature = kSignature, uint32_t version = kVersion,
                        uint32_t directory_offset = kHeaderSize);
// The 32 bytes of entry.
std::string EntryBytes(const DirectoryEntry& entry);

// Where entry k lies when the directory follows the header.
constexpr size_t EntryOffset(size_t k) { return kHeaderSize + kEntrySize * k; }
// The words of entry k, and putting them there, wherever the header places
// the directory.
DirectoryEntry EntryAt(const std::string& file, size_t k);
void PutEntry(std::string& file, size_t k, const DirectoryEntry& entry);
void PutWord(std::string& file, size_t offset, uint32_t value);

}  // namespace pelmar
