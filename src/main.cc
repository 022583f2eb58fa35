#include <unistd.h>

#include <exception>
#include <string>
#include <vector>

#include "container/file_source.h"
#include "output.h"
#include "run.h"

int main(int argc, char** argv) {
  // Out of memory is the only exception the run can meet; it is a failure
  // like any other, and standard error stays quiet.
  try {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    pelmar::FileOpener opener;
    pelmar::FdSink sink(STDOUT_FILENO);
    pelmar::Output out(sink);
    pelmar::RunOptions options;
    options.mask_name_controls = ::isatty(STDOUT_FILENO) == 1;
    return pelmar::Run(args, opener, out, options);
  } catch (const std::exception&) {
    return 1;
  }
}
