/*
 * Checks when a Windows path is rewritten with the extended-length prefix and what the result
 * looks like. The system's step from a path to its full form is passed in as a callback, so the
 * tests supply its answer from a table and need neither real folders nor real files. Small helpers
 * build paths of exact lengths, since the outcome turns on a single character.
 */
#include "platform/long_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelmar::platform {
namespace {

// A path of exactly length characters: head, then folders of 39 letters
// apart by separator, then the separator and "f.ctr".
std::wstring Padded(const std::wstring& head, size_t length, wchar_t separator = L'\\') {
  const std::wstring tail = std::wstring(1, separator) + L"f.ctr";
  // The length must be at least that of head and tail together, or the unsigned subtraction wraps
  // around. For 259 characters after the three of a drive root, the body is 250.
  std::wstring body(length - head.size() - tail.size(), L'd');
  for (size_t i = 39; i < body.size(); i += 40) body[i] = separator;
  // A body whose length is a multiple of 40 would end in a separator, and the tail begins with
  // one. Replacing it avoids an empty path part without changing the length.
  if (!body.empty() && body.back() == separator) body.back() = L'e';
  return head + body + tail;
}

// A 300-character path whose last part is name rather than "f.ctr".
std::wstring LongEndingIn(const std::wstring& name) {
  // The last five characters are "f.ctr", so the result is 295 plus the length of name: 303 for
  // "NULL.ctr", still well past the limit.
  std::wstring path = Padded(L"C:\\", 300);
  return path.replace(path.size() - 5, 5, name);
}

std::wstring Repeated(const std::wstring& part, size_t times) {
  std::wstring out;
  for (size_t i = 0; i < times; ++i) out += part;
  return out;
}

// Turns every separator, those of a prefix included, so an extended path given forward slashes
// starts with //?/ instead.
std::wstring Slashes(std::wstring path, wchar_t to) {
  for (wchar_t& c : path) {
    if (c == L'\\' || c == L'/') c = to;
  }
  return path;
}

struct Case {
  const char* what;
  std::wstring path;
  std::wstring full;      // what the system's full-path step gives for it
  std::wstring expected;  // empty: the path itself
};

// For failure messages only: characters outside ASCII become question marks, and a text over 80
// characters is shown as its first and last 40.
std::string PathShown(const std::wstring& text) {
  std::string out;
  for (const wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out.size() > 80 ? out.substr(0, 40) + "..." + out.substr(out.size() - 40) : out;
}

TEST(LongPathForm, ExtendsWhatThePathOrItsFullFormMakesTooLong) {
  const std::wstring ext = L"\\\\?\\";
  const std::wstring cwd = L"C:\\work\\";
  // The limit lies between the first two: 259 characters stay as they are, 260 take the prefix.
  const std::wstring at259 = Padded(L"C:\\", 259), at260 = Padded(L"C:\\", 260),
                     at261 = Padded(L"C:\\", 261), at1000 = Padded(L"C:\\", 1000),
                     at32000 = Padded(L"C:\\", 32000);
  // The UNC head is 15 characters long, so substr(15) in the table yields what follows the share,
  // to be put behind the UNC form of the prefix.
  const std::wstring rel300 = Padded(L"", 300), unc300 = Padded(L"\\\\server\\share\\", 300);
  // Far down the tree, a full form that a wrong input to the prefix would not give.
  const std::wstring deep = Padded(L"C:\\other\\", 400);
  // What matters is the length of the path as typed or of its full form, whichever is too long. A
  // short name in a deep folder is therefore extended, and so is a long one whose full form is
  // short. Device names and paths already in a special namespace stay as typed, and so does a path
  // with no full form.
  const std::vector<Case> cases = {
      {"short absolute", L"C:\\work\\a.ctr", L"C:\\work\\a.ctr", L""},
      {"short relative", L"a.ctr", cwd + L"a.ctr", L""},
      {"short relative, long current folder", L"a.ctr", Padded(cwd, 300), ext + Padded(cwd, 300)},
      {"absolute, 259", at259, at259, L""},
      {"absolute, 260", at260, at260, ext + at260},
      {"absolute, 261", at261, at261, ext + at261},
      {"full form 259, typed 259", Padded(L"", 259), Padded(L"", 259 - cwd.size()), L""},
      {"full form 260 from a short relative path", L"f.ctr", Padded(cwd, 260),
       ext + Padded(cwd, 260)},
      {"absolute, 1000", at1000, at1000, ext + at1000},
      {"absolute, 32000", at32000, at32000, ext + at32000},
      {"relative", rel300, cwd + rel300, ext + cwd + rel300},
      {"forward slashes: the full form's backslashes", Slashes(at1000, L'/'), at1000, ext + at1000},
      {"relative with forward slashes", Slashes(rel300, L'/'), cwd + rel300, ext + cwd + rel300},
      {".. past the root, typed long, full form short", L"C:\\" + Repeated(L"..\\", 100) + L"f.ctr",
       L"C:\\f.ctr", ext + L"C:\\f.ctr"},
      {".. past the root", L"C:\\..\\..\\" + rel300, L"C:\\" + rel300, ext + L"C:\\" + rel300},
      {"drive-relative", L"C:" + rel300, cwd + rel300, ext + cwd + rel300},
      {"UNC", unc300, unc300, L"\\\\?\\UNC\\server\\share\\" + unc300.substr(15)},
      {"UNC with forward slashes", Slashes(unc300, L'/'), unc300,
       L"\\\\?\\UNC\\server\\share\\" + unc300.substr(15)},
      {"UNC, .. past the share", L"\\\\server\\share\\..\\..\\" + rel300,
       L"\\\\server\\share\\" + rel300, L"\\\\?\\UNC\\server\\share\\" + rel300},
      {"already extended", ext + at1000, deep, L""},
      {"already extended, UNC", L"\\\\?\\UNC\\server\\share\\" + rel300, deep, L""},
      {"already extended, forward slashes", Slashes(ext + at1000, L'/'), deep, L""},
      {"device namespace", L"\\\\.\\" + at1000, deep, L""},
      {"object manager's namespace", L"\\??\\" + at1000, deep, L""},
      {"named pipe", L"\\\\.\\pipe\\pelmar", deep, L""},
      {"NUL", L"NUL", L"\\\\.\\NUL", L""},
      {"con, lower case", L"con", L"\\\\.\\con", L""},
      {"COM1 with a colon", L"COM1:", L"\\\\.\\COM1", L""},
      {"LPT9 with an extension", L"lpt9.ctr", L"\\\\.\\LPT9", L""},
      {"CONOUT$", L"CONOUT$", L"\\\\.\\CONOUT$", L""},
      {"a device name at the end of a long path", LongEndingIn(L"NUL.x"), deep, L""},
      {"drive-relative device name", L"C:nul", deep, L""},
      {"like a device name, but a file", LongEndingIn(L"NULL.ctr"), LongEndingIn(L"NULL.ctr"),
       ext + LongEndingIn(L"NULL.ctr")},
      {"COM0 is a file", LongEndingIn(L"COM0"), LongEndingIn(L"COM0"), ext + LongEndingIn(L"COM0")},
      {"full form in the device namespace", at1000, L"\\\\.\\" + at1000, L""},
      {"no full form", at1000, L"", L""},
      {"empty", L"", deep, L""},
  };
  for (const Case& c : cases) {
    // Records what the function asks the callback, so that its questions can be checked as well as
    // its answer.
    std::vector<std::wstring> asked;
    const std::wstring got = LongPathForm(c.path, [&](const std::wstring& path) {
      asked.push_back(path);
      return c.full;
    });
    // An empty expectation stands for the path unchanged, down to its slashes; the full form must
    // not be returned in its place.
    const std::wstring& expected = c.expected.empty() ? c.path : c.expected;
    EXPECT_EQ(got, expected) << c.what << ": " << PathShown(c.path) << " gave " << PathShown(got);
    // The step is asked for the path as given, and at most once.
    EXPECT_LE(asked.size(), 1u) << c.what;
    // Not asking at all is allowed, as some paths can be settled from their spelling alone.
    if (!asked.empty()) {
      EXPECT_EQ(asked.front(), c.path) << c.what;
    }
  }
}

}  // namespace
}  // namespace pelmar::platform
