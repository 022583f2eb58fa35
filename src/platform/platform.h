// What the tool needs of the operating system. Each platform implements it
// in one file (posix.cc, windows.cc), and the build picks one.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "container/byte_source.h"
#include "name_text.h"
#include "output.h"

namespace pelmar::platform {

// The arguments after the program's name. On Windows they are taken from the
// wide command line and handed on as UTF-8, so that no character is lost.
std::vector<std::string> Arguments(int argc, char** argv);

// Opens a container file read-only and in binary, by a name in the form
// Arguments gives. A directory cannot be opened. A file that cannot be
// positioned (a pipe, a FIFO, a character device) is read whole first. On
// Windows the name /dev/stdin stands for standard input, read whole first
// whatever it is.
class FileOpener final : public SourceOpener {
 public:
  std::unique_ptr<ByteSource> Open(const std::string& path) override;
};

// Standard output, unbuffered, and the bytes to hand it a write: the one
// Output in front of it buffers that many. Text ends its lines with the
// platform's line end (CR LF on Windows). A Windows console is written in
// UTF-16, turned from the UTF-8 text; everything else gets the bytes.
struct StdoutStream {
  std::unique_ptr<ByteSink> sink;
  size_t write_size = 0;
};

// Standard output of that kind. On Linux a pipe is first enlarged to 1 MiB
// where the system allows it, and the write size follows the size it has.
StdoutStream OpenStdout(StdoutKind kind);

// True when standard output is a terminal (on Windows, a console).
bool StdoutIsTerminal();

// What standard output is, which decides how much is written at a time.
StdoutKind StdoutKindOf();

// Lets the terminal on standard output show colour for as long as it lives:
// on Windows it turns on the console's virtual-terminal processing and then
// restores the console's mode; elsewhere terminals need nothing.
class TerminalColour {
 public:
  TerminalColour();
  ~TerminalColour();  // NOLINT(performance-trivially-destructible): not on Windows
  TerminalColour(const TerminalColour&) = delete;
  TerminalColour& operator=(const TerminalColour&) = delete;

  // False when the terminal cannot show colour.
  bool enabled() const { return enabled_; }

 private:
  bool enabled_ = false;
  [[maybe_unused]] unsigned long saved_mode_ = 0;  // the console's mode before (Windows)
};

// How names are masked on the terminal: by the character set of the locale
// that the environment selects (LC_ALL, LC_CTYPE, LANG), which sets the
// process's LC_CTYPE; on Windows, whose console is written in UTF-16, by the
// UTF-8 rule whatever the code page.
NameRule TerminalNameRule();

}  // namespace pelmar::platform
