// The one buffered writer through which all output goes, and its sinks.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace pelmar {

// Where the writer's full buffers go. Write returns false when the bytes could
// not all be delivered.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool Write(const char* data, size_t n) = 0;
};

enum class WriteStatus {
  kWritten,      // count bytes were taken (at least one)
  kInterrupted,  // nothing taken yet; the call may simply be made again
  kFailed,       // nothing more can be written
};

struct WriteResult {
  WriteStatus status = WriteStatus::kFailed;
  size_t count = 0;
};

// A sink over one write call of the platform's API: after a short write the
// rest is offered again, an interrupted write is made again.
class StreamSink : public ByteSink {
 public:
  bool Write(const char* data, size_t n) final;

 protected:
  // Writes at most n bytes.
  virtual WriteResult WriteSome(const char* data, size_t n) = 0;
};

// A buffer in front of a sink, written out whenever it is full. After the
// sink has failed once, further output is dropped and ok() stays false.
class Output {
 public:
  static constexpr size_t kDefaultCapacity = size_t{8} * 1024;

  // Smaller capacities are raised to this, which every Reserve in the viewer fits.
  static constexpr size_t kMinCapacity = 256;

  explicit Output(ByteSink& sink, size_t capacity = kDefaultCapacity);

  void Write(std::string_view text) {
    if (text.size() <= capacity_ - used_) {
      std::memcpy(buffer_.get() + used_, text.data(), text.size());
      used_ += text.size();
    } else {
      WriteLong(text);
    }
  }
  void Put(char c) {
    if (used_ >= capacity_) Drain();
    buffer_[used_++] = c;
  }

  // Direct formatting: Reserve(n) makes at least n bytes (n <= kMinCapacity) free
  // and returns where they start; Commit(end) marks everything before end used.
  char* Reserve(size_t n) {
    if (capacity_ - used_ < n) Drain();
    return buffer_.get() + used_;
  }
  void Commit(const char* end) { used_ = static_cast<size_t>(end - buffer_.get()); }
  size_t Room() const { return capacity_ - used_; }

  // Hands everything buffered to the sink; false once any write has failed.
  bool Flush();
  bool ok() const { return ok_; }

 private:
  void Drain();
  void WriteLong(std::string_view text);

  ByteSink& sink_;
  size_t capacity_;  // the write size, at least kMinCapacity
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool ok_ = true;
};

}  // namespace pelmar
