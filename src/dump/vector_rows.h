// Full-row writers with x86-64 vector instructions; see FullRowsFunction.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pelmar {

#if defined(__x86_64__)
// SSE2, which every x86-64 processor has.
char* PutFullRowsSse2(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                      size_t count);
// SSSE3 byte shuffles, for processors that have them.
char* PutFullRowsSsse3(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                       size_t count);
#endif

}  // namespace pelmar
