/*
 * Lists the row writers compiled into this build, each with the processor feature it needs, and
 * picks among them at run time. The list is built afresh on each call and filtered by the given
 * features. Its order is the ranking, so the first entry left is the default choice.
 */
#include "dump/row_writers.h"

#include "dump/portable_rows.h"
#include "dump/vector_rows.h"

namespace pelmar {
namespace {

enum class Needs { kNothing, kSse2, kSsse3, kNeon };

struct BuiltWriter {
  RowWriter writer;
  Needs needs;
};

std::vector<BuiltWriter> Built() {
  std::vector<BuiltWriter> writers;
#if defined(PELMAR_ROWS_NEON)
  writers.push_back({{"neon", PutFullRowsNeon}, Needs::kNeon});
#endif
#if defined(PELMAR_ROWS_SSSE3)
  writers.push_back({{"ssse3", PutFullRowsSsse3}, Needs::kSsse3});
#endif
#if defined(PELMAR_ROWS_SSE2)
  writers.push_back({{"sse2", PutFullRowsSse2}, Needs::kSse2});
#endif
  // Added in every build and needing no feature, so a filtered list is never empty.
  writers.push_back({{"portable", PutFullRowsPortable}, Needs::kNothing});
  return writers;
}

bool Runs(Needs needs, const CpuFeatures& cpu) {
  switch (needs) {
    case Needs::kNothing:
      return true;
    case Needs::kSse2:
      return cpu.sse2;
    case Needs::kSsse3:
      // The SSSE3 writer uses SSE2's instructions too.
      return cpu.sse2 && cpu.ssse3;
    case Needs::kNeon:
      return cpu.neon;
  }
  return false;
}

}  // namespace

std::vector<RowWriter> BuiltRowWriters() {
  std::vector<RowWriter> writers;
  for (const BuiltWriter& built : Built()) writers.push_back(built.writer);
  return writers;
}

std::vector<RowWriter> SupportedRowWriters(const CpuFeatures& cpu) {
  std::vector<RowWriter> writers;
  for (const BuiltWriter& built : Built()) {
    if (Runs(built.needs, cpu)) writers.push_back(built.writer);
  }
  return writers;
}

RowWriter ChooseRowWriter(const CpuFeatures& cpu, std::string_view wanted) {
  const std::vector<RowWriter> supported = SupportedRowWriters(cpu);
  for (const RowWriter& writer : supported) {
    if (writer.name == wanted) return writer;
  }
  // Safe on any features, since the portable writer always passes the filter. With only sse2 set,
  // wanted "ssse3" matches nothing and gives "sse2" where that is built, else "portable".
  return supported.front();
}

}  // namespace pelmar
