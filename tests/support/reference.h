// The tool's output as the row layout and the entry report describe it, one
// formatted print at a time: an independent reference for exact comparisons.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "container/format.h"
#include "container/writer.h"
#include "support/messages.h"

namespace pelmar::testing {

// The dump of bytes at dataptr; its rows' offsets count from first_offset.
inline std::string ReferenceDump(const std::string& bytes, uint32_t dataptr,
                                 uint32_t first_offset = 0) {
  std::string text;
  char piece[32];
  for (size_t row = 0; row < bytes.size(); row += 16) {
    std::snprintf(piece, sizeof piece, "%08X+%08X: ", dataptr,
                  static_cast<unsigned>(first_offset + row));
    text += piece;
    const size_t n = std::min<size_t>(16, bytes.size() - row);
    for (size_t i = 0; i < 16; ++i) {
      if (i < n) {
        std::snprintf(piece, sizeof piece, "%02X ", static_cast<unsigned char>(bytes[row + i]));
        text += piece;
      } else {
        text += "   ";
      }
    }
    text += "| ";
    for (size_t i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(bytes[row + i]);
      text += c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '.';
    }
    text += "\n";
  }
  return text;
}

// The full-mode report of entry number count: the field lines that are
// shown, the name as shown and the dump of data, the bytes read at dataptr.
inline std::string ReferenceReport(const DirectoryEntry& entry, uint32_t count,
                                   const std::string& name, const std::string& data) {
  std::string text;
  char piece[64];
  std::snprintf(piece, sizeof piece, "COUNT: %d\nOffset: %08X\n[unknown]: %08X\n",
                static_cast<int>(static_cast<int32_t>(count)), entry.name_offset, entry.unknown);
  text += piece;
  std::snprintf(piece, sizeof piece, "strlen: %08X\ndataptr: %08X\ndatalen: %08X\n", entry.strlen,
                entry.dataptr, entry.datalen);
  text += piece;
  if (entry.datalen2 != entry.datalen) {
    std::snprintf(piece, sizeof piece, "datalen2: %08X\n", entry.datalen2);
    text += piece;
  }
  for (const uint32_t zero : {entry.zero1, entry.zero2}) {
    if (zero == 0) continue;
    std::snprintf(piece, sizeof piece, "0: %08X\n", zero);
    text += piece;
  }
  text += "NAME: " + name + "\ndump:\n";
  text += ReferenceDump(data, entry.dataptr) + "\n";
  return text;
}

// Everything a full-mode run prints after "Seeking completed." for a file
// that BuildContainer made of items (names up to 255 bytes, no zero byte).
inline std::string ReferenceReports(const std::string& file, const std::vector<Item>& items) {
  std::string text;
  for (size_t k = 0; k < items.size(); ++k) {
    text +=
        ReferenceReport(EntryAt(file, k), static_cast<uint32_t>(k), items[k].name, items[k].data);
  }
  return text;
}

// What a list-mode run prints after "Seeking completed.".
inline std::string ReferenceList(const std::vector<Item>& items) {
  std::string text;
  for (const Item& item : items) text += item.name + "\n";
  return text;
}

// Everything a run prints for a file that BuildContainer made of items, in
// list mode or in full.
inline std::string ReferenceOutput(const std::string& file, const std::vector<Item>& items,
                                   bool list_mode) {
  return list_mode ? kListHead + ReferenceList(items) : kHead + ReferenceReports(file, items);
}

}  // namespace pelmar::testing
