// The writers of full dump rows, many rows a call. Each machine runs the
// fastest one it has; all of them write the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dump/cpu_features.h"

namespace pelmar {

// Writes count full rows of kRowBytes each, the first at row_offset of the
// block whose label prefix is "DDDDDDDD+", and returns the end: kMaxRowText
// characters a row, and stores nothing past it.
using FullRowsFunction = char* (*)(char* p, const char* prefix, uint32_t row_offset,
                                   const uint8_t* bytes, size_t count);

struct RowWriter {
  const char* name;  // "portable", "sse2", "ssse3" or "neon"
  FullRowsFunction write;
};

// Every row writer this build has, the fastest first, the portable one last.
std::vector<RowWriter> BuiltRowWriters();

// Those of BuiltRowWriters that a processor with these features can run.
std::vector<RowWriter> SupportedRowWriters(const CpuFeatures& cpu);

// The writer for a processor with these features: the one named wanted if
// the processor can run it, else (wanted empty, unknown, or needing a feature
// the processor lacks) the fastest it can.
RowWriter ChooseRowWriter(const CpuFeatures& cpu, std::string_view wanted);

}  // namespace pelmar
