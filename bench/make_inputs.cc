// Writes the benchmark inputs into a folder:
//   a.ctr  one item of 256 MiB x SCALE random bytes
//   b.ctr  1,000,000 x SCALE items with 13-byte names and 8-byte data
//   c.ctr  one item of 32 MiB x SCALE random bytes, for slower programs
// Usage: make_inputs FOLDER [SCALE]
//    or: make_inputs --item BYTES FILE   one item of BYTES random bytes
//    or: make_inputs --empty FILE        a container without items
//    or: make_inputs --names COUNT FILE  COUNT items named file0000000.dat and
//                                        on, each with 8 bytes of data
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "container/writer.h"

namespace {

// splitmix64: fast, and the same bytes on every run.
uint64_t Next(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Stores word least significant byte first, the same bytes on every host.
void PutWord64(char* p, uint64_t word) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<char>(word >> (8 * i));
}

bool WriteSingleItem(const std::string& path, uint32_t size) {
  using namespace pelmar;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string name = "random.bin";
  DirectoryEntry entry;
  entry.name_offset = static_cast<uint32_t>(EntryOffset(2));
  entry.strlen = static_cast<uint32_t>(name.size());
  entry.dataptr = entry.name_offset + entry.strlen;
  entry.datalen = size;
  entry.datalen2 = size;
  out << HeaderBytes() << EntryBytes(entry) << EntryBytes(DirectoryEntry{}) << name;
  std::vector<char> chunk(size_t{8} << 16);
  uint64_t state = 42;
  for (uint64_t written = 0; written < size;) {
    for (size_t at = 0; at < chunk.size(); at += 8) PutWord64(chunk.data() + at, Next(state));
    const uint64_t count = std::min<uint64_t>(chunk.size(), size - written);
    out.write(chunk.data(), static_cast<std::streamsize>(count));
    written += count;
  }
  return out.good();
}

// count items with 8-byte data, named by format from their number.
bool WriteManyItems(const std::string& path, size_t count, const char* format = "item-%08zu") {
  std::vector<pelmar::Item> items;
  items.reserve(count);
  uint64_t state = 7;
  char name[32];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, format, i);
    std::string data(8, '\0');
    PutWord64(data.data(), Next(state));
    items.push_back({name, std::move(data)});
  }
  const std::string bytes = pelmar::BuildContainer(items);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

bool WriteEmpty(const std::string& path) {
  const std::string bytes = pelmar::BuildContainer({});
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--item") {
    const unsigned long size = std::strtoul(argv[2], nullptr, 10);
    if (size == 0 || size > (1ul << 30)) {
      std::fputs("make_inputs: BYTES must be 1 to 1073741824\n", stdout);
      return 1;
    }
    return WriteSingleItem(argv[3], static_cast<uint32_t>(size)) ? 0 : 1;
  }
  if (argc == 4 && std::string(argv[1]) == "--names") {
    const unsigned long count = std::strtoul(argv[2], nullptr, 10);
    if (count > 10000000) {
      std::fputs("make_inputs: COUNT must be at most 10000000\n", stdout);
      return 1;
    }
    return WriteManyItems(argv[3], count, "file%07zu.dat") ? 0 : 1;
  }
  if (argc == 3 && std::string(argv[1]) == "--empty") return WriteEmpty(argv[2]) ? 0 : 1;
  if (argc < 2 || argc > 3) {
    std::fputs(
        "usage: make_inputs FOLDER [SCALE] | --item BYTES FILE | --empty FILE | --names COUNT "
        "FILE\n",
        stdout);
    return 1;
  }
  const std::string folder = argv[1];
  const long scale = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 1;
  if (scale < 1 || scale > 7) {
    std::fputs("make_inputs: SCALE must be 1 to 7\n", stdout);
    return 1;
  }
  const bool ok = WriteSingleItem(folder + "/a.ctr", static_cast<uint32_t>(scale) * (256u << 20)) &&
                  WriteManyItems(folder + "/b.ctr", static_cast<size_t>(scale) * 1000000) &&
                  WriteSingleItem(folder + "/c.ctr", static_cast<uint32_t>(scale) * (32u << 20));
  return ok ? 0 : 1;
}
