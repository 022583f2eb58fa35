// What standard output is, and the bytes each kind is handed a write; both
// platform files sort their standard output into these kinds.
#pragma once

#include <cstddef>

#include "terminal/output.h"

namespace pelmar::platform {

enum class StdoutKind { kTerminal, kFile, kDevice, kPipe, kOther };

// A pipe's size may decide instead (see stdout_posix.cc).
constexpr size_t WriteSizeFor(StdoutKind kind) {
  switch (kind) {
    case StdoutKind::kFile:
    case StdoutKind::kDevice:
      return size_t{64} * 1024;
    case StdoutKind::kPipe:
      return size_t{256} * 1024;
    case StdoutKind::kTerminal:
    case StdoutKind::kOther:
      break;
  }
  return Output::kDefaultCapacity;
}

}  // namespace pelmar::platform
