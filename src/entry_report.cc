#include "entry_report.h"

#include <charconv>
#include <string_view>

#include "dump/hex_text.h"
#include "terminal/name_text.h"
#include "text/put_text.h"

namespace pelmar {

namespace {

// When a field's line is printed.
enum class PrintedWhen { kAlways, kUnlessDatalen, kUnlessZero };

// One line of a report before the name: the label, a blank and the value,
// the entry's word as hex digits or, for the count, a signed decimal number.
struct Field {
  std::string_view label;          // with its blank
  uint32_t DirectoryEntry::*word;  // null for the count
  PrintedWhen printed;
};

// The report's fields in order.
constexpr Field kFields[] = {
    {"COUNT: ", nullptr, PrintedWhen::kAlways},
    {"Offset: ", &DirectoryEntry::name_offset, PrintedWhen::kAlways},
    {"[unknown]: ", &DirectoryEntry::unknown, PrintedWhen::kAlways},
    {"strlen: ", &DirectoryEntry::strlen, PrintedWhen::kAlways},
    {"dataptr: ", &DirectoryEntry::dataptr, PrintedWhen::kAlways},
    {"datalen: ", &DirectoryEntry::datalen, PrintedWhen::kAlways},
    {"datalen2: ", &DirectoryEntry::datalen2, PrintedWhen::kUnlessDatalen},
    {"0: ", &DirectoryEntry::zero1, PrintedWhen::kUnlessZero},
    {"0: ", &DirectoryEntry::zero2, PrintedWhen::kUnlessZero},
};

// How many bytes of the data are dumped: datalen taken as a signed count, so
// that a datalen of 0x80000000 or more dumps nothing.
uint32_t DumpedLength(const DirectoryEntry& entry) {
  return static_cast<int32_t>(entry.datalen) < 0 ? 0 : entry.datalen;
}

constexpr std::string_view kNameLabel = "NAME: ";

// The most that PutFields and PutNameEnd write, every field shown and coloured.
constexpr size_t kMaxFieldsText = [] {
  const auto styled = [](std::string_view label) {
    return sgr::kDim.size() + label.size() + sgr::kReset.size();
  };
  size_t size = styled(kNameLabel) + sgr::kBold.size();
  for (const Field& field : kFields) {
    size += styled(field.label) + (field.word == nullptr ? 11 : 8) + 1;  // "-2147483648", "\n"
  }
  return size;
}();
constexpr size_t kMaxNameEndText = 2 * sgr::kReset.size() + sgr::kDim.size() + 7;  // "\ndump:\n"
static_assert(kMaxFieldsText <= Output::kMinCapacity && kMaxNameEndText <= Output::kMinCapacity);

// A label and its blank; when coloured, the label is dimmed and the blank not.
template <TextStyle kStyle>
char* PutLabelText(char* p, std::string_view label) {
  if constexpr (kStyle == TextStyle::kPlain) return PutText(p, label);
  p = PutText(p, sgr::kDim);
  p = PutText(p, label.substr(0, label.size() - 1));
  p = PutText(p, sgr::kReset);
  *p = ' ';
  return p + 1;
}

// Every field line that is shown, then the name's label and, when coloured,
// the bold that the name is written in. Flattened, so that the table's
// labels are constants in the unrolled walk and the count's digits are
// written in place, as a run of literal writes would be.
template <TextStyle kStyle>
[[gnu::flatten]] char* PutFields(char* p, const DirectoryEntry& entry, uint32_t count) {
#pragma GCC unroll 9
  for (const Field& field : kFields) {
    if (field.word == nullptr) {
      char* digits = PutLabelText<kStyle>(p, field.label);
      p = std::to_chars(digits, digits + 11, static_cast<int32_t>(count)).ptr;
    } else {
      const uint32_t value = entry.*field.word;
      if ((field.printed == PrintedWhen::kUnlessDatalen && value == entry.datalen) ||
          (field.printed == PrintedWhen::kUnlessZero && value == 0)) {
        continue;
      }
      p = PutHex8(PutLabelText<kStyle>(p, field.label), value);
    }
    *p++ = '\n';
  }
  p = PutLabelText<kStyle>(p, kNameLabel);
  if constexpr (kStyle == TextStyle::kColoured) p = PutText(p, sgr::kBold);
  return p;
}

// What follows the name: its line end and the dump's label line.
template <TextStyle kStyle>
char* PutNameEnd(char* p) {
  if constexpr (kStyle == TextStyle::kColoured) {
    p = PutText(p, sgr::kReset);
    *p++ = '\n';
    p = PutText(p, sgr::kDim);
    p = PutText(p, "dump:");
    p = PutText(p, sgr::kReset);
    *p++ = '\n';
    return p;
  }
  return PutText(p, "\ndump:\n");
}

}  // namespace

bool EntryReporter::Report(const DirectoryEntry& entry, uint32_t count) {
  const bool coloured = style_ == TextStyle::kColoured;
  char* p = out_.Reserve(kMaxFieldsText);
  out_.Commit(coloured ? PutFields<TextStyle::kColoured>(p, entry, count)
                       : PutFields<TextStyle::kPlain>(p, entry, count));
  const bool name_complete = PutName(entry);
  p = out_.Reserve(kMaxNameEndText);
  out_.Commit(coloured ? PutNameEnd<TextStyle::kColoured>(p) : PutNameEnd<TextStyle::kPlain>(p));
  const bool data_complete =
      dumper_.Dump(source_, entry.dataptr, DumpedLength(entry), out_, style_);
  out_.Put('\n');
  return name_complete && data_complete;
}

bool EntryReporter::ListName(const DirectoryEntry& entry) {
  const bool complete = PutName(entry);
  out_.Put('\n');
  return complete;
}

bool EntryReporter::Walk(uint64_t directory_offset, WalkMode mode) {
  DirectoryReader directory(source_, directory_offset);
  const bool batched = mode == WalkMode::kList && name_rule_ == NameRule::kExact;
  bool complete = true;
  uint32_t count = 0;
  while (out_.ok()) {
    const size_t taken = batched ? ListExactNames(directory.WholeEntries(), complete) : 0;
    if (taken > 0) {
      directory.Consume(taken);
      continue;
    }
    // One entry at a time in full mode and, in list mode, where there is no
    // whole entry left to take, at the terminator, near the end of the
    // output's buffer (a line goes in by parts there, so that the sink
    // still gets whole buffers), and for names shown by a masking rule.
    DirectoryEntry entry;
    const EntryStatus status = directory.Next(&entry);
    if (status == EntryStatus::kEnd) break;
    if (status == EntryStatus::kTruncated) return false;
    const bool entry_complete = mode == WalkMode::kList ? ListName(entry) : Report(entry, count++);
    complete = complete && entry_complete;
  }
  return complete;
}

size_t EntryReporter::ListExactNames(std::span<const uint8_t> entries, bool& complete) {
  // The output's cursor and the entry stay in registers over the loop: the
  // lines are committed together at its end.
  if (out_.Room() < kListLineRoom) return 0;
  char* const start = out_.Reserve(kListLineRoom);
  char* const last = start + (out_.Room() - kListLineRoom);  // the last start of a line
  char* p = start;
  const uint8_t* record = entries.data();
  const uint8_t* const end = record + entries.size();
  bool all_complete = true;
  for (; record != end && p <= last && !EndsDirectory(record); record += kEntrySize) {
    const NameCopy name = name_reader_.CopyTo(DirectoryEntry::Decode(record), p);
    p[name.length] = '\n';
    p += name.length + 1;
    all_complete = all_complete && name.complete;
  }
  out_.Commit(p);
  complete = complete && all_complete;
  return static_cast<size_t>(record - entries.data()) / kEntrySize;
}

bool EntryReporter::PutName(const DirectoryEntry& entry) {
  if (name_rule_ == NameRule::kExact && out_.Room() >= NameReader::kCopyRoom) {
    // Straight into the output, where it fits whole.
    char* p = out_.Reserve(NameReader::kCopyRoom);
    const NameCopy name = name_reader_.CopyTo(entry, p);
    out_.Commit(p + name.length);
    return name.complete;
  }
  const NameResult name = name_reader_.Read(entry);
  WriteName(out_, name.text, name_rule_);
  return name.complete;
}

}  // namespace pelmar
