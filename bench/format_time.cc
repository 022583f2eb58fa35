// The in-memory formatting bound: dumps SIZE random bytes (one cached MiB,
// again and again) through every row writer this machine has into a buffer
// that is never written, and prints the seconds each took and the rate in
// MB/s of input. With --items, the dump writer's own cost for many small
// items instead: COUNT dumps of BYTES bytes each (at the offsets of items
// packed one after another) through the fastest writer, best of three,
// printed as "items SECONDS NS-PER-ITEM".
// Usage: format_time [SIZE] | format_time --items COUNT BYTES
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "container/byte_source.h"
#include "dump/hex_dump.h"
#include "dump/row_writers.h"
#include "platform/cpu.h"
#include "terminal/output.h"

namespace {

class NullSink final : public pelmar::ByteSink {
 public:
  bool Write(const char*, size_t) override { return true; }
};

}  // namespace

int TimeItems(unsigned long count, uint32_t item_bytes) {
  constexpr uint32_t kBlock = 1 << 20;
  pelmar::MemorySource source(std::string(kBlock + item_bytes, '\x5A'));
  NullSink sink;
  pelmar::Output out(sink, 64 * 1024);
  pelmar::HexDumper dumper(pelmar::platform::HostRowWriter());
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    const auto start = std::chrono::steady_clock::now();
    uint32_t at = 0;
    for (unsigned long k = 0; k < count; ++k) {
      dumper.Dump(source, at, item_bytes, out);
      at = at + item_bytes < kBlock ? at + item_bytes : 0;
    }
    out.Flush();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  std::printf("items %.4f %.1f\n", best, best * 1e9 / static_cast<double>(count));
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--items") {
    return TimeItems(std::strtoul(argv[2], nullptr, 10),
                     static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)));
  }
  const unsigned long size = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256ul << 20;
  constexpr uint32_t kBlock = 1 << 20;
  std::string bytes(kBlock, '\0');
  std::mt19937_64 random(42);
  for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    const uint64_t word = random();
    for (int k = 0; k < 8; ++k)
      bytes[i + static_cast<size_t>(k)] = static_cast<char>(word >> (8 * k));
  }
  pelmar::MemorySource source(std::move(bytes));
  for (const pelmar::RowWriter& writer : pelmar::SupportedRowWriters(pelmar::platform::HostCpu())) {
    NullSink sink;
    pelmar::Output out(sink, 64 * 1024);
    pelmar::HexDumper dumper(writer);
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
      const auto start = std::chrono::steady_clock::now();
      for (unsigned long done = 0; done < size; done += kBlock) dumper.Dump(source, 0, kBlock, out);
      out.Flush();
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      if (took.count() < best) best = took.count();
    }
    std::printf("%s %.4f %.0f\n", writer.name, best, static_cast<double>(size) / best / 1e6);
  }
  return 0;
}
