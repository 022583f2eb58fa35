// The row writer the process takes: the processor's fastest, or the one the
// environment asks for where the processor runs it.
#include <cstdlib>

#include "platform/cpu.h"

namespace pelmar::platform {

RowWriter HostRowWriter() {
  const char* wanted = std::getenv("PELMAR_ROW_WRITER");
  return ChooseRowWriter(HostCpu(), wanted != nullptr ? wanted : "");
}

}  // namespace pelmar::platform
