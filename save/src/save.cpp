// Writing texts to disk. A file is never written in place: the bytes go to a temporary
// file beside the target, are flushed to the disk, and only then is the temporary file
// renamed over the target. A full disk or a cut connection therefore leaves the previous
// NC1 program whole instead of a truncated one that a machine would run. How that is done
// is the platform backend's business (backend.h); the messages are the same everywhere.

#include <save/save.h>

#include <filesystem>

#include <core/error.h>

#include "backend.h"
#include "filesystem.h"

namespace korvane::save {

namespace {

std::string failureText(const detail::WriteFailure& f) {
    return f.code == 0 ? std::string("failed to write whole buffer") : systemErrorText(f.code);
}

} // namespace

void saveFile(std::string_view path, std::string_view content) {
    const std::string target(path);
    try {
        detail::replaceFile(target, content);
    } catch (const detail::WriteFailure& f) {
        throw Error("Écriture impossible (" + target + ") : " + failureText(f));
    }
}

std::vector<std::string> saveInFolder(std::string_view folder,
                                      const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::string> written;
    written.reserve(files.size());
    for (const auto& [name, content] : files) {
        auto fileName = finalComponent(name);
        if (!fileName)
            throw Error("Nom de fichier invalide : " + name);
        std::string target = joinPath(folder, *fileName);
        saveFile(target, content);
        written.push_back(std::move(target));
    }
    return written;
}

void makeFolders(std::string_view folder) {
    const std::string shown(folder);
    std::error_code ec;
    if (!folder.empty() && folder.find('\0') == std::string_view::npos) {
        std::filesystem::create_directories(detail::pathOf(folder), ec);
        if (!ec)
            return;
    } else {
        ec = std::make_error_code(std::errc::invalid_argument);
    }
    throw Error("Création du dossier impossible (" + shown + ") : " + detail::errorText(ec));
}

std::vector<std::string> saveInSubFolder(std::string_view folder, std::string_view subFolder,
                                         const std::vector<std::pair<std::string, std::string>>& files) {
    const std::optional<std::string> name = finalComponent(subFolder);
    if (!name || *name != subFolder || *name == ".")
        throw Error("Nom de dossier invalide : " + std::string(subFolder));
    const std::string target = joinPath(folder, *name);
    makeFolders(target);
    return saveInFolder(target, files);
}

} // namespace korvane::save
