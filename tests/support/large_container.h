// A container of 4 GiB and 16 bytes, holes but for a few pieces: names, data
// and the directory past 2 GiB, and data across 4 GiB to the file's end. The
// end-to-end test writes it as a sparse file, the unit tests serve it from
// memory; both expect the same text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "container/format.h"
#include "container/writer.h"
#include "support/messages.h"

namespace pelmar::testing {

inline constexpr uint64_t kLargeSize = 0x100000010;
// A copy cut here ends inside the second entry.
inline constexpr uint64_t kLargeCut = 0x90000000 + 48;

struct Piece {
  uint64_t offset;
  std::string bytes;
};

inline std::vector<Piece> LargePieces() {
  std::string data;
  for (int value = 0; value < 24; ++value) data += static_cast<char>(0x40 + value);
  DirectoryEntry across;  // name across 0x80000000, data across 4 GiB to the file's end
  across.name_offset = 0x7FFFFFFC;
  across.strlen = 8;
  across.dataptr = 0xFFFFFFF8;
  across.datalen = 32;
  across.datalen2 = 32;
  DirectoryEntry high;
  high.name_offset = 0xF0000000;
  high.strlen = 4;
  high.dataptr = 0xA0000000;
  high.datalen = 5;
  high.datalen2 = 5;
  return {
      {0, HeaderBytes(kSignature, kVersion, 0x90000000)},
      {0x90000000, EntryBytes(across) + EntryBytes(high) + EntryBytes(DirectoryEntry{})},
      {0x7FFFFFFC, "nameHIGH"},
      {0xF0000000, "top!"},
      {0xA0000000, "hello"},
      {0xFFFFFFF8, data},
  };
}

// What the tool prints of the whole file (status 0 in list mode, 1 in full
// mode: the data across 4 GiB runs past the end).
inline std::string LargeText(bool list_mode) {
  if (list_mode) return std::string(kWelcome) + kListmode + kSeeking + "nameHIGH\ntop!\n";
  return std::string(kWelcome) + kSeeking +
         "COUNT: 0\nOffset: 7FFFFFFC\n[unknown]: 00000000\nstrlen: 00000008\n"
         "dataptr: FFFFFFF8\ndatalen: 00000020\nNAME: nameHIGH\ndump:\n"
         "FFFFFFF8+00000000: 40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F | @ABCDEFGHIJKLMNO\n"
         "FFFFFFF8+00000010: 50 51 52 53 54 55 56 57                         | PQRSTUVW\n"
         "\n"
         "COUNT: 1\nOffset: F0000000\n[unknown]: 00000000\nstrlen: 00000004\n"
         "dataptr: A0000000\ndatalen: 00000005\nNAME: top!\ndump:\n"
         "A0000000+00000000: 68 65 6C 6C 6F                                  | hello\n"
         "\n" +
         kUnexpectedEnd;
}

// What it prints of the copy cut at kLargeCut (status 1 in both modes).
inline std::string LargeCutText(bool list_mode) {
  if (list_mode)
    return std::string(kWelcome) + kListmode + kSeeking + "nameHIGH\n" + kUnexpectedEnd;
  return std::string(kWelcome) + kSeeking +
         "COUNT: 0\nOffset: 7FFFFFFC\n[unknown]: 00000000\nstrlen: 00000008\n"
         "dataptr: FFFFFFF8\ndatalen: 00000020\nNAME: nameHIGH\ndump:\n\n" +
         kUnexpectedEnd;
}

}  // namespace pelmar::testing
