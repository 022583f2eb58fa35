// Writers of full dump rows, many rows a call. Each machine runs the fastest
// one it has; all of them write the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelmar {

// Writes count full rows of 16 bytes each, the first at row_offset of the
// block whose label prefix is "DDDDDDDD+", and returns the end: 86 * count
// characters, and stores nothing past it.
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

char* PutFullRowsPortable(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                          size_t count);

#if defined(__x86_64__)
char* PutFullRowsSse2(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                      size_t count);
char* PutFullRowsSsse3(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                       size_t count);
#endif

}  // namespace pelmar
