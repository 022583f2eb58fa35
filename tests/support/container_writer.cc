/*
 * Lays out a container in memory by working out each offset before any bytes are joined, so
 * entries can point at names and data appended later. The entry and word helpers then read or
 * overwrite fields in place, which lets a test corrupt a finished file.
 */
#include "support/container_writer.h"

#include <cstring>

namespace pelmar::testing {

std::string HeaderBytes(uint32_t signature, uint32_t version, uint32_t directory_offset) {
  std::string bytes(kHeaderSize, '\0');
  PutWord(bytes, 0, signature);
  PutWord(bytes, 4, version);
  PutWord(bytes, 8, directory_offset);
  return bytes;
}

std::string EntryBytes(const DirectoryEntry& entry) {
  std::string bytes(kEntrySize, '\0');
  entry.EncodeTo(reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

std::string BuildContainer(const std::vector<Item>& items) {
  size_t names_size = 0;
  for (const Item& item : items) names_size += item.name.size();
  // The extra slot is the terminating entry: two items put the names at 12 + 32 * 3 = 108.
  const size_t names_start = EntryOffset(items.size() + 1);
  size_t name_at = names_start;
  size_t data_at = names_start + names_size;

  std::string file = HeaderBytes();
  file.reserve(data_at);
  std::string names;
  names.reserve(names_size);
  for (const Item& item : items) {
    DirectoryEntry entry;
    entry.name_offset = static_cast<uint32_t>(name_at);
    entry.strlen = static_cast<uint32_t>(item.name.size());
    entry.dataptr = static_cast<uint32_t>(data_at);
    entry.datalen = static_cast<uint32_t>(item.data.size());
    entry.datalen2 = entry.datalen;
    file += EntryBytes(entry);
    names += item.name;
    // Both offsets advance in the order the bytes are appended below; an empty name or block
    // shares its offset with the next.
    name_at += item.name.size();
    data_at += item.data.size();
  }
  file += EntryBytes(DirectoryEntry{});
  file += names;
  for (const Item& item : items) file += item.data;
  return file;
}

// The file must already hold all of entry k, since the pointer carries no length.
DirectoryEntry EntryAt(const std::string& file, size_t k) {
  return DirectoryEntry::Decode(reinterpret_cast<const uint8_t*>(file.data()) + EntryOffset(k));
}

void PutEntry(std::string& file, size_t k, const DirectoryEntry& entry) {
  file.replace(EntryOffset(k), kEntrySize, EntryBytes(entry));
}

void PutWord(std::string& file, size_t offset, uint32_t value) {
  // Writing past the end grows the file with zeros: offset 20 in a 12-byte file makes it 24 bytes.
  if (file.size() < offset + kWordSize) file.resize(offset + kWordSize, '\0');
  EncodeFixed32(reinterpret_cast<uint8_t*>(file.data()) + offset, value);
}

}  // namespace pelmar::testing
