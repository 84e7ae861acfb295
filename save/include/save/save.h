#pragma once
// Writing texts to disk for the window's saves and korvane-merge. Each file is written
// to a temporary file in the same folder and only then put in place of the target, so a
// failed write never leaves a truncated NC1 program where a good one was.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane::save {

// The final component of a name read as a Windows path (drive, UNC, device and verbatim
// prefixes set aside, cut at "\" and "/"); none when no usable name remains.
std::optional<std::string> finalComponent(std::string_view name);

// The folder and a file name joined with the platform's separator, never doubled.
std::string joinPath(std::string_view folder, std::string_view fileName);

// The system's text for an error code followed by " (os error N)".
std::string systemErrorText(int code);

// Writes the UTF-8 bytes of `content` to `path`, replacing a file of that name.
// Throws korvane::Error "Écriture impossible ({path}) : {error}".
void saveFile(std::string_view path, std::string_view content);

// Writes each [name, content] pair into `folder` in order and returns the paths written.
// Throws korvane::Error "Nom de fichier invalide : {name}" or "Écriture impossible ...";
// what earlier pairs wrote stays.
std::vector<std::string> saveInFolder(std::string_view folder,
                                      const std::vector<std::pair<std::string, std::string>>& files);

} // namespace korvane::save
