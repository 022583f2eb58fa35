#include "entry_report.h"

#include <charconv>
#include <cstring>

#include "colour.h"
#include "hex_text.h"
#include "name_text.h"

namespace pelmar {

namespace {

// The longest possible run of field lines: "COUNT: -2147483648\n" and eight
// labelled words.
constexpr size_t kMaxFieldText = 19 + 8 * (11 + 9);
static_assert(kMaxFieldText <= Output::kMinCapacity);

char* PutText(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

char* PutField(char* p, std::string_view label, uint32_t value) {
  p = PutHex8(PutText(p, label), value);
  *p = '\n';
  return p + 1;
}

}  // namespace

bool EntryReporter::Report(const DirectoryEntry& entry, uint32_t count) {
  if (colour_) {
    PutColouredFields(entry, count);
    const bool name_complete = PutName(entry);
    out_.Write(sgr::kReset);
    out_.Write("\n");
    out_.Write(sgr::kDim);
    out_.Write("dump:");
    out_.Write(sgr::kReset);
    out_.Write("\n");
    const bool data_complete = dumper_.Dump(source_, entry.dataptr, entry.datalen, out_);
    out_.Put('\n');
    return name_complete && data_complete;
  }
  char* p = PutText(out_.Reserve(kMaxFieldText), "COUNT: ");
  p = std::to_chars(p, p + 11, static_cast<int32_t>(count)).ptr;
  *p++ = '\n';
  p = PutField(p, "Offset: ", entry.name_offset);
  p = PutField(p, "[unknown]: ", entry.unknown);
  p = PutField(p, "strlen: ", entry.strlen);
  p = PutField(p, "dataptr: ", entry.dataptr);
  p = PutField(p, "datalen: ", entry.datalen);
  if (entry.datalen2 != entry.datalen) p = PutField(p, "datalen2: ", entry.datalen2);
  if (entry.zero1 != 0) p = PutField(p, "0: ", entry.zero1);
  if (entry.zero2 != 0) p = PutField(p, "0: ", entry.zero2);
  out_.Commit(p);

  out_.Write("NAME: ");
  const bool name_complete = PutName(entry);
  out_.Write("\ndump:\n");
  const bool data_complete = dumper_.Dump(source_, entry.dataptr, entry.datalen, out_);
  out_.Put('\n');
  return name_complete && data_complete;
}

// The field lines with their labels dimmed, then "NAME: " and the bold that
// the name is written in.
void EntryReporter::PutColouredFields(const DirectoryEntry& entry, uint32_t count) {
  const auto field = [this](std::string_view label, std::string_view value) {
    out_.Write(sgr::kDim);
    out_.Write(label);
    out_.Write(sgr::kReset);
    out_.Write(" ");
    out_.Write(value);
    out_.Write("\n");
  };
  char digits[12];
  const char* end = std::to_chars(digits, digits + sizeof digits, static_cast<int32_t>(count)).ptr;
  field("COUNT:", std::string_view(digits, static_cast<size_t>(end - digits)));
  const auto word = [&](std::string_view label, uint32_t value) {
    char hex[8];
    PutHex8(hex, value);
    field(label, std::string_view(hex, 8));
  };
  word("Offset:", entry.name_offset);
  word("[unknown]:", entry.unknown);
  word("strlen:", entry.strlen);
  word("dataptr:", entry.dataptr);
  word("datalen:", entry.datalen);
  if (entry.datalen2 != entry.datalen) word("datalen2:", entry.datalen2);
  if (entry.zero1 != 0) word("0:", entry.zero1);
  if (entry.zero2 != 0) word("0:", entry.zero2);
  out_.Write(sgr::kDim);
  out_.Write("NAME:");
  out_.Write(sgr::kReset);
  out_.Write(" ");
  out_.Write(sgr::kBold);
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
