// The processor's features on x86, 64- and 32-bit, on any operating system:
// from the processor's own report (cpuid). Under a hypervisor each cpuid is
// a trap that costs microseconds, a large part of a short run, so the tool
// asks it as little as it can. With glibc, not at all: its loader asked every
// leaf at start-up, and <sys/platform/x86.h> reads what it keeps. Elsewhere
// leaf 1 alone. (The compiler's __builtin_cpu_supports would link the
// runtime's own detection, a constructor asking every leaf again at each
// start.)
#include <cstdint>  // defines __GLIBC__ where the C library is glibc

#include "platform/cpu.h"

#if defined(__GLIBC__) && __has_include(<sys/platform/x86.h>)
// The header is C: its two inline functions return C's _Bool, which clang++
// takes only as bool.
#if defined(__clang__) && !defined(_Bool)
#define _Bool bool  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define PELMAR_CPU_FROM_GLIBC 1
#else
#include <cpuid.h>
#endif

namespace pelmar::platform {

CpuFeatures HostCpu() {
  CpuFeatures cpu;
#ifdef PELMAR_CPU_FROM_GLIBC
  cpu.sse2 = CPU_FEATURE_ACTIVE(SSE2);
  cpu.ssse3 = CPU_FEATURE_ACTIVE(SSSE3);
#else
  unsigned int eax = 0;
  unsigned int ebx = 0;
  unsigned int ecx = 0;
  unsigned int edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return cpu;  // no leaf 1: a 486
  cpu.sse2 = (edx & bit_SSE2) != 0;
  cpu.ssse3 = (ecx & bit_SSSE3) != 0;
#endif
  return cpu;
}

}  // namespace pelmar::platform
