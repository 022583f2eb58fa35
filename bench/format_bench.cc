// Row formatting throughput, in input bytes per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "container/byte_source.h"
#include "hex_dump.h"
#include "output.h"

namespace {

class NullSink final : public pelmar::ByteSink {
 public:
  bool Write(const char*, size_t) override { return true; }
};

void BM_DumpBlock(benchmark::State& state) {
  const auto length = static_cast<size_t>(state.range(0));
  std::string bytes(length, '\0');
  std::mt19937 random(1);
  for (char& c : bytes) c = static_cast<char>(random());
  pelmar::MemorySource source(bytes);
  NullSink sink;
  pelmar::Output out(sink);
  pelmar::HexDumper dumper;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dumper.Dump(source, 0, static_cast<uint32_t>(length), out));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DumpBlock)->Arg(8)->Arg(4096)->Arg(1 << 20);

void BM_FormatRow(benchmark::State& state) {
  uint8_t bytes[16];
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(i * 17);
  char text[pelmar::kMaxRowText];
  uint32_t offset = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pelmar::FormatRow(text, 0x1234, offset, bytes, 16));
    offset += 16;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 16);
}
BENCHMARK(BM_FormatRow);

}  // namespace

BENCHMARK_MAIN();
