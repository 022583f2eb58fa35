#include "entry_report.h"

#include <charconv>
#include <cstring>

#include "hex_text.h"
#include "name_text.h"

namespace pelmar {

void EntryReporter::Field(std::string_view label, uint32_t value) {
  char* p = out_.Reserve(label.size() + 9);
  std::memcpy(p, label.data(), label.size());
  p = PutHex8(p + label.size(), value);
  *p++ = '\n';
  out_.Commit(p);
}

bool EntryReporter::Report(const DirectoryEntry& entry, uint32_t count) {
  char number[16];
  const auto end = std::to_chars(number, number + sizeof number, static_cast<int32_t>(count)).ptr;
  out_.Write("COUNT: ");
  out_.Write(std::string_view(number, static_cast<size_t>(end - number)));
  out_.Put('\n');

  Field("Offset: ", entry.name_offset);
  Field("[unknown]: ", entry.unknown);
  Field("strlen: ", entry.strlen);
  Field("dataptr: ", entry.dataptr);
  Field("datalen: ", entry.datalen);
  if (entry.datalen2 != entry.datalen) Field("datalen2: ", entry.datalen2);
  if (entry.zero1 != 0) Field("0: ", entry.zero1);
  if (entry.zero2 != 0) Field("0: ", entry.zero2);

  const NameResult name = ReadName(source_, entry, name_);
  out_.Write("NAME: ");
  WriteName(out_, name.text, mask_names_);
  out_.Write("\ndump:\n");
  const bool data_complete = dumper_.Dump(source_, entry.dataptr, entry.datalen, out_);
  out_.Put('\n');
  return name.complete && data_complete;
}

}  // namespace pelmar
