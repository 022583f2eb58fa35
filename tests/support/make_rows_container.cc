// Writes a container whose items' data fill many dump rows: random bytes,
// every byte value, and more than one chunk of the dumper, each at another
// alignment in the file. Usage: make_rows_container OUTPUT
#include <cstdint>
#include <fstream>
#include <random>
#include <string>

#include "container/writer.h"

namespace {

std::string Random(size_t size, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  std::string every_value;
  for (int value = 0; value < 256; ++value) every_value += static_cast<char>(value);
  const std::string file = pelmar::BuildContainer({
      {"rows", Random(16 * 300 + 7, 1)},
      {"every value", every_value},
      {"odd", Random(3, 2)},
      {"a chunk and more", Random(64 * 1024 + 16 * 5 + 9, 3)},
  });
  std::ofstream out(argv[1], std::ios::binary);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  return out.good() ? 0 : 1;
}
