#include "name_text.h"

namespace pelmar {

void WriteName(Output& out, std::string_view name, bool mask_controls) {
  if (!mask_controls) {
    out.Write(name);
    return;
  }
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    out.Put(byte < 0x20 || byte == 0x7F ? '?' : c);
  }
}

}  // namespace pelmar
