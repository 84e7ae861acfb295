/*
 * Turns command-line arguments into the paths the workbench opens at start. Each non-empty
 * argument becomes an absolute path in "/" form. A folder is replaced by its piece files when a
 * lister is given, and openStartupFiles hands the list to the workbench only when it is not empty.
 */
#include <shell/command_line.h>

#include <QDir>
#include <QFileInfo>

#include <save/folder.h>
#include <workbench/workbench.h>

namespace korvane::shell {

QStringList startupPaths(const std::vector<std::string>& arguments, const FolderLister& listFolder) {
    QStringList paths;
    for (const std::string& argument : arguments) {
        if (argument.empty())
            continue;
        const QFileInfo info(QString::fromStdString(argument));
        // With "/" on every system, as dropped files arrive.
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        // Without a lister, a folder is passed on as a plain path.
        if (listFolder && info.isDir())
            paths.append(listFolder(path));
        else
            paths.append(path);
    }
    return paths;
}

QStringList listFolderPieceFiles(const QString& folder) {
    // The save code is given the folder with the system's separators, and each path it lists is
    // brought back to "/" form.
    const save::FolderListing listing = save::listPieceFiles(QDir::toNativeSeparators(folder).toStdString());
    // A folder with no piece files comes back as itself, so the argument is still passed on.
    if (listing.pieceFiles.empty())
        return {folder};
    QStringList paths;
    for (const std::string& path : listing.pieceFiles)
        paths.append(QDir::cleanPath(QDir::fromNativeSeparators(QString::fromStdString(path))));
    return paths;
}

void openStartupFiles(Workbench& workbench, const std::vector<std::string>& arguments,
                      const FolderLister& listFolder) {
    const QStringList paths = startupPaths(arguments, listFolder);
    if (!paths.isEmpty())
        workbench.handleFiles(paths);
}

} // namespace korvane::shell
