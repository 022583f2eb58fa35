// Feeds arbitrary bytes as the container file through the whole run, in full
// and in list mode. Full mode runs twice, through a plain in-memory source and
// through the block cache with tiny blocks, and the two must agree exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "container/byte_source.h"
#include "container/cached_source.h"
#include "output.h"
#include "run.h"

namespace {

// Keeps a length and a hash of everything written instead of the text. The
// library's hash runs uninstrumented, which keeps the fuzzer fast; equal
// output reaches the sink in equal pieces, so equal output gives equal hashes.
class HashSink final : public pelmar::ByteSink {
 public:
  bool Write(const char* data, size_t n) override {
    hash = hash * 1099511628211ULL + std::hash<std::string_view>{}(std::string_view(data, n));
    size += n;
    return true;
  }
  uint64_t hash = 0;
  uint64_t size = 0;
};

class OneFileOpener final : public pelmar::SourceOpener {
 public:
  OneFileOpener(const uint8_t* data, size_t size, bool cached)
      : bytes_(reinterpret_cast<const char*>(data), size), cached_(cached) {}

  std::unique_ptr<pelmar::ByteSource> Open(const std::string& path) override {
    if (path != "f") return nullptr;
    auto memory = std::make_unique<pelmar::MemorySource>(bytes_);
    if (!cached_) return memory;
    return std::make_unique<pelmar::CachedSource>(std::move(memory), 6, 3);
  }

 private:
  std::string bytes_;
  bool cached_;
};

struct Outcome {
  int status;
  uint64_t hash;
  uint64_t size;
};

Outcome RunOnce(const uint8_t* data, size_t size, const std::vector<std::string>& args, bool cached,
                pelmar::NameRule names) {
  OneFileOpener opener(data, size, cached);
  HashSink sink;
  pelmar::Output out(sink, 512);
  pelmar::RunOptions options;
  options.names = names;
  const int status = pelmar::Run(args, opener, out, options);
  return {status, sink.hash, sink.size};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using pelmar::NameRule;
  const Outcome plain = RunOnce(data, size, {"f"}, false, NameRule::kExact);
  const Outcome cached = RunOnce(data, size, {"f"}, true, NameRule::kExact);
  if (plain.status != cached.status || plain.hash != cached.hash || plain.size != cached.size) {
    std::abort();
  }
  if (plain.status != 0 && plain.status != 1) std::abort();
  // Masking changes how names look, never what is read.
  const Outcome utf8 = RunOnce(data, size, {"f"}, true, NameRule::kUtf8);
  const Outcome ascii = RunOnce(data, size, {"f"}, false, NameRule::kAscii);
  if (utf8.status != plain.status || ascii.status != plain.status || ascii.size != plain.size) {
    std::abort();
  }
  const Outcome list = RunOnce(data, size, {"-l", "f"}, true, NameRule::kExact);
  if (list.status != 0 && list.status != 1) std::abort();
  return 0;
}
