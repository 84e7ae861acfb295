#pragma once
// The native commands offered to the window, and the asynchronous call that reaches them.
// Arguments travel as a JSON-encoded object of named members; a result comes back as a JSON
// value, a failure as plain text.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>

#include <workbench/services.h>

class QObject;

namespace korvane::shell {

inline constexpr const char* SAVE_FILE = "enregistrer_fichier";
inline constexpr const char* SAVE_IN_FOLDER = "enregistrer_dans_dossier";

using Reply = std::function<void(const CommandOutcome&)>;

// Runs the command `name` (matched exactly, case included) with its arguments and replies
// once. Returns false, replying nothing, when no such command is registered.
bool handleCommand(const QString& name, const QJsonObject& args, const Reply& reply);

// The call as the window makes it: the outcome arrives later, on the calling thread, and only
// while `context` exists. Unknown names and unreadable arguments are refused.
void callCommand(const QString& name, const QByteArray& jsonArgs, QObject* context, Reply done);

// The same call, run at once; for the tests of the refusals.
CommandOutcome callCommandNow(const QString& name, const QByteArray& jsonArgs);

} // namespace korvane::shell
