#include "dump/row_writers.h"

#include "dump/portable_rows.h"
#include "dump/vector_rows.h"

namespace pelmar {

std::vector<RowWriter> SupportedRowWriters() {
  std::vector<RowWriter> writers;
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("ssse3")) writers.push_back({"ssse3", PutFullRowsSsse3});
  writers.push_back({"sse2", PutFullRowsSse2});  // every x86-64 processor has SSE2
#endif
  writers.push_back({"portable", PutFullRowsPortable});
  return writers;
}

const RowWriter& FastestRowWriter() {
  static const RowWriter fastest = SupportedRowWriters().front();
  return fastest;
}

}  // namespace pelmar
