#include "platform/cpu.h"

#if defined(__linux__) && defined(__arm__)
#include <sys/auxv.h>
#endif

namespace pelmar::platform {

CpuFeatures HostCpu() {
  CpuFeatures cpu;
#if defined(__linux__) && defined(__arm__)
#if defined(HWCAP_ARM_NEON)
  constexpr unsigned long kHwcapNeon = HWCAP_ARM_NEON;
#else
  constexpr unsigned long kHwcapNeon = 1UL << 12;  // the kernel's HWCAP_NEON
#endif
  cpu.neon = (getauxval(AT_HWCAP) & kHwcapNeon) != 0;
#endif
  return cpu;
}

}  // namespace pelmar::platform
