// Builds container files for tests, the sample and the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "container/format.h"

namespace pelmar::testing {

struct Item {
  std::string name;
  std::string data;
};

// Header, the directory with its terminating entry right after it, then every
// name, then every data block, each packed in item order.
std::string BuildContainer(const std::vector<Item>& items);

// The 12-byte header with the given words.
std::string HeaderBytes(uint32_t signature = kSignature, uint32_t version = kVersion,
                        uint32_t directory_offset = kHeaderSize);
// The 32 bytes of entry.
std::string EntryBytes(const DirectoryEntry& entry);

// Where entry k of a BuildContainer file lies, and its words there.
constexpr size_t EntryOffset(size_t k) { return kHeaderSize + kEntrySize * k; }
DirectoryEntry EntryAt(const std::string& file, size_t k);
void PutEntry(std::string& file, size_t k, const DirectoryEntry& entry);
void PutWord(std::string& file, size_t offset, uint32_t value);

}  // namespace pelmar::testing
