// The processor's features on x86, 64- and 32-bit, on any operating system:
// from the processor's own report (cpuid).
#include "platform/cpu.h"

namespace pelmar::platform {

CpuFeatures HostCpu() {
  __builtin_cpu_init();
  CpuFeatures cpu;
  cpu.sse2 = __builtin_cpu_supports("sse2") != 0;
  cpu.ssse3 = __builtin_cpu_supports("ssse3") != 0;
  return cpu;
}

}  // namespace pelmar::platform
