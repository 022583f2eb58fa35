// The end of a run that std::terminate cuts short.
#include <cstdlib>

#include "platform/platform.h"

namespace pelmar::platform {

void EndOnTerminate() {
  EndColourNow();
  std::_Exit(1);
}

}  // namespace pelmar::platform
