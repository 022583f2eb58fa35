#include "dump/row_writers.h"

#include "dump/portable_rows.h"
#include "dump/vector_rows.h"

namespace pelmar {
namespace {

enum class Needs { kNothing, kSse2, kSsse3, kNeon };

// Whether every processor the build runs on has SSE2 (all x86-64 ones do),
// or NEON (all AArch64 ones do). Decided here, by this file's own flags: the
// vector files are compiled with their instruction set enabled.
#if defined(PELMAR_X86_ROWS)
#if defined(__x86_64__) || defined(__SSE2__)
constexpr bool kSse2Always = true;
#else
constexpr bool kSse2Always = false;
#endif
#endif
#if defined(PELMAR_NEON_ROWS)
#if defined(__aarch64__) || defined(__ARM_NEON)
constexpr bool kNeonAlways = true;
#else
constexpr bool kNeonAlways = false;
#endif
#endif

struct BuiltWriter {
  RowWriter writer;
  Needs needs;
};

std::vector<BuiltWriter> Built() {
  std::vector<BuiltWriter> writers;
#if defined(PELMAR_NEON_ROWS)
  // Every AArch64 processor has NEON; on 32-bit ARM the kernel says.
  writers.push_back({{"neon", PutFullRowsNeon}, kNeonAlways ? Needs::kNothing : Needs::kNeon});
#endif
#if defined(PELMAR_X86_ROWS)
  writers.push_back({{"ssse3", PutFullRowsSsse3}, Needs::kSsse3});
  // Every x86-64 processor has SSE2; a 32-bit one may not.
  writers.push_back({{"sse2", PutFullRowsSse2}, kSse2Always ? Needs::kNothing : Needs::kSse2});
#endif
  writers.push_back({{"portable", PutFullRowsPortable}, Needs::kNothing});
  return writers;
}

bool Runs(Needs needs, const CpuFeatures& cpu) {
  switch (needs) {
    case Needs::kNothing:
      return true;
    case Needs::kNeon:
      return cpu.neon;
#if defined(PELMAR_X86_ROWS)
    case Needs::kSse2:
      __builtin_cpu_init();
      return __builtin_cpu_supports("sse2");
    case Needs::kSsse3:
      __builtin_cpu_init();
      return __builtin_cpu_supports("ssse3");
#endif
    default:
      return false;
  }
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

const RowWriter& ChooseRowWriter(const CpuFeatures& cpu) {
  static const RowWriter chosen = SupportedRowWriters(cpu).front();
  return chosen;
}

const RowWriter& FastestRowWriter() { return ChooseRowWriter(CpuFeatures{}); }

}  // namespace pelmar
