#pragma once
// The native services the window relies on: the two file-writing commands, the save-file
// dialog and the folder picker. All are asynchronous: the outcome arrives later on the
// window's thread, and only while `context` still exists.

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace korvane {

// A command's result as a JSON value (null for a command that returns nothing), or its
// failure as plain text.
struct CommandOutcome {
    bool ok = false;
    QJsonValue value;
    QString error;
};

class Services {
public:
    virtual ~Services() = default;

    using CommandDone = std::function<void(const CommandOutcome&)>;
    using PathDone = std::function<void(const std::optional<QString>&)>;

    // Calls a native command with its named arguments, a JSON-encoded object.
    virtual void callCommand(const QString& name, const QByteArray& jsonArgs, QObject* context,
                             CommandDone done) = 0;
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

} // namespace korvane
