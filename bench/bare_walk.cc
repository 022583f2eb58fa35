// The least a list of names can do, for bench/run.sh to measure list mode
// against: maps the container, walks its 32-byte entries from the header's
// directory offset to the terminating one (name offset 0) and copies each
// name, at most 255 bytes, and a newline into a 64 KiB buffer that is written
// whole. It checks only that entries and names lie inside the file, and
// writes the lines pelmar writes around the names, so that on a sound
// container its output is that of pelmar -l.
// Usage: bare_walk FILE
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "container/format.h"

namespace {

constexpr size_t kBufferSize = size_t{64} * 1024;
constexpr size_t kMaxName = pelmar::kMaxNameLength;

char g_buffer[kBufferSize];
size_t g_used = 0;

bool Drain() {
  for (size_t done = 0; done < g_used;) {
    const ssize_t put = ::write(STDOUT_FILENO, g_buffer + done, g_used - done);
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  g_used = 0;
  return true;
}

// Appends text to the buffer, written out first where it has no room.
bool PutText(std::string_view text) {
  if (kBufferSize - g_used < text.size() && !Drain()) return false;
  std::memcpy(g_buffer + g_used, text.data(), text.size());
  g_used += text.size();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bare_walk FILE\n", stdout);
    return 1;
  }
  const int fd = ::open(argv[1], O_RDONLY);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size < static_cast<off_t>(pelmar::kHeaderSize))
    return 1;
  const auto size = static_cast<size_t>(info.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (map == MAP_FAILED) return 1;
  const auto* file = static_cast<const uint8_t*>(map);
  if (!PutText("*** Welcome to PELMAR ***\n>>Listmode\nSeeking completed.\n")) return 1;
  for (size_t at = pelmar::ContainerHeader::Decode(file).directory_offset;;
       at += pelmar::kEntrySize) {
    if (at > size - pelmar::kWordSize) return 1;
    if (pelmar::EndsDirectory(file + at)) break;
    if (at > size - pelmar::kEntrySize) return 1;
    const pelmar::DirectoryEntry entry = pelmar::DirectoryEntry::Decode(file + at);
    const size_t name_offset = entry.name_offset;
    size_t length = entry.strlen;
    if (length > kMaxName) length = kMaxName;
    if (name_offset > size || length > size - name_offset) return 1;
    if (kBufferSize - g_used < length + 1 && !Drain()) return 1;
    std::memcpy(g_buffer + g_used, file + name_offset, length);
    g_used += length;
    g_buffer[g_used++] = '\n';
  }
  return Drain() ? 0 : 1;
}
