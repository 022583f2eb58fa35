// Row formatting throughput of every row writer this machine has, and of the
// whole dump loop, in input bytes per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "container/byte_source.h"
#include "dump/hex_dump.h"
#include "dump/row_layout.h"
#include "dump/row_writers.h"
#include "platform/cpu.h"
#include "terminal/output.h"

namespace {

class NullSink final : public pelmar::ByteSink {
 public:
  bool Write(const char*, size_t) override { return true; }
};

std::string RandomBytes(size_t length) {
  std::string bytes(length, '\0');
  std::mt19937 random(1);
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Rows straight into memory: 4096 rows (64 KiB of input) a call.
void BM_FullRows(benchmark::State& state, pelmar::RowWriter writer) {
  const std::string bytes = RandomBytes(64 * 1024);
  std::string text(bytes.size() / pelmar::kRowBytes * pelmar::kMaxRowText, '\0');
  const char prefix[pelmar::kPrefixSize] = {'0', '0', '0', '0', '1', '2', '3', '4', '+'};
  for (auto _ : state) {
    benchmark::DoNotOptimize(writer.write(text.data(), prefix, 0,
                                          reinterpret_cast<const uint8_t*>(bytes.data()),
                                          bytes.size() / pelmar::kRowBytes));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// The dump loop through the output buffer into a sink that drops everything.
void BM_DumpBlock(benchmark::State& state, pelmar::RowWriter writer) {
  const auto length = static_cast<size_t>(state.range(0));
  pelmar::MemorySource source(RandomBytes(length));
  NullSink sink;
  pelmar::Output out(sink, 64 * 1024);
  pelmar::HexDumper dumper(writer);
  for (auto _ : state) {
    benchmark::DoNotOptimize(dumper.Dump(source, 0, static_cast<uint32_t>(length), out));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

const bool registered = [] {
  for (const pelmar::RowWriter& writer : pelmar::SupportedRowWriters(pelmar::platform::HostCpu())) {
    benchmark::RegisterBenchmark((std::string("FullRows/") + writer.name).c_str(), BM_FullRows,
                                 writer);
    benchmark::RegisterBenchmark((std::string("DumpBlock/") + writer.name).c_str(), BM_DumpBlock,
                                 writer)
        ->Arg(4096)
        ->Arg(1 << 20);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
