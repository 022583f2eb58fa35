// Paths longer than Windows' classic limit, in the extended form that the
// system opens at any length. Pure text: the step that makes a path absolute
// is the caller's (GetFullPathNameW on Windows), so that this part builds
// and is tested everywhere.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace pelmar::platform {

// The longest path the system opens without the extended form: MAX_PATH
// (260) less the terminating zero.
inline constexpr size_t kClassicPathMax = 259;

// What the system makes of a path before it opens it: absolute, with "."
// and ".." resolved and "/" turned to "\"; empty when it cannot.
using FullPathStep = std::function<std::wstring(const std::wstring&)>;

// The path to hand CreateFileW for path. When path, or its full form,
// is longer than kClassicPathMax: "\\?\" before the full form of a drive's
// path, or "\\?\UNC\server\share\..." for a "\\server\share\..." one. Else,
// and always for a path already in the system's own form ("\\?\", "\\.\",
// "\??\"), a device name (NUL, CON, COM1, ...), or a full form that is not
// a drive's or a share's path, path itself.
std::wstring LongPathForm(const std::wstring& path, const FullPathStep& full_path);

}  // namespace pelmar::platform
