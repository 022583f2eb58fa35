#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include "colour.h"
#include "output.h"
#include "platform/cpu.h"
#include "platform/platform.h"
#include "run.h"

int main(int argc, char** argv) {
  // With memory nearly gone the C++ runtime may not even manage to throw
  // std::bad_alloc and terminates instead: a quiet failure all the same.
  std::set_terminate([] { std::_Exit(1); });
  // Out of memory is the only exception the run can meet; it is a failure
  // like any other, and standard error stays quiet.
  try {
    pelmar::ChooseRowWriter(pelmar::platform::HostCpu());
    pelmar::platform::FileOpener opener;
    const pelmar::StdoutKind kind = pelmar::platform::StdoutKindOf();
    const pelmar::platform::StdoutStream stdout_stream = pelmar::platform::OpenStdout(kind);
    pelmar::Output out(*stdout_stream.sink, stdout_stream.write_size);
    const bool terminal = pelmar::platform::StdoutIsTerminal();
    pelmar::RunOptions options;
    options.names = terminal ? pelmar::platform::TerminalNameRule() : pelmar::NameRule::kExact;
    options.colour = pelmar::ColourWanted(terminal, std::getenv("NO_COLOR"),
                                          std::getenv("CLICOLOR_FORCE"), std::getenv("TERM"));
    std::optional<pelmar::platform::TerminalColour> terminal_colour;
    if (options.colour && terminal) {
      terminal_colour.emplace();
      options.colour = terminal_colour->enabled();
    }
    return pelmar::Run(pelmar::platform::Arguments(argc, argv), opener, out, options);
  } catch (const std::exception&) {
    return 1;
  }
}
