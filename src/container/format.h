// Byte layout of a container file: fixed values, word coding and the two records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pelmar {

inline constexpr uint32_t kSignature = 0x13579BDF;
inline constexpr uint32_t kVersion = 0x00020000;
inline constexpr size_t kWordSize = 4;
inline constexpr size_t kHeaderSize = 12;
inline constexpr size_t kEntrySize = 32;

// The reader keeps a name and the zero byte it adds in a buffer of this size,
// so longer names are cut to kMaxNameLength bytes.
inline constexpr size_t kNameBufferSize = 256;
inline constexpr size_t kMaxNameLength = kNameBufferSize - 1;

// Decodes the little-endian 32-bit word at p[0..3].
inline uint32_t DecodeFixed32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Stores value at p[0..3], least significant byte first.
inline void EncodeFixed32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

// The record at offset 0 of every container file.
struct ContainerHeader {
  uint32_t signature = 0;
  uint32_t version = 0;
  uint32_t directory_offset = 0;

  // Decodes kHeaderSize bytes.
  static ContainerHeader Decode(const uint8_t* p);
};

// One directory record; the first one whose name_offset is 0 ends the directory.
struct DirectoryEntry {
  uint32_t name_offset = 0;
  uint32_t unknown = 0;
  uint32_t strlen = 0;
  uint32_t dataptr = 0;
  uint32_t datalen = 0;
  uint32_t datalen2 = 0;
  uint32_t zero1 = 0;
  uint32_t zero2 = 0;

  // Decodes kEntrySize bytes, eight words in field order. Inline, so that
  // a walk that uses only some of the words decodes only those.
  static DirectoryEntry Decode(const uint8_t* p) {
    DirectoryEntry entry;
    entry.name_offset = DecodeFixed32(p);
    entry.unknown = DecodeFixed32(p + 4);
    entry.strlen = DecodeFixed32(p + 8);
    entry.dataptr = DecodeFixed32(p + 12);
    entry.datalen = DecodeFixed32(p + 16);
    entry.datalen2 = DecodeFixed32(p + 20);
    entry.zero1 = DecodeFixed32(p + 24);
    entry.zero2 = DecodeFixed32(p + 28);
    return entry;
  }
  // Encodes the eight words into kEntrySize bytes at p.
  void EncodeTo(uint8_t* p) const;
};

// Whether the record at p ends the directory: its first word, name_offset,
// is 0. That word alone decides, so a last record may be cut after it.
inline bool EndsDirectory(const uint8_t* p) { return DecodeFixed32(p) == 0; }

}  // namespace pelmar
