// Test doubles for the unit tests: a scripted file, sink and opener, and a
// source that counts the reads reaching it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "container/byte_source.h"
#include "container/raw_file.h"
#include "terminal/output.h"

namespace pelmar::testing {

// Forwards reads to another source and counts them.
class CountingSource final : public ByteSource {
 public:
  CountingSource(std::unique_ptr<ByteSource> inner, int* reads)
      : inner_(std::move(inner)), reads_(reads) {}
  CountingSource(std::string bytes, int* reads)
      : CountingSource(std::make_unique<MemorySource>(std::move(bytes)), reads) {}
  size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) override {
    ++*reads_;
    return inner_->ReadAt(offset, dst, n);
  }

 private:
  std::unique_ptr<ByteSource> inner_;
  int* reads_;
};

// How a scripted file answers its read calls.
struct Script {
  size_t most = SIZE_MAX;     // bytes a call delivers at most
  int interrupt_every = 0;    // every k-th call is interrupted, when k > 0
  size_t fail_at = SIZE_MAX;  // a call that would reach this byte fails instead
  // A bad spot, as on a damaged disk: a call that reaches it stops there, one
  // that starts in it fails, and one that starts after it reads on.
  size_t bad_at = SIZE_MAX;
  size_t bad_length = 1;
};

// A file in memory whose calls follow a script.
class ScriptedFile final : public RawFile {
 public:
  ScriptedFile(std::string bytes, Script script) : bytes_(std::move(bytes)), script_(script) {}

  ReadResult ReadSomeAt(uint64_t offset, uint8_t* dst, size_t n) override {
    // A loop that never gives up on this file fails the test instead of hanging it.
    if (++calls > kMaxCalls) throw std::runtime_error("the reader does not stop calling");
    if (script_.interrupt_every > 0 && calls % script_.interrupt_every == 0) {
      return {ReadStatus::kInterrupted, 0};
    }
    if (offset >= script_.fail_at) return {ReadStatus::kError, 0};
    if (offset >= script_.bad_at && offset - script_.bad_at < script_.bad_length) {
      return {ReadStatus::kError, 0};
    }
    if (offset >= bytes_.size()) return {ReadStatus::kEnd, 0};
    const auto start = static_cast<size_t>(offset);
    // Bytes from fail_at on are never delivered: the call that reaches them
    // fails. Nor is the bad spot: a call stops before it.
    size_t readable = static_cast<size_t>(std::min<uint64_t>(bytes_.size(), script_.fail_at));
    if (start < script_.bad_at) readable = std::min(readable, script_.bad_at);
    const size_t count = std::min({n, script_.most, readable - start});
    std::copy_n(bytes_.data() + start, count, dst);
    return {ReadStatus::kData, count};
  }
  ReadResult ReadSome(uint8_t* dst, size_t n) override {
    const ReadResult got = ReadSomeAt(position_, dst, n);
    position_ += got.count;
    return got;
  }
  long calls = 0;

 private:
  static constexpr long kMaxCalls = 10'000'000;
  std::string bytes_;
  Script script_;
  uint64_t position_ = 0;
};

// Opens the files it holds by name (nullptr for any other name) through the
// real read loops over a ScriptedFile, and counts the reads the run makes.
class ScriptedOpener final : public SourceOpener {
 public:
  ScriptedOpener() = default;
  explicit ScriptedOpener(std::map<std::string, std::string> held, Script file_script = {},
                          bool can_position = true)
      : files(std::move(held)), script(file_script), positional(can_position) {}

  std::unique_ptr<ByteSource> Open(const std::string& path) override {
    const auto found = files.find(path);
    if (found == files.end()) return nullptr;
    return std::make_unique<CountingSource>(
        MakeContainerSource(std::make_unique<ScriptedFile>(found->second, script), positional),
        &reads);
  }

  std::map<std::string, std::string> files;
  Script script;
  bool positional = true;  // a file that can be positioned, or a stream
  int reads = 0;           // ReadAt calls on the opened sources
};

// How a scripted sink answers its write calls.
struct SinkScript {
  size_t most = SIZE_MAX;      // bytes a call takes at most
  int interrupt_every = 0;     // every k-th call is interrupted, when k > 0
  size_t accepted = SIZE_MAX;  // calls that take bytes; every later one fails
};

// Keeps what it is given and the size of every write call, and follows a script.
class ScriptedSink final : public StreamSink {
 public:
  ScriptedSink() = default;
  explicit ScriptedSink(SinkScript script) : script_(std::move(script)) {}

  std::string text;
  std::vector<size_t> sizes;  // n of every call, interrupted and failed ones included
  int calls = 0;

 protected:
  WriteResult WriteSome(const char* data, size_t n) override {
    // A loop that never gives up on this sink fails the test instead of hanging it.
    if (++calls > 10'000'000) throw std::runtime_error("the writer does not stop calling");
    sizes.push_back(n);
    if (script_.interrupt_every > 0 && calls % script_.interrupt_every == 0) {
      return {WriteStatus::kInterrupted, 0};
    }
    if (taken_ >= script_.accepted) return {WriteStatus::kFailed, 0};
    ++taken_;
    const size_t count = std::min(n, script_.most);
    text.append(data, count);
    return {WriteStatus::kWritten, count};
  }

 private:
  SinkScript script_;
  size_t taken_ = 0;
};

}  // namespace pelmar::testing
