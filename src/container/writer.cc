/*
 * Builds container files as strings and edits words and records in them. BuildContainer adds up
 * the sizes first, so every offset is known before a part is written; it then fills directory,
 * names and data side by side and joins them in the placement's order. EntryAt and PutEntry find
 * records through the header inside the string, so changing its directory offset changes where
 * they look.
 */
#include "container/writer.h"

#include <cstring>

namespace pelmar {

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

std::string BuildContainer(const std::vector<Item>& items, Placement placement) {
  size_t names_size = 0;
  size_t data_size = 0;
  for (const Item& item : items) {
    names_size += item.name.size();
    data_size += item.data.size();
  }
  // One record more than the items, for the terminator: two items take 96 bytes.
  const size_t directory_size = kEntrySize * (items.size() + 1);
  const size_t parts_at = kHeaderSize + (placement.directory_last ? 0 : directory_size);
  const size_t directory_at =
      placement.directory_last ? parts_at + names_size + data_size : kHeaderSize;
  // One item with a 3-byte name and 5 data bytes puts the name at 76 and the data at 79 by
  // default. With both placement flags set, data starts at 12, the name at 17 and the directory at
  // 20.
  size_t name_at = parts_at + (placement.names_after_data ? data_size : 0);
  size_t data_at = parts_at + (placement.names_after_data ? 0 : names_size);

  std::string directory;
  std::string names;
  std::string data;
  directory.reserve(directory_size);
  names.reserve(names_size);
  data.reserve(data_size);
  for (const Item& item : items) {
    DirectoryEntry entry;
    entry.name_offset = static_cast<uint32_t>(name_at);
    entry.strlen = static_cast<uint32_t>(item.name.size());
    entry.dataptr = static_cast<uint32_t>(data_at);
    entry.datalen = static_cast<uint32_t>(item.data.size());
    entry.datalen2 = entry.datalen;
    directory += EntryBytes(entry);
    names += item.name;
    data += item.data;
    name_at += item.name.size();
    data_at += item.data.size();
  }
  // An all-zero record has name_offset 0, which ends the directory.
  directory += EntryBytes(DirectoryEntry{});
  std::string file = HeaderBytes(kSignature, kVersion, static_cast<uint32_t>(directory_at));
  file.reserve(kHeaderSize + directory_size + names_size + data_size);
  if (!placement.directory_last) file += directory;
  // This order must match the offsets computed above.
  file += placement.names_after_data ? data + names : names + data;
  if (placement.directory_last) file += directory;
  return file;
}

namespace {

// Where entry k lies: the header's directory offset says.
size_t EntryPlace(const std::string& file, size_t k) {
  const ContainerHeader header =
      ContainerHeader::Decode(reinterpret_cast<const uint8_t*>(file.data()));
  return header.directory_offset + kEntrySize * k;
}

}  // namespace

// The caller must choose k so that the whole record lies inside file.
DirectoryEntry EntryAt(const std::string& file, size_t k) {
  return DirectoryEntry::Decode(reinterpret_cast<const uint8_t*>(file.data()) +
                                EntryPlace(file, k));
}

void PutEntry(std::string& file, size_t k, const DirectoryEntry& entry) {
  // Replaces 32 bytes with 32, so what follows keeps its offset.
  file.replace(EntryPlace(file, k), kEntrySize, EntryBytes(entry));
}

void PutWord(std::string& file, size_t offset, uint32_t value) {
  // A word at offset 10 of a 12-byte string grows it to 14.
  if (file.size() < offset + kWordSize) file.resize(offset + kWordSize, '\0');
  EncodeFixed32(reinterpret_cast<uint8_t*>(file.data()) + offset, value);
}

}  // namespace pelmar
