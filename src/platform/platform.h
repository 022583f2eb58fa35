// What the tool needs of the operating system. Each platform implements it
// in files of the same shape, one a job, and the build picks the platform's
// set (src/CMakeLists.txt lists both); the processor's features and the row
// writer are in cpu.h.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "container/byte_source.h"
#include "terminal/name_text.h"
#include "terminal/output.h"

namespace pelmar::platform {

// The arguments after the program's name. On Windows they are taken from the
// wide command line and handed on as UTF-8, so that no character is lost.
std::vector<std::string> Arguments(int argc, char** argv);

// Opens a container file read-only and in binary, by a name in the form
// Arguments gives. A directory cannot be opened. A source that can be
// positioned is read in place (on POSIX a character device that can seek,
// /dev/zero for one, included); any other (a pipe, a FIFO, a terminal) is
// read whole first. On Windows only a disk file is read in place, and the
// name /dev/stdin stands for standard input, read whole first whatever it is.
class FileOpener final : public SourceOpener {
 public:
  std::unique_ptr<ByteSource> Open(const std::string& path) override;
};

// Puts the terminal on standard output back as the tool found it when it is
// destroyed, and until then also when a signal (POSIX) or a console control
// event (Windows) ends the process: the colour is reset, and on Windows the
// console's mode is restored. Destroyed while an exception unwinds the
// stack (out of memory), it resets the colour as EndColourNow does.
class TerminalRestorer {
 public:
  virtual ~TerminalRestorer() = default;
};

// Standard output, unbuffered, and how the tool writes it. Text ends its
// lines with the platform's line end (CR LF on Windows). A Windows console is
// written in UTF-16, turned from the UTF-8 text; everything else gets the
// bytes. With colour on a POSIX terminal, the sink begins each write with the
// colour in effect, so that a stop's reset anywhere leaves it as it was once
// the process is continued.
struct StdoutSetup {
  // Null when nothing needs restoring. The first member, so that it is
  // destroyed last: the sink's destructor may still write bytes it held
  // back (an escape sequence left open), and until they are written a
  // signal must still reset the colour and the console must keep its mode.
  std::unique_ptr<TerminalRestorer> restorer;
  std::unique_ptr<ByteSink> sink;
  size_t write_size = 0;  // the bytes to hand the sink a write, which the one Output buffers
  bool terminal = false;  // a terminal (on Windows, a console)
  // How names reach it: exact, but on a terminal by the character set of
  // the locale that the environment selects (LC_ALL, LC_CTYPE, LANG), which
  // sets the process's LC_CTYPE; where that locale is not installed but its
  // name says UTF-8, by the UTF-8 rule. A single-byte character set's own
  // mapping, read once, says which of its bytes are terminal controls. On
  // Windows, whose console is written in UTF-16, a console takes the UTF-8
  // rule whatever the code page.
  NameRule name_rule = NameRule::kExact;
  // Colour as ColourWanted decides from the environment, and on a terminal
  // only where it can show it (on Windows, once virtual-terminal processing
  // is on).
  bool colour = false;
};

// For a run that ends otherwise than by finishing its output (out of
// memory, std::terminate, a failed write): while colour is on a terminal,
// writes the colour's reset where the terminal takes it, waiting no longer
// than a signal's or a control event's reset does, and on Windows restores
// the console's mode; nothing is written to the terminal after it. Does
// nothing when no colour is on a terminal.
void EndColourNow();

// The run's handler for std::terminate. With memory nearly gone the C++
// runtime may not even manage to throw std::bad_alloc and terminates
// instead: a quiet failure all the same. Resets the colour as EndColourNow
// does, then ends the process at once with status 1, with nothing on
// standard error.
[[noreturn]] void EndOnTerminate();

// Closes standard output at the end of the run; false when the close
// reports an error (a file system may report a failed write only then). A
// standard output that was closed from the start is no error here: its
// writes have failed already.
bool CloseStdout();

// Sets standard output up for the run. On Linux a pipe is first enlarged to
// 1 MiB where the system allows it, and the write size follows the size it
// has.
StdoutSetup OpenStdout();

}  // namespace pelmar::platform
