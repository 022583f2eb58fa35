#include "build_banner.h"

namespace pelmar {

// __DATE__ and __TIME__ follow SOURCE_DATE_EPOCH when it is set, so a
// reproducible build gets a fixed banner.
std::string BuildBanner() { return std::string("pelmar: build: ") + __DATE__ " " __TIME__ "\n"; }

}  // namespace pelmar
