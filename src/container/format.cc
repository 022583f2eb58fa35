/*
 * Decodes the header and encodes directory entries one little-endian word at a time at fixed
 * offsets, so neither struct padding nor the host's byte order affects the bytes.
 */
#include "container/format.h"

namespace pelmar {

ContainerHeader ContainerHeader::Decode(const uint8_t* p) {
  ContainerHeader header;
  header.signature = DecodeFixed32(p);
  header.version = DecodeFixed32(p + 4);
  header.directory_offset = DecodeFixed32(p + 8);
  return header;
}

void DirectoryEntry::EncodeTo(uint8_t* p) const {
  EncodeFixed32(p, name_offset);
  EncodeFixed32(p + 4, unknown);
  EncodeFixed32(p + 8, strlen);
  EncodeFixed32(p + 12, dataptr);
  EncodeFixed32(p + 16, datalen);
  EncodeFixed32(p + 20, datalen2);
  EncodeFixed32(p + 24, zero1);
  EncodeFixed32(p + 28, zero2);
}

}  // namespace pelmar
