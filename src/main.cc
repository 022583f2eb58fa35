#include <cstdlib>
#include <exception>

#include "platform/cpu.h"
#include "platform/platform.h"
#include "run.h"
#include "terminal/output.h"

int main(int argc, char** argv) {
  // With memory nearly gone the C++ runtime may not even manage to throw
  // std::bad_alloc and terminates instead: a quiet failure all the same.
  std::set_terminate([] { std::_Exit(1); });
  // Out of memory is the only exception the run can meet; it is a failure
  // like any other, and standard error stays quiet.
  try {
    pelmar::platform::FileOpener opener;
    const pelmar::platform::StdoutSetup stdout_setup = pelmar::platform::OpenStdout();
    pelmar::Output out(*stdout_setup.sink, stdout_setup.write_size);
    pelmar::RunOptions options(pelmar::platform::HostRowWriter());
    options.names = stdout_setup.names;
    options.colour = stdout_setup.colour;
    return pelmar::Run(pelmar::platform::Arguments(argc, argv), opener, out, options);
  } catch (const std::exception&) {
    return 1;
  }
}
