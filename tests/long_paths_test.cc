// Files at the end of paths longer than Windows' classic limit: dumped as at
// a short path, whether the path is given absolute, relative or by a share.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "container/writer.h"
#include "support/messages.h"
#include "support/process.h"

namespace pelmar::testing {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

std::string WithSeparators(std::string path, char separator) {
  for (char& c : path) {
    if (c == '\\' || c == '/') c = separator;
  }
  return path;
}

// Folders of 39 letters and the file f.ctr, so that after base and a
// separator the path is length characters long.
std::string DeepPart(size_t base, size_t length, char separator) {
  const std::string tail = std::string(1, separator) + "f.ctr";
  std::string body(length - base - 1 - tail.size(), 'd');
  for (size_t i = 39; i < body.size(); i += 40) body[i] = separator;
  if (body.back() == separator) body.back() = 'e';
  return body + tail;
}

// A path of the test's own for creating a file far down (ASCII only): on
// Windows in the extended form, which the system takes at any length.
std::filesystem::path ForCreating(const std::string& absolute) {
#ifdef _WIN32
  const std::string native = WithSeparators(absolute, '\\');
  const std::string extended =
      native.starts_with("\\\\") ? "\\\\?\\UNC\\" + native.substr(2) : "\\\\?\\" + native;
  return std::filesystem::path(std::wstring(extended.begin(), extended.end()));
#else
  return std::filesystem::path(absolute);
#endif
}

// Files written far down, removed with their folders when destroyed: on
// Windows the removal of a whole tree does not reach that far.
class DeepFiles {
 public:
  DeepFiles() = default;
  ~DeepFiles() {
    std::error_code ignored;
    for (const auto& [top, file] : files_) {
      // The file, and its folders up to top or the first that still holds something.
      const std::filesystem::path stop = ForCreating(top);
      for (std::filesystem::path path = ForCreating(file);
           path != stop && path.has_relative_path() && std::filesystem::remove(path, ignored);) {
        path = path.parent_path();
      }
    }
  }
  DeepFiles(const DeepFiles&) = delete;
  DeepFiles& operator=(const DeepFiles&) = delete;

  // Writes top, a separator and deep, making the folders below top.
  void Write(const std::string& top, const std::string& deep, const std::string& bytes) {
    const std::string absolute = top + kSeparator + deep;
    const std::filesystem::path path = ForCreating(absolute);
    std::filesystem::create_directories(path.parent_path());
    files_.emplace_back(top, absolute);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << absolute.substr(0, 80);
  }

