// The features of a processor that a row writer can need: the platform layer
// fills them for the processor a process runs on (platform/cpu.h), and the
// choice of row writer reads them (row_writers.h); a test may describe any.
#pragma once

namespace pelmar {

struct CpuFeatures {
  bool sse2 = false;   // x86
  bool ssse3 = false;  // x86
  bool neon = false;   // ARM's Advanced SIMD, 32- or 64-bit
};

}  // namespace pelmar
