/*
 * Copies the input in pieces of at most kPiece bytes into its own buffer, with a CR put before
 * each LF, and hands each converted piece to the next sink.
 */
#include "terminal/line_ends.h"

#include <algorithm>
#include <cstring>

namespace pelmar {

CrLfSink::CrLfSink(ByteSink& next)
    : next_(next), buffer_(std::make_unique_for_overwrite<char[]>(2 * kPiece)) {}

bool CrLfSink::Write(const char* data, size_t n) {
  while (n > 0) {
    const size_t piece = std::min(n, kPiece);
    char* out = buffer_.get();
    const char* in = data;
    const char* const end = data + piece;
    while (in < end) {
      const void* found = std::memchr(in, '\n', static_cast<size_t>(end - in));
      const char* stop = found != nullptr ? static_cast<const char*>(found) : end;
      std::memcpy(out, in, static_cast<size_t>(stop - in));
      out += stop - in;
      in = stop;
      // stop falls short of end only at an LF: "a\nb" goes out as a, CR, LF, b.
      if (in < end) {
        *out++ = '\r';
        *out++ = '\n';
        ++in;
      }
    }
    if (!next_.Write(buffer_.get(), static_cast<size_t>(out - buffer_.get()))) return false;
    data += piece;
    n -= piece;
  }
  return true;
}

}  // namespace pelmar
