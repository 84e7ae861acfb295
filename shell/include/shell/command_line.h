#pragma once
// Piece files named on the command line: "korvane A.nc1 B.nc1" opens the window with them,
// as Windows starts the program when files are dropped on its icon or opened with it.

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace korvane {
class Workbench;
} // namespace korvane

namespace korvane::shell {

// The piece files a folder holds, as full paths in the order the list shows them.
using FolderLister = std::function<QStringList(const QString& folder)>;

// The paths the window adds, in the order of the arguments (UTF-8 texts, as
// save::programArguments gives them): each made absolute against the current folder, and a
// folder replaced by what `listFolder` finds in it. Without a lister a folder is passed on as
// it is, and the window names it among the files it ignores.
QStringList startupPaths(const std::vector<std::string>& arguments, const FolderLister& listFolder = {});

// The piece files of a folder as save::listPieceFiles finds them (sub-folders included, in
// natural name order), with "/" separators; the folder itself when it holds none, so that
// the window names it among the files it ignores.
QStringList listFolderPieceFiles(const QString& folder);

// Adds the startup paths of `arguments` to the window's list, as a drop of those files would.
void openStartupFiles(Workbench& workbench, const std::vector<std::string>& arguments,
                      const FolderLister& listFolder = {});

} // namespace korvane::shell
