#pragma once
// The native services the window relies on: writing files (on worker threads), the save-file
// dialog, the open-file dialog and the folder picker. All are asynchronous: the outcome
// arrives later on the window's thread, and only while `context` still exists.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <core/text/decode.h>

class QObject;

namespace korvane {

// A file the window hands over for writing: its name (the path chosen in the save dialog, or
// the file's name within the chosen folder), its text as the window made it (UTF-8) and the
// code page whose bytes go to the disk.
struct FileToSave {
    QString name;
    std::string text;
    TextEncoding codePage = TextEncoding::Utf8;
};

// The files of one sub-folder: a project's group of bars.
struct FolderToSave {
    QString subFolder; // one plain name, made in the chosen folder when missing
    std::vector<FileToSave> files;
};

// What a write gave: the full paths written, in order, or the failure's message.
struct WriteOutcome {
    QStringList paths;
    std::optional<QString> error;
};

class Services {
public:
    virtual ~Services() = default;

    using WriteDone = std::function<void(const WriteOutcome&)>;
    using PathDone = std::function<void(const std::optional<QString>&)>;

    // Writes one file at the path its name gives.
    virtual void saveFile(FileToSave file, QObject* context, WriteDone done) = 0;
    // Writes the files into the folder, in order, each under the final component of its name;
    // the first failure ends the save.
    virtual void saveInFolder(const QString& folder, std::vector<FileToSave> files, QObject* context,
                              WriteDone done) = 0;
    // Writes each group's files into its sub-folder of `folder`, the groups side by side; the
    // first failure is reported, the other groups are written all the same.
    virtual void saveInSubFolders(const QString& folder, std::vector<FolderToSave> groups, QObject* context,
                                  WriteDone done) = 0;
    // Asks where to save: a proposed name and one file type (a label and one extension).
    // None when the user cancels.
    virtual void saveFileDialog(const QString& proposedName, const QString& filterLabel, const QString& ext,
                                QObject* context, PathDone done) = 0;
    // Asks for one existing file to open: a title and one file type. None when the user cancels.
    virtual void openFileDialog(const QString& title, const QString& filterLabel, const QString& ext,
                                QObject* context, PathDone done) = 0;
    // Asks for one folder. None when the user cancels.
    virtual void pickFolder(const QString& title, QObject* context, PathDone done) = 0;
};

// Every file dialog of the window opens in the folder the user last chose something in,
// through any of them; the folder is kept in the user's settings from one run to the next.
// Empty before the first choice, and when that folder is gone.
QString lastDialogFolder();
// Remembers the folder of a chosen file, or a chosen folder itself.
void rememberDialogFolder(const QString& path, bool isFolder = false);

} // namespace korvane
