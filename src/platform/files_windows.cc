// Container files on Windows: opened read-only, read by position where the
// file is a disk file, else as a stream; /dev/stdin names standard input; a
// path past the classic length limit opened by its extended form.
#include <memory>
#include <string>
#include <string_view>

#include "container/raw_file.h"
#include "platform/long_path.h"
#include "platform/platform.h"
#include "platform/win32.h"

namespace pelmar::platform {
namespace {

ReadResult FromCall(BOOL ok, DWORD got) {
  if (ok) return got > 0 ? ReadResult{ReadStatus::kData, got} : ReadResult{ReadStatus::kEnd, 0};
  const DWORD error = ::GetLastError();
  // The end of a disk file, or a pipe whose writer has closed it.
  if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return {ReadStatus::kEnd, 0};
  return {ReadStatus::kError, 0};
}

// An open handle, owned and closed.
class WindowsFile final : public RawFile {
 public:
  explicit WindowsFile(HANDLE handle) : handle_(handle) {}
  ~WindowsFile() override { ::CloseHandle(handle_); }
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;

  ReadResult ReadSomeAt(uint64_t offset, uint8_t* dst, size_t n) override {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const BOOL ok = ::ReadFile(handle_, dst, CallSize(n), &got, &at);
    return FromCall(ok, got);
  }
  ReadResult ReadSome(uint8_t* dst, size_t n) override {
    DWORD got = 0;
    const BOOL ok = ::ReadFile(handle_, dst, CallSize(n), &got, nullptr);
    return FromCall(ok, got);
  }

 private:
  HANDLE handle_;
};

// Windows has no name for standard input, so the name scripts use for it
// elsewhere stands for it here too. It is read whole first, as a pipe is,
// whatever it is.
constexpr std::string_view kStdinName = "/dev/stdin";

std::unique_ptr<ByteSource> OpenStdin() {
  const HANDLE process = ::GetCurrentProcess();
  const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  HANDLE own = nullptr;
  if (in == nullptr || in == INVALID_HANDLE_VALUE ||
      !::DuplicateHandle(process, in, process, &own, GENERIC_READ, FALSE, 0)) {
    return nullptr;
  }
  return MakeContainerSource(std::make_unique<WindowsFile>(own), false);
}

// The system's full form of a path (absolute, "." and ".." resolved, "/" as
// "\"), of any length; empty when the system has none.
std::wstring FullPathName(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  // The call gives the size it needs when the buffer is too small; the
  // current folder could change between two calls, so try a few times.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD size =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (size == 0) return {};
    if (size < full.size()) {
      full.resize(size);
      return full;
    }
    full.resize(size);
  }
  return {};
}

}  // namespace

std::unique_ptr<ByteSource> FileOpener::Open(const std::string& path) {
  if (path == kStdinName) return OpenStdin();
  std::wstring wide;
  if (path.empty() || !ToWide(path, &wide)) return nullptr;
  // Without the system's long-path setting, a path of MAX_PATH characters or
  // more opens only in its extended form.
  wide = LongPathForm(wide, FullPathName);
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened.
  const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const bool positional = ::GetFileType(handle) == FILE_TYPE_DISK;
  return MakeContainerSource(std::make_unique<WindowsFile>(handle), positional);
}

}  // namespace pelmar::platform
