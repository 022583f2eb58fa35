// What the processor this process runs on can do, and the row writer the
// process takes for it. The build picks one file for HostCpu: cpu_x86.cc on
// x86 (POSIX and Windows alike), cpu_posix.cc on every other target.
#pragma once

#include "dump/cpu_features.h"
#include "dump/row_writers.h"

namespace pelmar::platform {

// The features of the processor this process runs on: on x86 SSE2 and SSSE3
// as the processor reports them (cpuid); on Linux on ARM, NEON as the kernel
// reports it (HWCAP_NEON on 32-bit ARM, HWCAP_ASIMD on AArch64).
CpuFeatures HostCpu();

// The row writer for this process: the fastest HostCpu() runs, unless the
// environment's PELMAR_ROW_WRITER (portable, sse2, ssse3 or neon) names
// another that it runs. A name it does not run, or no writer of this build,
// leaves the fastest: output is the same with every writer, and the tool
// reports no choice.
RowWriter HostRowWriter();

}  // namespace pelmar::platform
