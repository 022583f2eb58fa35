// Feeds arbitrary bytes as the container file through the whole run, in full
// and in list mode. The fuzzing build reads the directory in batches of four
// entries and names through a window of 320 bytes, so that inputs of a few
// kilobytes meet the edges of both. Full mode runs twice, through a plain
// in-memory source and through the block cache with tiny blocks, and the two
// must agree exactly. List mode must print what a reference reader, written
// here from the format alone, prints: each name as the file holds it, into an
// output buffer whose capacity the input's last two bytes choose; under a
// masking rule, which lists the names one at a time, with the same status and,
// under ASCII's, as many bytes. The full and the exact list checks
// run again with a byte that cannot be read, which the input's third- and
// fourth-last bytes place: a read that reaches it stops there and one that
// starts on it gets nothing, so that the names shown are a function of the
// file and that byte alone, whatever was read before them.
// The coloured report runs through an output buffer of that capacity as
// well: what a terminal shows of it must be the plain report, with the same
// status and the colour reset at its end,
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
#include "container/format.h"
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

constexpr uint64_t kNoBadByte = UINT64_MAX;

// Bytes in memory of which the one at bad cannot be read, as on a damaged
// disk: a read that reaches it stops there, one that starts on it gets
// nothing, and one that starts after it reads on.
class BadByteSource final : public pelmar::ByteSource {
 public:
  BadByteSource(std::string bytes, uint64_t bad) : bytes_(std::move(bytes)), bad_(bad) {}

  size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) override {
    uint64_t end = bytes_.size();
    if (offset <= bad_) end = std::min(end, bad_);
    if (offset >= end) return 0;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(n, end - offset));
    std::memcpy(dst, bytes_.data() + offset, count);
    return count;
  }

 private:
  std::string bytes_;
  uint64_t bad_;
};

class OneFileOpener final : public pelmar::SourceOpener {
 public:
  OneFileOpener(const uint8_t* data, size_t size, bool cached, uint64_t bad = kNoBadByte)
      : bytes_(reinterpret_cast<const char*>(data), size), cached_(cached), bad_(bad) {}

  std::unique_ptr<pelmar::ByteSource> Open(const std::string& path) override {
    if (path != "f") return nullptr;
    std::unique_ptr<pelmar::ByteSource> source;
    if (bad_ == kNoBadByte) {
      source = std::make_unique<pelmar::MemorySource>(bytes_);
    } else {
      source = std::make_unique<BadByteSource>(bytes_, bad_);
    }
    if (!cached_) return source;
    return std::make_unique<pelmar::CachedSource>(std::move(source), 6, 3);
  }

