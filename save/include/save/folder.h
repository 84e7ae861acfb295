#pragma once
// The piece files of a project folder: what a folder dropped on the window, picked with
// "Ajouter un dossier…" or given to korvane-merge stands for. Listing a folder asks the
// system, so it lives with the saving backends, the only code that does.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::save {

struct FolderListing {
    // Full paths (UTF-8) of the .nc1 and .nc files, sub-folders included, in natural name
    // order: each folder's entries sorted by naturalLess (P2 before P10), a sub-folder's files
    // where the sub-folder's name falls among them.
    std::vector<std::string> pieceFiles;
    // The other files, as paths relative to the folder given (the system's separator), in
    // the same order: for the window's ignored-files line.
    std::vector<std::string> ignored;
    // What could not be listed, one complete French message each: a folder that cannot be
    // read, a link that leads back into its own folder, a listing stopped at the limit.
    std::vector<std::string> problems;
};

// More entries than this (files and folders) and the listing stops: a drive root dropped by
// mistake is not walked to its end. A project holds a few thousand files.
inline constexpr std::size_t MAX_FOLDER_ENTRIES = 100000;
// Folders nested deeper than this are not entered (no project is; junctions that the system
// does not report as links could otherwise lead the walk on until the path is too long).
inline constexpr int MAX_FOLDER_DEPTH = 64;

// Lists `folder` (a UTF-8 path). Links are followed, every real folder is read once: a link
// back to a folder being listed is reported and skipped, a second link to a folder already
// listed adds nothing. Only regular files are piece files: a pipe named .nc1 would never end
// a read. Never throws; a path that is no folder gives one problem and nothing else.
// `maxEntries`: the limit, lower only in tests.
FolderListing listPieceFiles(std::string_view folder, std::size_t maxEntries = MAX_FOLDER_ENTRIES);

// Whether `path` (UTF-8) names a folder, through links.
bool isFolder(std::string_view path);

} // namespace korvane::save
