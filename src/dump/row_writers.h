// The writers of full dump rows, many rows a call. Each machine runs the
// fastest one it has; all of them write the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelmar {

// Writes count full rows of kRowBytes each, the first at row_offset of the
// block whose label prefix is "DDDDDDDD+", and returns the end: kMaxRowText
// characters a row, and stores nothing past it.
using FullRowsFunction = char* (*)(char* p, const char* prefix, uint32_t row_offset,
                                   const uint8_t* bytes, size_t count);

struct RowWriter {
  const char* name;
  FullRowsFunction write;
};

// Every row writer this processor can run, the fastest first, the portable
// one last.
std::vector<RowWriter> SupportedRowWriters();

// The first of SupportedRowWriters, chosen once.
const RowWriter& FastestRowWriter();

}  // namespace pelmar
