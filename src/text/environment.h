// The value of an environment variable, as std::getenv gives it.
#pragma once

namespace pelmar {

// Whether a variable is set and not empty; null stands for an unset one.
constexpr bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace pelmar
