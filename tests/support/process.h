// Runs the built pelmar binary and captures what it does.
#pragma once

#include <string>
#include <vector>

namespace pelmar::testing {

struct ProcessOptions {
  std::string stdout_path;    // stdout opened for writing on this path
  bool close_stdout = false;  // start with stdout closed
  bool stdout_pty = false;    // stdout is a pseudo-terminal
  long read_limit = -1;       // stop reading stdout (and close it) after this many bytes
};

struct ProcessResult {
  int status = -1;  // exit status, or -1 when killed by a signal
  int signal = 0;   // the signal that ended it
  bool timed_out = false;
  std::string out;
  std::string err;
};

// Runs the binary with args after its name; kills it after a generous timeout.
ProcessResult RunPelmar(const std::vector<std::string>& args, const ProcessOptions& options = {});

// A fresh folder removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes bytes to a file in the folder and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

}  // namespace pelmar::testing
