// What the operating system reports of the processor, for the choice of the
// row writer. Each platform implements it in one file (cpu_posix.cc,
// cpu_windows.cc), and the build picks one.
#pragma once

#include "dump/row_writers.h"

namespace pelmar::platform {

// The features of the processor this process runs on: on Linux on 32-bit
// ARM, NEON from the kernel's hardware capabilities (HWCAP_NEON); elsewhere
// nothing the build does not already know.
CpuFeatures HostCpu();

}  // namespace pelmar::platform
