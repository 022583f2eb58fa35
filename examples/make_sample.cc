// Writes the sample container: a text item, a binary item and an item with an
// empty name. Usage: make_sample OUTPUT
#include <cstdio>
#include <fstream>
#include <string>

#include "container/writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_sample OUTPUT\n", stdout);
    return 1;
  }
  std::string binary;
  for (int value = 0; value < 40; ++value) binary += static_cast<char>(value * 7);
  const std::string file = pelmar::BuildContainer({
      {"readme.txt", "Hello from a container file.\n"},
      {"table.bin", binary},
      {"", "unnamed"},
  });
  std::ofstream out(argv[1], std::ios::binary);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  return out.good() ? 0 : 1;
}
