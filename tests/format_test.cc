/*
 * Checks the container's on-disk layout against bytes written out by hand: little-endian 32-bit
 * words, the eight-word directory entry and the three-word header. Words and entries are also
 * encoded again and compared with the bytes they came from, so decoder and encoder can't drift
 * apart. The rule that ends a directory is tested on raw bytes, before any decoding.
 */
#include "container/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace pelmar {
namespace {

TEST(Fixed32, DecodesLittleEndian) {
  const struct {
    uint8_t bytes[4];
    uint32_t value;
  } cases[] = {
      {{0x00, 0x00, 0x00, 0x00}, 0x00000000}, {{0xDF, 0x9B, 0x57, 0x13}, kSignature},
      {{0x00, 0x00, 0x02, 0x00}, kVersion},   {{0x01, 0x00, 0x00, 0x00}, 0x00000001},
      {{0x00, 0x00, 0x00, 0x80}, 0x80000000}, {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeFixed32(c.bytes), c.value) << std::hex << c.value;
    uint8_t encoded[4] = {};
    EncodeFixed32(encoded, c.value);
    EXPECT_EQ(0, std::memcmp(encoded, c.bytes, 4)) << std::hex << c.value;
  }
}

TEST(DirectoryEntry, DecodesEightWordsInFieldOrder) {
  uint8_t bytes[kEntrySize];
  // Byte i holds i + 1, so no two bytes are equal and a swapped field or byte order shows. The
  // first word, 01 02 03 04, reads as 0x04030201.
  for (size_t i = 0; i < kEntrySize; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  const DirectoryEntry entry = DirectoryEntry::Decode(bytes);
  EXPECT_EQ(entry.name_offset, 0x04030201u);
  EXPECT_EQ(entry.unknown, 0x08070605u);
  EXPECT_EQ(entry.strlen, 0x0C0B0A09u);
  EXPECT_EQ(entry.dataptr, 0x100F0E0Du);
  EXPECT_EQ(entry.datalen, 0x14131211u);
  EXPECT_EQ(entry.datalen2, 0x18171615u);
  EXPECT_EQ(entry.zero1, 0x1C1B1A19u);
  EXPECT_EQ(entry.zero2, 0x201F1E1Du);
  EXPECT_FALSE(EndsDirectory(bytes));
  bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0;
  EXPECT_TRUE(EndsDirectory(bytes)) << "the first word alone ends the directory";
  // A nonzero top byte alone keeps the directory going, so all four bytes of the word count.
  bytes[3] = 1;
  EXPECT_FALSE(EndsDirectory(bytes));
  // Puts the first word back as it was when the entry was decoded; the comparison below would fail
  // without it.
  for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(i + 1);

  uint8_t encoded[kEntrySize] = {};
  entry.EncodeTo(encoded);
  EXPECT_EQ(0, std::memcmp(encoded, bytes, kEntrySize));
}

TEST(ContainerHeader, DecodesThreeWords) {
  const uint8_t bytes[kHeaderSize] = {0xDF, 0x9B, 0x57, 0x13, 0x00, 0x00,
                                      0x02, 0x00, 0x0C, 0x00, 0x00, 0x80};
  const ContainerHeader header = ContainerHeader::Decode(bytes);
  EXPECT_EQ(header.signature, kSignature);
  EXPECT_EQ(header.version, kVersion);
  EXPECT_EQ(header.directory_offset, 0x8000000Cu);
}

}  // namespace
}  // namespace pelmar
