// One run of the tool, from the arguments to the exit status.
#pragma once

#include <string>
#include <vector>

#include "container/byte_source.h"
#include "dump/row_writers.h"
#include "terminal/name_text.h"
#include "terminal/output.h"

namespace pelmar {

struct RunOptions {
  // The writer of the dump's full rows is the one chosen for the processor,
  // and every run is given it.
  explicit RunOptions(const RowWriter& writer) : row_writer(writer) {}

  RowWriter row_writer;
  NameRule name_rule = NameRule::kExact;  // how names reach a terminal
  bool colour = false;                    // colour the dump and the report
};

// Runs the tool on args (the arguments after the program's name), opening the
// container through opener and printing to out, which is flushed before the
// return. Returns 0 after a complete walk and 1 after any failure, a failed
// write included.
int Run(const std::vector<std::string>& args, SourceOpener& opener, Output& out,
        const RunOptions& options);

}  // namespace pelmar
