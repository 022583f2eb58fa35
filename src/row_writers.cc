/*
 * Asks the processor at run time which row writers it can run; the portable one, which calls
 * rows::PutRow for each row, needs no such test.
 */
#include "row_writers.h"

#include "hex_dump.h"
#include "hex_row.h"

namespace pelmar {

char* PutFullRowsPortable(char* p, const char* prefix, uint32_t row_offset, const uint8_t* bytes,
                          size_t count) {
  for (size_t row = 0; row < count; ++row) {
    p = rows::PutRow(p, prefix, row_offset, bytes, kRowBytes);
    bytes += kRowBytes;
    row_offset += static_cast<uint32_t>(kRowBytes);
  }
  return p;
}

std::vector<RowWriter> SupportedRowWriters() {
  std::vector<RowWriter> writers;
#if defined(__x86_64__)
  // Needed in case this runs before the static constructors that set up the processor data.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("ssse3")) writers.push_back({"ssse3", PutFullRowsSsse3});
  writers.push_back({"sse2", PutFullRowsSse2});  // every x86-64 processor has SSE2
#endif
  writers.push_back({"portable", PutFullRowsPortable});
  return writers;
}

const RowWriter& FastestRowWriter() {
  // The portable entry keeps the list from being empty, so front() is valid.
  static const RowWriter fastest = SupportedRowWriters().front();
  return fastest;
}

}  // namespace pelmar
