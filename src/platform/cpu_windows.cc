#include "platform/cpu.h"

namespace pelmar::platform {

// The Windows builds are for x86-64, whose row writers need nothing from the
// operating system.
CpuFeatures HostCpu() { return CpuFeatures{}; }

}  // namespace pelmar::platform