 private:
  std::string bytes_;
  bool cached_;
  uint64_t bad_;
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
                pelmar::NameRule name_rule, uint64_t bad = kNoBadByte) {
  OneFileOpener opener(data, size, cached, bad);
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

TextOutcome RunToText(const uint8_t* data, size_t size, const std::vector<std::string>& args,
                      size_t capacity, pelmar::NameRule name_rule, bool colour, bool cached,
                      uint64_t bad = kNoBadByte) {
  OneFileOpener opener(data, size, cached, bad);
  TextSink sink;
  sink.capacity = std::max(capacity, pelmar::Output::kMinCapacity);
  pelmar::Output out(sink, capacity);
  pelmar::RunOptions options(pelmar::platform::HostRowWriter());
  options.name_rule = name_rule;
  options.colour = colour;
  const int status = pelmar::Run(args, opener, out, options);
  return {status, std::move(sink.text)};
}

// The checks below are not code under test: their branches are kept out of
// the coverage that steers the fuzzer.
#if defined(__clang__)
#define PELMAR_ORACLE __attribute__((no_sanitize("coverage")))
#else
#define PELMAR_ORACLE
#endif

// What list mode prints of the file whose byte at bad cannot be read, read
// here one record and one name at a time from the bytes themselves.
PELMAR_ORACLE TextOutcome ReferenceList(const uint8_t* data, size_t size, uint64_t bad) {
  // How many of the n bytes at offset a read gets.
  const auto readable = [&](uint64_t offset, uint64_t n) -> uint64_t {
    uint64_t end = size;
    if (offset <= bad) end = std::min(end, bad);
    return offset >= end ? 0 : std::min(n, end - offset);
  };
  const auto word = [&](uint64_t offset) { return pelmar::DecodeFixed32(data + offset); };
  TextOutcome list = {1, "*** Welcome to PELMAR ***\n>>Listmode\n"};
  const uint64_t header = readable(0, pelmar::kHeaderSize);
  if (header < 4 || word(0) != pelmar::kSignature) {
    list.text += "pelmar: Incorrect sigunature\n";
    return list;
  }
  if (header < 8 || word(4) != pelmar::kVersion) {
    list.text += "pelmar: may be version incorrect\n";
    return list;
  }
  bool complete = header == pelmar::kHeaderSize;  // so far: the walk ends at its terminator
  bool names_whole = true;
  if (complete) list.text += "Seeking completed.\n";
  for (uint64_t entry = complete ? word(8) : 0; complete; entry += pelmar::kEntrySize) {
    const uint64_t got = readable(entry, pelmar::kEntrySize);
    if (got >= 4 && word(entry) == 0) break;
    complete = got == pelmar::kEntrySize;
    if (!complete) break;
    const uint32_t name_offset = word(entry);
    const uint64_t wanted = std::min<uint64_t>(word(entry + 8), pelmar::kMaxNameLength);
    const uint64_t name_got = readable(name_offset, wanted);
    size_t length = 0;
    while (length < name_got && data[name_offset + length] != 0) ++length;
    list.text.append(reinterpret_cast<const char*>(data) + name_offset, length);
    list.text += '\n';
    names_whole = names_whole && name_got == wanted;  // a cut name fails the run after the walk
  }
  if (complete && names_whole) {
    list.status = 0;
  } else {
    list.text += "pelmar: unexpected end of file\n";
  }
  return list;
}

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

  // The last two bytes are the container's as well; any capacity is a valid one.
  const size_t last_two = size >= 2 ? size_t{data[size - 2]} << 8 | data[size - 1] : 0;
  const size_t capacity = pelmar::Output::kMinCapacity + last_two % 4096;
  const TextOutcome list =
      RunToText(data, size, {"-l", "f"}, capacity, NameRule::kExact, false, true);
  const TextOutcome expected_list = ReferenceList(data, size, kNoBadByte);
  if (list.status != expected_list.status || list.text != expected_list.text) std::abort();
  // A masking rule lists names one at a time, with the same status; ASCII's
  // masks byte for byte.
  const Outcome list_utf8 = RunOnce(data, size, {"-l", "f"}, true, NameRule::kUtf8);
  const Outcome list_ascii = RunOnce(data, size, {"-l", "f"}, false, NameRule::kAscii);
  if (list_utf8.status != list.status || list_ascii.status != list.status ||
      list_ascii.size != list.text.size()) {
    std::abort();
  }

  // A byte that cannot be read, inside the file: the same checks.
  if (size >= 4) {
    const uint64_t bad = (size_t{data[size - 4]} << 8 | data[size - 3]) % size;
    const Outcome plain_bad = RunOnce(data, size, {"f"}, false, NameRule::kExact, bad);
    const Outcome cached_bad = RunOnce(data, size, {"f"}, true, NameRule::kExact, bad);
    if (plain_bad.status != cached_bad.status || plain_bad.hash != cached_bad.hash ||
        plain_bad.size != cached_bad.size) {
      std::abort();
    }
    const TextOutcome list_bad =
        RunToText(data, size, {"-l", "f"}, capacity, NameRule::kExact, false, true, bad);
    const TextOutcome expected_bad = ReferenceList(data, size, bad);
    if (list_bad.status != expected_bad.status || list_bad.text != expected_bad.text) std::abort();
  }

  const TextOutcome plain_text = RunToText(data, size, {"f"}, 512, NameRule::kUtf8, false, false);
  const TextOutcome coloured = RunToText(data, size, {"f"}, capacity, NameRule::kUtf8, true, false);
  if (coloured.status != plain_text.status || coloured.status != plain.status) std::abort();
  if (!ShowsAsPlain(coloured.text, plain_text.text)) std::abort();
  if (!SafeForAUtf8Terminal(plain_text.text)) std::abort();
  CompareRowWriters(data, size);
  return 0;
}
