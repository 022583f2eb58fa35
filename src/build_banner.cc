#include "build_banner.h"

// The build's date and time: PELMAR_BUILD_TIME when the build names one, else
// __DATE__ and __TIME__, which follow SOURCE_DATE_EPOCH when it is set.
#ifndef PELMAR_BUILD_TIME
#define PELMAR_BUILD_TIME __DATE__ " " __TIME__
#endif

namespace pelmar {

std::string BuildBanner() { return std::string("pelmar: build: ") + PELMAR_BUILD_TIME "\n"; }

}  // namespace pelmar
