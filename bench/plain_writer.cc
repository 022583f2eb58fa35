// The plain writer the benchmarks measure against: writes TOTAL bytes to
// stdout, BLOCK bytes a write, cycling through the contents of PATTERN. With
// PIPE, a pipe on stdout is first resized to PIPE bytes (on Linux; a refusal
// is ignored).
// Usage: plain_writer PATTERN TOTAL BLOCK [PIPE]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fputs("usage: plain_writer PATTERN TOTAL BLOCK [PIPE]\n", stdout);
    return 1;
  }
#ifdef F_SETPIPE_SZ
  if (argc == 5) ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, std::atoi(argv[4]));
#endif
  std::ifstream in(argv[1], std::ios::binary);
  const std::string pattern((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const unsigned long long total = std::strtoull(argv[2], nullptr, 10);
  const size_t block = std::strtoul(argv[3], nullptr, 10);
  if (pattern.empty() || block == 0) return 1;
  // One block's worth of the pattern, repeated, so that every write is a
  // single copy from memory.
  std::string buffer;
  while (buffer.size() < block + pattern.size()) buffer += pattern;
  size_t at = 0;
  for (unsigned long long done = 0; done < total;) {
    const size_t n = static_cast<size_t>(std::min<unsigned long long>(block, total - done));
    const ssize_t put = ::write(STDOUT_FILENO, buffer.data() + at, n);
    if (put <= 0) return 1;
    done += static_cast<unsigned long long>(put);
    at = (at + static_cast<size_t>(put)) % pattern.size();
  }
  return 0;
}
