#include "entry_report.h"

#include <charconv>
#include <cstring>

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
