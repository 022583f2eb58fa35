// How an item's name reaches the output.
#pragma once

#include <string_view>

#include "output.h"

namespace pelmar {

// Writes name as it is, or, with mask_controls, with every byte from 0x01 to
// 0x1F and 0x7F shown as '?', so that a name cannot steer a terminal.
void WriteName(Output& out, std::string_view name, bool mask_controls);

}  // namespace pelmar
