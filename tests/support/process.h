// Runs the built pelmar binary, and the helper programs, and captures what
// they do; on a cross build, through the emulator the build names.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelmar::testing {

// Environment changes for a child: a value sets the variable, none removes it.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Where a child's stdout goes.
enum class StdoutTo {
  kPipe,      // a pipe that the harness reads
  kFile,      // a file opened for writing on stdout_path
  kClosed,    // nothing: the child starts with stdout closed
  kTerminal,  // a pseudo-terminal, on Windows a pseudo console, that the harness reads
              // (see HasPseudoTerminals)
};

// A signal sent to the child once this many bytes of its stdout have been
// read (POSIX), and no sooner than `after` from the child's start. Signals
// due at once are sent one right after the other. After SIGTSTP the harness
// waits for the child to stop, reads what it wrote until then, and
// continues it with SIGCONT.
struct SignalAt {
  size_t after_bytes = 0;
  int signal = 0;
  std::chrono::milliseconds after{0};
  // And at least this long after the signal before it, so that the program
  // has taken that one when this one comes, however busy the machine.
  std::chrono::milliseconds after_previous{0};
};

// A console control event for every process on a Windows console (see
// StdoutTo::kTerminal), generated this long after the program has started,
// or, when after_bytes is not 0, once the harness has read that many bytes of
// what the console shows.
struct ConsoleEvent {
  bool ctrl_break = false;  // Ctrl+Break, or else Ctrl+C
  unsigned after_ms = 0;
  size_t after_bytes = 0;
};

struct ProcessOptions {
  StdoutTo stdout_to = StdoutTo::kPipe;
  std::string stdout_path;  // for StdoutTo::kFile
  long read_limit = -1;     // stop reading stdout (and close it) after this many bytes
  // With StdoutTo::kTerminal on POSIX: once this many bytes have been read,
  // pause the terminal's output as Ctrl+S does and read no more, so that the
  // child's writes block; from then on the child has kPausedTimeout to end.
  long pause_after = -1;
  bool close_stdin = false;                // start with stdin closed rather than empty
  std::optional<std::string> stdin_bytes;  // stdin a pipe that carries these bytes
  std::string stdin_path;                  // stdin this file, opened for reading
  unsigned console_code_page = 0;    // with StdoutTo::kTerminal on Windows: set first, when not 0
  bool io_shim = false;              // preload the I/O fault shim (see HasIoShim)
  uint64_t address_space_limit = 0;  // bytes, when not 0 (see HasAddressSpaceLimit)
  EnvChanges env;
  std::vector<SignalAt> signals;              // in the order given (see HasSignals)
  std::vector<int> ignored_signals;           // ignored from the child's start (POSIX)
  std::optional<ConsoleEvent> console_event;  // on a Windows console (see HasConsoles)
};

// How long a child whose terminal the harness paused may take to end.
inline constexpr std::chrono::seconds kPausedTimeout{10};

struct ProcessResult {
  int status = -1;  // exit status, or -1 when killed by a signal
  int signal = 0;   // the signal that ended it
  bool timed_out = false;
  std::string out;           // stdout with the platform's line ends read back as LF
  std::string raw_out;       // stdout as written
  bool line_ends_ok = true;  // every line end was the platform's
  std::string err;
  std::vector<size_t> stopped_at;     // the size of raw_out at each stop the child made
  std::string console_event_error;    // why the console event could not be generated
  long console_event_to_end_ms = -1;  // from the console event to the program's end
  // On a Windows console: the last SGR sequence the console drew before the
  // launcher's end mark, which it draws in the attributes the program left.
  std::string console_end_look;
  // On a Windows console: its modes and code pages before and after the run.
  std::string console_before, console_after;
};

// Runs the binary with args after its name; kills it after a generous timeout.
ProcessResult RunPelmar(const std::vector<std::string>& args, const ProcessOptions& options = {});

// The tool the tests run: this tree's pelmar, or the executable that
// PELMAR_TEST_TOOL names (the tree's static executable, which CTest runs
// the suite on too).
std::string ToolUnderTest();

// Writes bytes to a file of a fresh folder and runs the binary on it, with
// options before the file's name; expects a run that ends by itself, without
// a signal and with nothing on stderr.
ProcessResult RunOnBytes(const std::string& bytes, const std::vector<std::string>& options = {},
                         const ProcessOptions& process = {});

// Runs one of the project's helper programs the way RunPelmar runs the binary.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

// Text as the terminal of HasPseudoTerminals shows it: as written, but under
// wine, whose console keeps a character past U+FFFF as two cells, one for
// each half of its surrogate pair, and shows each as U+FFFD.
std::string AsTerminalShows(const std::string& text);

// What this platform offers the tests; tests that need more skip with the reason.
bool HasPseudoTerminals();    // on Windows, a pseudo console
bool HasConsoles();           // a Windows console, whose code page can be set
bool HasFifosAndDevices();    // mkfifo, /dev/full, /dev/stdin
int BrokenPipeSignal();       // the signal a write to a broken pipe raises; 0 where none
bool UnderEmulator();         // the tool runs in a user-mode emulator
bool UnderWine();             // the Windows programs run under wine
bool HasIoShim();             // faults injected into the tool's reads and writes
bool HasAddressSpaceLimit();  // the tool's memory can be limited
bool HasAllocationFaults();   // the tool's operator new can be made to fail (the I/O shim)
bool HasSignals();            // ProcessOptions::signals are sent
const char* PlatformLineEnd();

// The character set of the locale that env selects, as the C library of the
// tests (the same as the tool's) loads it; "" when it cannot be loaded.
std::string CodesetUnder(const EnvChanges& env);

// Compiles a locale from the system's sources with localedef into dir/name,
// for the tool's byte order; false, with the reason, when it cannot.
bool MakeLocale(const std::string& dir, const std::string& name, const std::string& source,
                const std::string& charmap, std::string* why);

// Reads stdout text back: each platform line end becomes LF. Sets *ok to
// false when some LF came without it.
std::string FromPlatformLineEnds(const std::string& raw, bool* ok);

// A fresh folder removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes bytes to a file in the folder and returns its path (UTF-8).
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// The bytes of a file named in UTF-8.
std::string ReadFileBytes(const std::string& path);

// How a PipeInput hands its bytes over.
struct FeedOptions {
  size_t chunk = 64 * 1024;            // bytes per write
  std::chrono::microseconds pause{0};  // between writes
  // From the pipe's making until its writer opens it (POSIX), so that the
  // tool waits in its open.
  std::chrono::milliseconds open_after{0};
};

// A pipe that the tool opens by name as its container: a FIFO on POSIX, a
// named pipe on Windows. A thread writes the bytes once the tool opens it;
// it gives up when the object is destroyed, so it never outlives the test.
class PipeInput {
 public:
  PipeInput(const TempDir& dir, std::string bytes, FeedOptions feed = {});
  ~PipeInput();
  PipeInput(const PipeInput&) = delete;
  PipeInput& operator=(const PipeInput&) = delete;

  const std::string& path() const { return path_; }

 private:
  struct State;
  std::string path_;
  std::unique_ptr<State> state_;
};

}  // namespace pelmar::testing
