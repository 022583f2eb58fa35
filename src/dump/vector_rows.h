// Full-row writers with vector instructions; see FullRowsFunction. Each is
// compiled, with its instruction set enabled for its file alone, where the
// target has it, and runs only on a processor that has it.
#pragma once

#include <cstddef>
#include <cstdint>

// x86, 64- and 32-bit: SSE2 and SSSE3.
#if defined(__x86_64__) || defined(__i386__)
#define PELMAR_X86_ROWS 1
#endif

// NEON (Advanced SIMD): every AArch64 processor; on 32-bit ARM the hard-float
// ARMv7 targets, whose processors may lack it.
#if defined(__aarch64__) || (defined(__arm__) && defined(__ARM_PCS_VFP) && __ARM_ARCH >= 7)
#define PELMAR_NEON_ROWS 1
#endif

namespace pelmar {

#if defined(PELMAR_X86_ROWS)
// Whether every processor the build runs on has SSE2 (all x86-64 ones do).
#if defined(__x86_64__) || defined(__SSE2__)
inline constexpr bool kSse2Always = true;
#else
inline constexpr bool kSse2Always = false;
#endif
char* PutFullRowsSse2(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                      size_t count);
char* PutFullRowsSsse3(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                       size_t count);
#endif

#if defined(PELMAR_NEON_ROWS)
// Whether every processor the build runs on has NEON (all AArch64 ones do).
#if defined(__aarch64__) || defined(__ARM_NEON)
inline constexpr bool kNeonAlways = true;
#else
inline constexpr bool kNeonAlways = false;
#endif
char* PutFullRowsNeon(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                      size_t count);
#endif

}  // namespace pelmar
