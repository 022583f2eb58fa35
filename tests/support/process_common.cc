// The platform-neutral half of the test support.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/process.h"

#ifndef PELMAR_BINARY
#error "PELMAR_BINARY must name the built binary"
#endif

namespace pelmar::testing {
namespace {

// Wraps the platform's RunProgram in the calls the tests make. RunOnBytes writes its input into a
// TempDir and passes the file's path to RunPelmar, which clears the colour variables and runs the
// tool. Paths pass between functions as UTF-8 strings, which Utf8Path and PathUtf8 convert to and
// from filesystem paths.
std::filesystem::path Utf8Path(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string PathUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

// An empty variable counts as unset.
std::string ToolUnderTest() {
  const char* other = std::getenv("PELMAR_TEST_TOOL");
  return other != nullptr && *other != '\0' ? other : PELMAR_BINARY;
}

ProcessResult RunPelmar(const std::vector<std::string>& args, const ProcessOptions& options) {
  // Colour is off, whatever the caller's environment says, unless a test asks.
  ProcessOptions plain = options;
  // Changes are applied in order, so these go first and a test's own entry for either name wins.
  plain.env.insert(plain.env.begin(),
                   {{"NO_COLOR", std::nullopt}, {"CLICOLOR_FORCE", std::nullopt}});
  ProcessResult result = RunProgram(ToolUnderTest(), args, plain);
  if (!result.line_ends_ok) ADD_FAILURE() << "stdout holds a line end that is not the platform's";
  return result;
}

ProcessResult RunOnBytes(const std::string& bytes, const std::vector<std::string>& options,
                         const ProcessOptions& process) {
  // Must outlive the run, since its destructor deletes the input file.
  TempDir dir;
  std::vector<std::string> args = options;
  args.push_back(dir.Write("c.ctr", bytes));
  ProcessResult result = RunPelmar(args, process);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.err, "");
  return result;
}

// With CRLF line ends, "a\r\nb\n" becomes "a\nb\n" and *ok turns false for the bare LF; a lone CR
// is kept as it is.
std::string FromPlatformLineEnds(const std::string& raw, bool* ok) {
  const std::string line_end = PlatformLineEnd();
  *ok = true;
  if (line_end == "\n") return raw;
  std::string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw.compare(i, line_end.size(), line_end) == 0) {
      text += '\n';
      // The loop's own ++i steps over the last byte of the line end.
      i += line_end.size() - 1;
    } else {
      if (raw[i] == '\n') *ok = false;
      text += raw[i];
    }
  }
  return text;
}

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / ("pelmar-test-" + std::to_string(random()));
    // False means that the name is already taken, so another is drawn; other errors throw.
    if (std::filesystem::create_directory(candidate)) {
      path_ = PathUtf8(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(Utf8Path(path_), ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string file = path_ + "/" + name;
  std::ofstream out(Utf8Path(file), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.good()) throw std::runtime_error("cannot write " + file);
  return file;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(Utf8Path(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace pelmar::testing
