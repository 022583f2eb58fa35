// The argument vector on POSIX systems: the bytes as the process got them.
#include "platform/platform.h"

namespace pelmar::platform {

std::vector<std::string> Arguments(int argc, char** argv) {
  if (argc <= 1) return {};
  return {argv + 1, argv + argc};
}

}  // namespace pelmar::platform
