// The processor's features on x86, 64- and 32-bit, on any operating system:
// from the processor's own report (cpuid), its leaf 1 alone. The compiler's
// __builtin_cpu_supports would link the runtime's feature detection, a
// constructor that asks cpuid for every leaf at each start, before main, and
// under a hypervisor each cpuid is a trap costing microseconds.
#include <cpuid.h>

#include "platform/cpu.h"

namespace pelmar::platform {

CpuFeatures HostCpu() {
  unsigned int eax = 0;
  unsigned int ebx = 0;
  unsigned int ecx = 0;
  unsigned int edx = 0;
  CpuFeatures cpu;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return cpu;  // no leaf 1: a 486
  cpu.sse2 = (edx & bit_SSE2) != 0;
  cpu.ssse3 = (ecx & bit_SSSE3) != 0;
  return cpu;
}

}  // namespace pelmar::platform
