#pragma once

#include <string>

namespace pelmar {

// "pelmar: build: <date> <time>\n" with the date and time of this build.
std::string BuildBanner();

}  // namespace pelmar
