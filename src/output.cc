/*
 * Gathers text in one fixed buffer and passes it to the sink when the buffer is full or flushed;
 * after a failed write, later text is dropped and Flush keeps returning false.
 */
#include "output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pelmar {

bool FdSink::Write(const char* data, size_t n) {
  while (n > 0) {
    // A write may take fewer than n bytes, so the loop resumes after those taken.
    const ssize_t written = ::write(fd_, data, n);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    n -= static_cast<size_t>(written);
  }
  return true;
}

Output::Output(ByteSink& sink, size_t capacity)
    : sink_(sink),
      capacity_(std::max(capacity, kMinCapacity)),
      buffer_(std::make_unique_for_overwrite<char[]>(capacity_)) {}

void Output::WriteLong(std::string_view text) {
  while (!text.empty()) {
    if (used_ == capacity_) Drain();
    const size_t count = std::min(text.size(), capacity_ - used_);
    std::memcpy(buffer_.get() + used_, text.data(), count);
    used_ += count;
    text.remove_prefix(count);
  }
}

void Output::Drain() {
  if (ok_ && used_ > 0) ok_ = sink_.Write(buffer_.get(), used_);
  // Emptied even after a failure; otherwise WriteLong would loop forever on a full buffer.
  used_ = 0;
}

bool Output::Flush() {
  Drain();
  return ok_;
}

}  // namespace pelmar
