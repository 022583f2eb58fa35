// Full-row writers with vector instructions; see FullRowsFunction. Each is
// compiled, with its instruction set enabled for its file alone, where the
// target has it, and runs only on a processor that has it. The build decides
// which writers a target has (src/CMakeLists.txt) and says so by one
// definition each: PELMAR_ROWS_SSE2, PELMAR_ROWS_SSSE3 and PELMAR_ROWS_NEON.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pelmar {

#if defined(PELMAR_ROWS_SSE2)
char* PutFullRowsSse2(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                      size_t count);
#endif

#if defined(PELMAR_ROWS_SSSE3)
char* PutFullRowsSsse3(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                       size_t count);
#endif

#if defined(PELMAR_ROWS_NEON)
char* PutFullRowsNeon(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                      size_t count);
#endif

}  // namespace pelmar
