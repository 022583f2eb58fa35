#include <cstdlib>
#include <exception>
#include <memory>

#include "output.h"
#include "platform/platform.h"
#include "run.h"

int main(int argc, char** argv) {
  // With memory nearly gone the C++ runtime may not even manage to throw
  // std::bad_alloc and terminates instead: a quiet failure all the same.
  std::set_terminate([] { std::_Exit(1); });
  // Out of memory is the only exception the run can meet; it is a failure
  // like any other, and standard error stays quiet.
  try {
    pelmar::platform::FileOpener opener;
    const pelmar::StdoutKind kind = pelmar::platform::StdoutKindOf();
    const std::unique_ptr<pelmar::ByteSink> sink = pelmar::platform::OpenStdout(kind);
    pelmar::Output out(*sink, pelmar::WriteSizeFor(kind));
    pelmar::RunOptions options;
    options.names = pelmar::platform::StdoutIsTerminal() ? pelmar::platform::TerminalNameRule()
                                                         : pelmar::NameRule::kExact;
    return pelmar::Run(pelmar::platform::Arguments(argc, argv), opener, out, options);
  } catch (const std::exception&) {
    return 1;
  }
}
