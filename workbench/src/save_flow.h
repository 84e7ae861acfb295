#pragma once
// The window's side of saving: ask where through the system's dialogs, hand the files to the
// save stage, and show the outcome in the save message box. Every step is asynchronous; the
// texts are copied when the save starts, so a result changed or discarded meanwhile does not
// change what is written.

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

#include <workbench/services.h>

class QObject;

namespace korvane {

class InlineMessage;

struct SaveOutcome {
    enum class Kind { Cancelled, Saved, Failed };
    Kind kind = Kind::Cancelled;
    QStringList paths; // the chosen path, or the paths written into the folder, in order
    QString error;     // the failure's message
};

using SaveDone = std::function<void(const SaveOutcome&)>;

inline const QString FOLDER_PICKER_TITLE = QStringLiteral("Choisir le dossier des fichiers .nc1");

// The save dialog with the proposed name and one file type, then the write of `text` (UTF-8)
// as the bytes of `codePage` at the chosen path. `done` runs once, on the window's thread,
// while `context` exists.
void saveOne(Services& services, QObject* context, const QString& name, std::string text,
             const QString& filterLabel, const QString& ext, SaveDone done,
             TextEncoding codePage = TextEncoding::Utf8);

// The folder picker, then the write of every file into it, in order.
void saveMany(Services& services, QObject* context, std::vector<FileToSave> files, SaveDone done);

// The folder picker, then the write of every group's files into its sub-folder.
void saveGroups(Services& services, QObject* context, std::vector<FolderToSave> groups, SaveDone done);

// Shows an outcome in `saveMsg`: the saved paths in the ok look, a failure in the error look,
// nothing at all for a cancelled dialog. Outcomes show in the order they arrive.
SaveDone saveFeedback(InlineMessage* saveMsg);

} // namespace korvane
