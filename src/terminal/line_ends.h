// Line ends for platforms whose text ends lines with CR LF.
#pragma once

#include <cstddef>
#include <memory>

#include "terminal/output.h"

namespace pelmar {

// Writes every LF it is given as CR LF, as a C runtime's text-mode stream
// does: bytes are otherwise passed on unchanged, a CR already before an LF included.
class CrLfSink final : public ByteSink {
 public:
  explicit CrLfSink(ByteSink& next);
  bool Write(const char* data, size_t n) override;

 private:
  static constexpr size_t kPiece = size_t{32} * 1024;  // input bytes per write

  ByteSink& next_;
  std::unique_ptr<char[]> buffer_;  // room for kPiece bytes, each an LF
};

}  // namespace pelmar
