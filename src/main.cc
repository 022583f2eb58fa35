#include <exception>

#include "platform/cpu.h"
#include "platform/platform.h"
#include "run.h"
#include "terminal/output.h"

namespace {

// The run, with standard output set up for it; what the sink held back is
// written, and the terminal put back as it was, before it returns.
int RunOnStdout(int argc, char** argv) {
  pelmar::platform::FileOpener opener;
  const pelmar::platform::StdoutSetup stdout_setup = pelmar::platform::OpenStdout();
  pelmar::Output out(*stdout_setup.sink, stdout_setup.write_size);
  pelmar::RunOptions options(pelmar::platform::HostRowWriter());
  options.name_rule = stdout_setup.name_rule;
  options.colour = stdout_setup.colour;
  return pelmar::Run(pelmar::platform::Arguments(argc, argv), opener, out, options);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_terminate(pelmar::platform::EndOnTerminate);
  // Out of memory is the only exception the run can meet; it is a failure
  // like any other, and standard error stays quiet. The colour is reset as
  // the stack unwinds (see TerminalRestorer).
  int status = 1;
  try {
    status = RunOnStdout(argc, argv);
  } catch (const std::exception&) {
    status = 1;
  }
  // Written data may be reported lost only at the close, as a failed write.
  if (!pelmar::platform::CloseStdout()) status = 1;
  return status;
}