 private:
  std::vector<std::pair<std::string, std::string>> files_;  // top, file
};

// The test process in another folder until destroyed; the tool, started
// meanwhile, inherits it.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(std::filesystem::path(folder));
  }
  ~InFolder() { std::filesystem::current_path(previous_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

// A share that names a folder of the test's: under wine, a folder in the
// prefix's dosdevices/unc/HOST/SHARE, which wine serves as \\HOST\SHARE.
// Elsewhere, and where wine's functions are missing, none.
class Share {
 public:
  Share() {
#ifdef _WIN32
    const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    using ToUnix = char*(CDECL*)(const wchar_t*);
    using ToDos = wchar_t*(CDECL*)(const char*);
    // FARPROC to the function's own type, by way of the generic function type.
    const auto to_unix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void (*)()>(::GetProcAddress(kernel32, "wine_get_unix_file_name")));
    const auto to_dos = reinterpret_cast<ToDos>(
        reinterpret_cast<void (*)()>(::GetProcAddress(kernel32, "wine_get_dos_file_name")));
    if (!UnderWine() || to_unix == nullptr || to_dos == nullptr) return;
    char* drive = to_unix(L"C:\\");
    if (drive == nullptr) return;
    std::string unix_path = drive;
    ::HeapFree(::GetProcessHeap(), 0, drive);
    const size_t devices = unix_path.rfind("/dosdevices/");
    if (devices == std::string::npos) return;
    host_ = "pelmar-host-" + std::to_string(::GetCurrentProcessId());
    unix_path = unix_path.substr(0, devices) + "/dosdevices/unc/" + host_;
    wchar_t* dos = to_dos(unix_path.c_str());
    if (dos == nullptr) return;
    // Wine has no length limit, and its paths in the extended form do not
    // all go through std::filesystem: the DOS path as it is.
    folder_ = std::filesystem::path(std::wstring(dos));
    ::HeapFree(::GetProcessHeap(), 0, dos);
    std::filesystem::create_directories(folder_ / "share");
#endif
  }
  ~Share() {
    std::error_code ignored;
    if (folder_.empty()) return;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::remove(folder_.parent_path(), ignored);  // unc/, when nothing else is there
  }
  Share(const Share&) = delete;
  Share& operator=(const Share&) = delete;

  // \\HOST\share, or nothing when there is none.
  std::optional<std::string> path() const {
    if (folder_.empty()) return std::nullopt;
    return "\\\\" + host_ + "\\share";
  }

 private:
  std::string host_;
  std::filesystem::path folder_;
};

struct Form {
  std::string what;
  std::string typed;
};

TEST(LongPaths, AFileFarDownIsDumpedAsAtAShortPath) {
  TempDir dir;
  const std::string bytes = BuildContainer({{"first", "Hello from far down."}, {"second", ""}});
  const std::string base = WithSeparators(dir.path(), kSeparator);
  const std::string short_path = dir.Write("short.ctr", bytes);
  const ProcessResult short_list = RunPelmar({"-l", short_path});
  const ProcessResult short_dump = RunPelmar({short_path});
  ASSERT_EQ(short_list.status, 0);
  ASSERT_EQ(short_dump.status, 0);
  Share share;
  DeepFiles files;  // removed before the share and the folder
  for (const size_t length : {300u, 1000u}) {
    const std::string deep = DeepPart(base.size(), length, kSeparator);
    const std::string absolute = base + kSeparator + deep;
    ASSERT_EQ(absolute.size(), length);
    files.Write(base, deep, bytes);
    std::vector<Form> forms = {{"absolute", absolute}, {"relative", deep}};
#ifdef _WIN32
    // The extended form needs the full path's backslashes: "/" here must be
    // turned before the prefix.
    forms.push_back({"absolute with /", WithSeparators(absolute, '/')});
    forms.push_back({"relative with / and ..", "./x/../" + WithSeparators(deep, '/')});
    forms.push_back({"extended as typed", "\\\\?\\" + absolute});
    if (const std::optional<std::string> unc = share.path()) {
      const std::string shared_deep = DeepPart(unc->size(), length, '\\');
      files.Write(*unc, shared_deep, bytes);
      const std::string shared = *unc + "\\" + shared_deep;
      forms.push_back({"UNC", shared});
      forms.push_back({"UNC with /", WithSeparators(shared, '/')});
    } else {
      std::cout << "no share to reach by a UNC path: one is made under wine only\n";
    }
#endif
    InFolder in_dir(base);
    for (const Form& form : forms) {
      const std::string what = form.what + ", " + std::to_string(form.typed.size()) + " characters";
      const ProcessResult list = RunPelmar({"-l", form.typed});
      EXPECT_EQ(list.status, 0) << what;
      EXPECT_EQ(list.raw_out, short_list.raw_out) << what;
      const ProcessResult dump = RunPelmar({form.typed});
      EXPECT_EQ(dump.status, 0) << what;
      EXPECT_EQ(dump.raw_out, short_dump.raw_out) << what;
    }
  }
}

TEST(LongPaths, CantOpenFileShowsThePathAsTyped) {
  TempDir dir;
  const std::string base = WithSeparators(dir.path(), kSeparator);
  const std::string missing = base + "/" + DeepPart(base.size(), 400, '/');
  const ProcessResult run = RunPelmar({"-l", missing});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            std::string(kWelcome) + kListmode + "pelmar: Can't open file " + missing + "\n");
}

}  // namespace
}  // namespace pelmar::testing
