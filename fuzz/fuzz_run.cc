// Feeds arbitrary bytes as the container file through the whole run, in full
// and in list mode. Full mode runs twice, through a plain in-memory source and
// through the block cache with tiny blocks, and the two must agree exactly.
// The coloured report runs through an output buffer whose capacity the input's
// last two bytes choose, so that every row meets every place in the buffer:
// what a terminal shows of it must be the plain report, with the same status
// and the colour reset at its end,
// and under the UTF-8 rule nothing that a terminal could take as a control
// (a C0 control but the line end, DEL, a C1 control, a bidirectional control
// or a byte of ill-formed UTF-8) may reach the text. Each row writer the
// build has and the processor runs, and both
// forms of the portable one, format the input's first rows as the one-row
// portable code does, label words taken from the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "container/byte_source.h"
#include "container/cached_source.h"
#include "dump/portable_rows.h"
#include "dump/row_layout.h"
#include "dump/row_writers.h"
#include "platform/cpu.h"
#include "run.h"
#include "support/shown_text.h"
#include "support/unsafe_bytes.h"
#include "terminal/output.h"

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

class TextSink final : public pelmar::ByteSink {
 public:
  bool Write(const char* data, size_t n) override {
    // A write larger than the buffer means a row was formatted past its end.
    if (n > capacity) std::abort();
    text.append(data, n);
    return true;
  }
  size_t capacity = 0;
  std::string text;
};

struct Outcome {
  int status;
  uint64_t hash;
  uint64_t size;
};

Outcome RunOnce(const uint8_t* data, size_t size, const std::vector<std::string>& args, bool cached,
                pelmar::NameRule name_rule) {
  OneFileOpener opener(data, size, cached);
  HashSink sink;
  pelmar::Output out(sink, 512);
  pelmar::RunOptions options(pelmar::platform::HostRowWriter());
  options.name_rule = name_rule;
  const int status = pelmar::Run(args, opener, out, options);
  return {status, sink.hash, sink.size};
}

struct TextOutcome {
  int status;
  std::string text;
};

TextOutcome RunToText(const uint8_t* data, size_t size, size_t capacity, bool colour) {
  OneFileOpener opener(data, size, false);
  TextSink sink;
  sink.capacity = std::max(capacity, pelmar::Output::kMinCapacity);
  pelmar::Output out(sink, capacity);
  pelmar::RunOptions options(pelmar::platform::HostRowWriter());
  options.name_rule = pelmar::NameRule::kUtf8;
  options.colour = colour;
  const int status = pelmar::Run({"f"}, opener, out, options);
  return {status, std::move(sink.text)};
}

// The checks below are not code under test: their branches are kept out of
// the coverage that steers the fuzzer.
#if defined(__clang__)
#define PELMAR_ORACLE __attribute__((no_sanitize("coverage")))
#else
#define PELMAR_ORACLE
#endif

// True when what a terminal shows of coloured is plain, every SGR parameter
// one of the basic look's, and the look at the end the default one.
PELMAR_ORACLE bool ShowsAsPlain(const std::string& coloured, const std::string& plain) {
  const pelmar::testing::Shown shown = pelmar::testing::Render(coloured);
  return shown.text == plain && shown.unknown.empty() && shown.end.plain();
}

// True when a UTF-8 terminal could take nothing in text as a control: the
// oracle of the terminal names test.
PELMAR_ORACLE bool SafeForAUtf8Terminal(const std::string& text) {
  return pelmar::testing::FirstUnsafeByte(text, pelmar::NameRule::kUtf8) == std::string::npos;
}

// Up to 64 full rows of the input through every row writer, each into a
// buffer of exactly their size, against the rows one at a time.
void CompareRowWriters(const uint8_t* data, size_t size) {
  static const std::vector<pelmar::RowWriter> writers = [] {
    std::vector<pelmar::RowWriter> all = pelmar::SupportedRowWriters(pelmar::platform::HostCpu());
    all.push_back({"portable, unaligned stores", pelmar::PutFullRowsUnaligned});
    all.push_back({"portable, aligned stores", pelmar::PutFullRowsAligned});
    return all;
  }();
  const size_t count = std::min<size_t>(size / pelmar::kRowBytes, 64);
  uint32_t label[2] = {};
  std::memcpy(label, data, std::min(size, sizeof label));
  char prefix[pelmar::kPrefixSize];
  pelmar::MakePrefix(prefix, label[0]);
  const size_t length = count * pelmar::kMaxRowText;
  std::string expected;
  for (size_t row = 0; row < count; ++row) {
    char line[pelmar::kMaxRowText];
    const char* end = pelmar::PutRowPortable(
        line, prefix, label[1] + static_cast<uint32_t>(row * pelmar::kRowBytes),
        data + row * pelmar::kRowBytes, pelmar::kRowBytes);
    expected.append(line, static_cast<size_t>(end - line));
  }
  for (const pelmar::RowWriter& writer : writers) {
    const auto text = std::make_unique<char[]>(length);
    if (writer.write(text.get(), prefix, label[1], data, count) != text.get() + length)
      std::abort();
    if (std::memcmp(text.get(), expected.data(), length) != 0) std::abort();
  }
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

  // The last two bytes are the container's as well; any capacity is a valid one.
  const size_t last_two = size >= 2 ? size_t{data[size - 2]} << 8 | data[size - 1] : 0;
  const size_t capacity = pelmar::Output::kMinCapacity + last_two % 4096;
  const TextOutcome plain_text = RunToText(data, size, 512, false);
  const TextOutcome coloured = RunToText(data, size, capacity, true);
  if (coloured.status != plain_text.status || coloured.status != plain.status) std::abort();
  if (!ShowsAsPlain(coloured.text, plain_text.text)) std::abort();
  if (!SafeForAUtf8Terminal(plain_text.text)) std::abort();
  CompareRowWriters(data, size);
  return 0;
}
