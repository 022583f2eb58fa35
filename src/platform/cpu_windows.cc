// The processor's features on Windows other than on x86 (cpu_x86.cc): none
// reported, so the portable row writer runs.
#include "platform/cpu.h"

namespace pelmar::platform {

CpuFeatures HostCpu() { return CpuFeatures{}; }

}  // namespace pelmar::platform
