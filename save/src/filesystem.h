#pragma once
// UTF-8 texts and std::filesystem paths, and the system's words for a filesystem error, for
// the parts of save/ that use std::filesystem rather than a backend.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <save/save.h>

namespace korvane::save::detail {

// Through char8_t: a plain std::string path is read in the ANSI code page on Windows, which
// cannot spell every name.
inline std::filesystem::path pathOf(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string textOf(const std::filesystem::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

// On POSIX the code is errno whatever its category; on Windows only a system-category code
// is a Windows error code.
inline std::string errorText(const std::error_code& ec) {
#ifdef _WIN32
    if (ec.category() != std::system_category())
        return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
#endif
    return systemErrorText(ec.value());
}

} // namespace korvane::save::detail
