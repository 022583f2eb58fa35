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
char* PutFullRowsSse2(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                      size_t count);
char* PutFullRowsSsse3(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                       size_t count);
#endif

#if defined(PELMAR_NEON_ROWS)
char* PutFullRowsNeon(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                      size_t count);
#endif

}  // namespace pelmar
