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
  const std::wstring at259 = Padded(L"C:\\", 259), at260 = Padded(L"C:\\", 260),
                     at261 = Padded(L"C:\\", 261), at1000 = Padded(L"C:\\", 1000),
                     at32000 = Padded(L"C:\\", 32000);
  const std::wstring rel300 = Padded(L"", 300), unc300 = Padded(L"\\\\server\\share\\", 300);
  // Far down the tree, a full form that a wrong input to the prefix would not give.
  const std::wstring deep = Padded(L"C:\\other\\", 400);
  std::vector<Case> cases = {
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
      {"PRN at the end of a long path", LongEndingIn(L"PRN"), deep, L""},
      {"conin$ at the end of a long path", LongEndingIn(L"conin$"), deep, L""},
      {"CONOUT$: at the end of a long path", LongEndingIn(L"CONOUT$:"), deep, L""},
      {"aux.txt, lower case, at the end of a long path", LongEndingIn(L"aux.txt"), deep, L""},
      {"a device name with trailing spaces before its extension", LongEndingIn(L"nul  .ctr"), deep,
       L""},
      // A name that ends in spaces before its dot is not a device's: the trim
      // stops at the name's first character.
      {"a name with a space before its dot", L"my file .ctr", cwd + L"my file .ctr", L""},
      {"a name of a space and an extension", L" .ctr", cwd + L" .ctr", L""},
      {"a name of spaces", L"   ", cwd, L""},
      {"a long path ending in a name with a space before its dot", LongEndingIn(L"my file .ctr"),
       LongEndingIn(L"my file .ctr"), ext + LongEndingIn(L"my file .ctr")},
      {"a long path ending in a space and an extension", LongEndingIn(L" .ctr"),
       LongEndingIn(L" .ctr"), ext + LongEndingIn(L" .ctr")},
      // Three letters and one more character: a device for 1 to 9 only.
      {"COM10.ctr is a file", LongEndingIn(L"COM10.ctr"), LongEndingIn(L"COM10.ctr"),
       ext + LongEndingIn(L"COM10.ctr")},
      {"LPT1X is a file", LongEndingIn(L"LPT1X"), LongEndingIn(L"LPT1X"),
       ext + LongEndingIn(L"LPT1X")},
      {"COMA is a file", LongEndingIn(L"COMA"), LongEndingIn(L"COMA"), ext + LongEndingIn(L"COMA")},
      {"LPT0 is a file", LongEndingIn(L"lpt0.ctr"), LongEndingIn(L"lpt0.ctr"),
       ext + LongEndingIn(L"lpt0.ctr")},
      {"COM and a colon is a file", LongEndingIn(L"COM:"), LongEndingIn(L"COM:"),
       ext + LongEndingIn(L"COM:")},
      {"CON1 is a file", LongEndingIn(L"CON1"), LongEndingIn(L"CON1"), ext + LongEndingIn(L"CON1")},
      // Drives from A: to Z:, in either case; what lies just outside is no drive.
      {"drive A:", Padded(L"A:\\", 300), Padded(L"A:\\", 300), ext + Padded(L"A:\\", 300)},
      {"drive Z:", Padded(L"Z:\\", 300), Padded(L"Z:\\", 300), ext + Padded(L"Z:\\", 300)},
      {"drive a:", Padded(L"a:\\", 300), Padded(L"a:\\", 300), ext + Padded(L"a:\\", 300)},
      {"drive z:", Padded(L"z:\\", 300), Padded(L"z:\\", 300), ext + Padded(L"z:\\", 300)},
      {"drive c:, relative", rel300, L"c:\\work\\" + rel300, ext + L"c:\\work\\" + rel300},
      {"no drive before A", Padded(L"@:\\", 300), Padded(L"@:\\", 300), L""},
      {"no drive after Z", Padded(L"[:\\", 300), Padded(L"[:\\", 300), L""},
      {"no drive before a", Padded(L"`:\\", 300), Padded(L"`:\\", 300), L""},
      {"no drive after z", Padded(L"{:\\", 300), Padded(L"{:\\", 300), L""},
      {"a drive without its backslash", Padded(L"C:", 300), Padded(L"C:", 300), L""},
      {"UNC, a one-letter server", Padded(L"\\\\s\\share\\", 300), Padded(L"\\\\s\\share\\", 300),
       L"\\\\?\\UNC\\" + Padded(L"\\\\s\\share\\", 300).substr(2)},
      {"UNC, a server whose name begins with a dot", Padded(L"\\\\.host\\share\\", 300),
       Padded(L"\\\\.host\\share\\", 300),
       L"\\\\?\\UNC\\" + Padded(L"\\\\.host\\share\\", 300).substr(2)},
      {"a rooted path is no share", Padded(L"\\", 300), Padded(L"\\", 300), L""},
      {"three backslashes are no share", Padded(L"\\\\\\", 300), Padded(L"\\\\\\", 300), L""},
      // Prefixes that only look like the device namespace's "\\.\".
      {"relative, a\\.\\", L"a\\.\\" + rel300, cwd + L"a\\" + rel300, ext + cwd + L"a\\" + rel300},
      {"relative, a/./", L"a/./" + rel300, cwd + L"a\\" + rel300, ext + cwd + L"a\\" + rel300},
      {"rooted, \\..\\", L"\\..\\" + rel300, L"C:\\" + rel300, ext + L"C:\\" + rel300},
      {"rooted, \\.?\\", L"\\.?\\" + rel300, L"C:\\.?\\" + rel300, ext + L"C:\\.?\\" + rel300},
      {"a\\?\\ is no extended form", L"a\\?\\" + rel300, cwd + L"a\\?\\" + rel300,
       ext + cwd + L"a\\?\\" + rel300},
      {"full form in the device namespace", at1000, L"\\\\.\\" + at1000, L""},
      {"no full form", at1000, L"", L""},
      {"empty", L"", deep, L""},
  };
  // Every numbered serial and parallel port, in either case, at the end of a long path.
  for (wchar_t digit = L'1'; digit <= L'9'; ++digit) {
    for (const std::wstring port : {L"COM", L"LPT", L"com", L"Lpt"}) {
      const std::wstring name = port + digit + (digit % 2 == 0 ? L".ctr" : L"");
      cases.push_back({"a numbered port at the end of a long path", LongEndingIn(name), deep, L""});
    }
  }
  for (const Case& c : cases) {
    std::vector<std::wstring> asked;
    const std::wstring got = LongPathForm(c.path, [&](const std::wstring& path) {
      asked.push_back(path);
      return c.full;
    });
    const std::wstring& expected = c.expected.empty() ? c.path : c.expected;
    EXPECT_EQ(got, expected) << c.what << ": " << PathShown(c.path) << " gave " << PathShown(got);
    // The step is asked for the path as given, and at most once.
    EXPECT_LE(asked.size(), 1u) << c.what;
    if (!asked.empty()) {
      EXPECT_EQ(asked.front(), c.path) << c.what;
    }
  }
}

}  // namespace
}  // namespace pelmar::platform
