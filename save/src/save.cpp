// Writing texts to disk. A file is never written in place: the bytes go to a temporary
// file beside the target, are flushed to the disk, and only then is the temporary file
// renamed over the target. A full disk or a cut connection therefore leaves the previous
// NC1 program whole instead of a truncated one that a machine would run. How that is done
// is the platform backend's business (backend.h); the messages are the same everywhere.

#include <save/save.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include <core/error.h>

#include "backend.h"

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

void makeFolders(std::string_view folder) {
    const std::string path(folder);
    try {
        detail::makeFolders(path);
    } catch (const detail::WriteFailure& f) {
        throw Error("Création du dossier impossible (" + path + ") : " + failureText(f));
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

std::vector<std::string> saveInSubFolder(std::string_view folder, std::string_view subFolder,
                                         const std::vector<std::pair<std::string, std::string>>& files) {
    const std::optional<std::string> name = finalComponent(subFolder);
    if (!name || *name != subFolder || *name == ".")
        throw Error("Nom de dossier invalide : " + std::string(subFolder));
    const std::string target = joinPath(folder, *name);
    makeFolders(target);
    return saveInFolder(target, files);
}

SubFoldersSaved saveInSubFolders(std::string_view folder, const std::vector<SubFolderFiles>& groups) {
    SubFoldersSaved out;
    out.paths.resize(groups.size());
    std::vector<std::optional<std::string>> errors(groups.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t g = next++; g < groups.size(); g = next++) {
            try {
                // File by file, so that the paths written before a failure are known.
                for (const auto& file : groups[g].files)
                    out.paths[g].push_back(saveInSubFolder(folder, groups[g].subFolder, {file}).front());
            } catch (const Error& e) {
                errors[g] = e.what();
            } catch (const std::exception& e) {
                errors[g] = e.what(); // memory: nothing else is thrown here
            }
        }
    };
    // Enough threads to keep the disk busy; each mostly waits for its flush.
    constexpr std::size_t THREADS = 16;
    std::vector<std::thread> threads;
    try {
        for (std::size_t t = 1; t < std::min(THREADS, groups.size()); ++t)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started, and this one, do the work.
    }
    work();
    for (std::thread& t : threads)
        t.join();
    for (auto& e : errors) {
        if (e) {
            out.error = std::move(e);
            break;
        }
    }
    return out;
}

} // namespace korvane::save
