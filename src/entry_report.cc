#include "entry_report.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "dump/hex_text.h"
#include "name_text.h"

namespace pelmar {

namespace {

// One line of a report before the name: the label, a blank and the value.
struct Field {
  std::string_view label;
  uint32_t value;
  bool shown;            // some fields only when they hold something unusual
  bool decimal = false;  // a signed decimal number, else a hex word
};

// The most a field line takes: a dimmed label of up to 10 characters, a
// blank, a value of up to 11 characters ("-2147483648") and the line end.
constexpr size_t kMaxFieldText = sgr::kDim.size() + 10 + sgr::kReset.size() + 1 + 11 + 1;
static_assert(kMaxFieldText <= Output::kMinCapacity);

char* PutText(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// A label, dimmed when coloured.
char* PutLabelText(char* p, std::string_view label, TextStyle style) {
  if (style == TextStyle::kPlain) return PutText(p, label);
  return PutText(PutText(PutText(p, sgr::kDim), label), sgr::kReset);
}

}  // namespace

bool EntryReporter::Report(const DirectoryEntry& entry, uint32_t count) {
  const Field fields[] = {
      {"COUNT:", count, true, true},
      {"Offset:", entry.name_offset, true},
      {"[unknown]:", entry.unknown, true},
      {"strlen:", entry.strlen, true},
      {"dataptr:", entry.dataptr, true},
      {"datalen:", entry.datalen, true},
      {"datalen2:", entry.datalen2, entry.datalen2 != entry.datalen},
      {"0:", entry.zero1, entry.zero1 != 0},
      {"0:", entry.zero2, entry.zero2 != 0},
  };
  for (const Field& field : fields) {
    if (!field.shown) continue;
    char* p = PutLabelText(out_.Reserve(kMaxFieldText), field.label, style_);
    *p++ = ' ';
    p = field.decimal ? std::to_chars(p, p + 11, static_cast<int32_t>(field.value)).ptr
                      : PutHex8(p, field.value);
    *p++ = '\n';
    out_.Commit(p);
  }

  const bool coloured = style_ == TextStyle::kColoured;
  out_.Commit(PutLabelText(out_.Reserve(kMaxFieldText), "NAME:", style_));
  out_.Put(' ');
  if (coloured) out_.Write(sgr::kBold);
  const bool name_complete = PutName(entry);
  if (coloured) out_.Write(sgr::kReset);
  out_.Put('\n');
  out_.Commit(PutLabelText(out_.Reserve(kMaxFieldText), "dump:", style_));
  out_.Put('\n');
  const bool data_complete = dumper_.Dump(source_, entry.dataptr, entry.datalen, out_, style_);
  out_.Put('\n');
  return name_complete && data_complete;
}

bool EntryReporter::ListName(const DirectoryEntry& entry) {
  const bool complete = PutName(entry);
  out_.Put('\n');
  return complete;
}

bool EntryReporter::PutName(const DirectoryEntry& entry) {
  const NameResult name = ReadName(source_, entry, name_);
  WriteName(out_, name.text, names_);
  return name.complete;
}

}  // namespace pelmar
