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

// What only the operating system can tell of the processor, beyond what the
// build assumes of every one it runs on: on 32-bit ARM, whether it has NEON.
struct CpuFeatures {
  bool neon = false;
};

// Every row writer this build has, the fastest first, the portable one last.
std::vector<RowWriter> BuiltRowWriters();

// Those of BuiltRowWriters that a processor with these features can run.
std::vector<RowWriter> SupportedRowWriters(const CpuFeatures& cpu);

// Chooses the writer FastestRowWriter returns, once for the process: the
// first call decides, from the features it is given, and later calls return
// that choice. The program's entry makes it with what the platform reports.
const RowWriter& ChooseRowWriter(const CpuFeatures& cpu);

// The chosen writer; without a choice yet, the fastest for a processor of
// which the operating system reports nothing.
const RowWriter& FastestRowWriter();

}  // namespace pelmar
