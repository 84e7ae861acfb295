#pragma once
// What each platform's saving backend provides to the common code in save.cpp. One backend
// is compiled in: posix/ or windows/.

#include <string>
#include <string_view>

namespace korvane::save::detail {

// A failed step of a write: the system's error code, or 0 for a write that took no byte.
struct WriteFailure {
    int code = 0;
};

// Puts a file holding exactly `content` in place of `path`: written beside it, flushed, then
// renamed over it. On failure the previous file is as it was and no temporary file is left.
// Throws WriteFailure.
void replaceFile(const std::string& path, std::string_view content);

// Creates `folder` and the folders above it that do not exist yet; an existing folder is
// left as it is. Throws WriteFailure with the code of the first folder that cannot be made.
void makeFolders(const std::string& folder);

} // namespace korvane::save::detail
