#pragma once
// The window's side of saving: ask where through the system's dialogs, hand the texts to the
// native commands, and show the outcome in the save message box. Every step is asynchronous;
// the texts are copied when the save starts, so a result changed or discarded meanwhile
// does not change what is written.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>

#include <workbench/services.h>

class QObject;

namespace korvane {

class MessageBox;

struct SaveOutcome {
    enum class Kind { Cancelled, Saved, Failed };
    Kind kind = Kind::Cancelled;
    QStringList paths; // the chosen path, or the paths written into the folder, in order
    QString error;     // the failure's message
};

using SaveDone = std::function<void(const SaveOutcome&)>;
using NamedText = QPair<QString, QString>; // [file name, text]

// A text built by the workbench, as the save takes it. A leading U+FEFF is kept: the CSV
// report begins with one on purpose, and QString::fromStdString would drop it.
QString textToSave(std::string_view utf8);

inline const QString FOLDER_PICKER_TITLE = QStringLiteral("Choisir le dossier des fichiers .nc1");

// The save dialog with the proposed name and one file type, then the single-file command.
// `done` runs once, on the window's thread, while `context` exists. `encoding` names the
// bytes the command writes ("windows-1252"); empty leaves the command's own UTF-8.
void saveOne(Services& services, QObject* context, const QString& name, const QString& text,
             const QString& filterLabel, const QString& ext, SaveDone done, const QString& encoding = {});

// The folder picker, then the folder command with every [name, text] pair in order.
// `encodings` holds one name per file, or nothing when every file is UTF-8.
void saveMany(Services& services, QObject* context, const QList<NamedText>& files, SaveDone done,
              const QStringList& encodings = {});

// Shows an outcome in `saveMsg`: the saved paths in the ok look, a failure in the error look,
// nothing at all for a cancelled dialog. Outcomes show in the order they arrive.
SaveDone saveFeedback(MessageBox* saveMsg);

} // namespace korvane
