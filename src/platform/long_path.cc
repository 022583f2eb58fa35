// The extended form of a long path: prefixes chosen by what the full form
// starts with, and the forms that are left alone.
#include "platform/long_path.h"

#include <array>
#include <string_view>

namespace pelmar::platform {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

wchar_t Upper(wchar_t c) {
  return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// "\\?\" and "\\.\", also written with "/", and the object manager's "\??\":
// the system takes these without turning them into anything else.
bool IsSystemForm(std::wstring_view path) {
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
      (path[2] == L'?' || path[2] == L'.') && IsSeparator(path[3])) {
    return true;
  }
  return path.substr(0, 4) == L"\\??\\";
}

// A reserved device name, in any case, as the last part of a path: "NUL",
// "con.txt", "COM1:", "lpt9 " (the system ignores what follows a dot or a
// colon, and trailing spaces).
bool IsDeviceName(std::wstring_view path) {
  const size_t last = path.find_last_of(L"\\/");
  std::wstring_view name = last == std::wstring_view::npos ? path : path.substr(last + 1);
  if (last == std::wstring_view::npos && name.size() >= 2 && name[1] == L':') {
    name.remove_prefix(2);  // "C:NUL"
  }
  name = name.substr(0, name.find_first_of(L".:"));
  while (!name.empty() && name.back() == L' ') name.remove_suffix(1);
  std::wstring upper;
  for (const wchar_t c : name) upper += Upper(c);
  constexpr std::array<std::wstring_view, 6> kNames = {L"CON", L"PRN",    L"AUX",
                                                       L"NUL", L"CONIN$", L"CONOUT$"};
  for (const std::wstring_view device : kNames) {
    if (upper == device) return true;
  }
  return upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")) &&
         upper[3] >= L'1' && upper[3] <= L'9';
}

bool IsDrivePath(std::wstring_view full) {
  return full.size() >= 3 &&
         ((full[0] >= L'A' && full[0] <= L'Z') || (full[0] >= L'a' && full[0] <= L'z')) &&
         full[1] == L':' && full[2] == L'\\';
}

bool IsSharePath(std::wstring_view full) {
  return full.size() >= 3 && full[0] == L'\\' && full[1] == L'\\' && !IsSeparator(full[2]) &&
         !IsSystemForm(full);
}

}  // namespace

std::wstring LongPathForm(const std::wstring& path, const FullPathStep& full_path) {
  if (path.empty() || IsSystemForm(path) || IsDeviceName(path)) return path;
  const std::wstring full = full_path(path);
  if (path.size() <= kClassicPathMax && full.size() <= kClassicPathMax) return path;
  if (IsDrivePath(full)) return L"\\\\?\\" + full;
  if (IsSharePath(full)) return L"\\\\?\\UNC\\" + full.substr(2);
  return path;
}

}  // namespace pelmar::platform
