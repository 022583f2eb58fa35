// Writes the seed corpus: valid containers like the test fixtures and a few
// damaged ones. Usage: make_seeds FOLDER
#include <fstream>
#include <string>
#include <vector>

#include "container/writer.h"

namespace {

void Save(const std::string& folder, const std::string& name, const std::string& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  using namespace pelmar;
  const std::string folder = argv[1];
  std::string all_bytes;
  for (int value = 0; value < 256; ++value) all_bytes += static_cast<char>(value);
  const std::string multi = BuildContainer(
      {{"alpha", "0123456789abcdefXYZ"}, {"", "\x01\x02"}, {"gamma", std::string(40, '\x7f')}});
  Save(folder, "empty-directory", BuildContainer({}));
  Save(folder, "three-items", multi);
  Save(folder, "cut-in-directory", multi.substr(0, 60));
  Save(folder, "cut-in-data", multi.substr(0, multi.size() - 7));
  Save(folder, "all-bytes",
       BuildContainer({{"bytes", all_bytes}, {std::string("ab\0cd", 5), "x"}}));
  Save(folder, "long-name", BuildContainer({{std::string(300, 'n'), "d"}}));
  // A class change at every byte: the longest coloured rows.
  std::string alternating;
  for (int k = 0; k < 1500; ++k) alternating += k % 2 == 0 ? '\0' : 'A';
  Save(folder, "alternating-classes",
       BuildContainer({{std::string(73, 'n'), alternating}, {"\xC3\x1B[2J", alternating}}));

  // Every bidirectional control, each of which a terminal's name must mask.
  Save(folder, "bidi-controls",
       BuildContainer({{"a\xE2\x80\xAEtxt.exe", "x"},
                       {"\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC"
                        "\xE2\x80\xAD\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
                        "y"}}));

  // Names of many lengths, one after another and then back again: in the
  // fuzzing build, over the edges of many name windows and directory batches.
  std::vector<Item> many;
  for (size_t k = 0; k < 24; ++k) {
    many.push_back(
        {std::string(k * 37 % 256, static_cast<char>('a' + k)), std::string(k % 5, 'd')});
  }
  Save(folder, "many-names", BuildContainer(many));
  Save(folder, "many-names-after-data", BuildContainer(many, {.names_after_data = true}));

  std::string odd = BuildContainer({{"a", "abc"}, {"b", "xyz"}});
  pelmar::DirectoryEntry entry = EntryAt(odd, 0);
  entry.datalen = 0x80000000;
  entry.datalen2 = 7;
  entry.zero2 = 5;
  PutEntry(odd, 0, entry);
  entry = EntryAt(odd, 1);
  entry.name_offset = 1;
  entry.dataptr = static_cast<uint32_t>(odd.size() - 2);
  entry.datalen = 100;
  PutEntry(odd, 1, entry);
  Save(folder, "odd-fields", odd);
  return 0;
}
