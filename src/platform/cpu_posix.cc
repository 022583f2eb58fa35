// The processor's features on POSIX targets other than x86: on Linux on ARM,
// NEON from the kernel's hardware capabilities; elsewhere none a row writer
// needs.
#include "platform/cpu.h"

#if defined(__linux__) && (defined(__arm__) || defined(__aarch64__))
#include <sys/auxv.h>
#endif

namespace pelmar::platform {

CpuFeatures HostCpu() {
  CpuFeatures cpu;
#if defined(__linux__) && defined(__arm__)
  constexpr unsigned long kHwcapNeon = 1UL << 12;  // the kernel's HWCAP_NEON
  cpu.neon = (getauxval(AT_HWCAP) & kHwcapNeon) != 0;
#elif defined(__linux__) && defined(__aarch64__)
  constexpr unsigned long kHwcapAsimd = 1UL << 1;  // the kernel's HWCAP_ASIMD
  cpu.neon = (getauxval(AT_HWCAP) & kHwcapAsimd) != 0;
#endif
  return cpu;
}

}  // namespace pelmar::platform
