/*
 * StreamSink repeats a platform write until all bytes are taken, while Output gathers text in one
 * buffer that it hands to its sink when full or flushed.
 */
#include "terminal/output.h"

#include <algorithm>
#include <cstring>

namespace pelmar {

bool StreamSink::Write(const char* data, size_t n) {
  while (n > 0) {
    const WriteResult written = WriteSome(data, n);
    if (written.status == WriteStatus::kInterrupted) continue;
    // A count of zero is a failure too, since retrying it might never end.
    if (written.status != WriteStatus::kWritten || written.count == 0) return false;
    data += written.count;
    n -= written.count;
  }
  return true;
}

Output::Output(ByteSink& sink, size_t capacity)
    : sink_(sink),
      capacity_(std::max(capacity, kMinCapacity)),
      buffer_(std::make_unique_for_overwrite<char[]>(capacity_)) {}

void Output::WriteLong(std::string_view text) {
  while (!text.empty()) {
    if (used_ >= capacity_) Drain();
    const size_t count = std::min(text.size(), capacity_ - used_);
    std::memcpy(buffer_.get() + used_, text.data(), count);
    used_ += count;
    text.remove_prefix(count);
  }
}

void Output::Drain() {
  if (ok_ && used_ > 0) ok_ = sink_.Write(buffer_.get(), used_);
  // Emptied after a failure too, so Put and WriteLong find room again.
  used_ = 0;
}

bool Output::Flush() {
  Drain();
  return ok_;
}

}  // namespace pelmar
