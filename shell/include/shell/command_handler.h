#pragma once
// The native commands offered to the window, and the asynchronous call that reaches them.
// Arguments travel as a JSON-encoded object of named members; a result comes back as a JSON
// value, a failure as plain text.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <workbench/services.h>

class QObject;

namespace korvane::shell {

inline constexpr const char* SAVE_FILE = "enregistrer_fichier";
inline constexpr const char* SAVE_IN_FOLDER = "enregistrer_dans_dossier";

using Reply = std::function<void(const CommandOutcome&)>;
using NamedTexts = std::vector<std::pair<std::string, std::string>>;

// What the two commands write with: the saving stage, or in the tests a stand-in for a slow
// or failing disk. Both functions may be called from any thread.
struct Writer {
    std::function<void(std::string_view path, std::string_view content)> saveFile;
    std::function<std::vector<std::string>(std::string_view folder, const NamedTexts& files)> saveInFolder;
};
Writer systemWriter();

// Runs the command `name` (matched exactly, case included) with its arguments and replies
// once. Returns false, replying nothing, when no such command is registered.
bool handleCommand(const QString& name, const QJsonObject& args, const Reply& reply,
                   const Writer& writer = systemWriter());

// Runs the commands as the window calls them: each on a worker thread, so that a save with
// its flush to a slow or network drive never freezes the window. The outcome comes back on
// the calling thread, in the order the commands complete, and only while `context` exists.
// Unknown names and unreadable arguments are refused the same way.
class CommandRunner final {
public:
    explicit CommandRunner(Writer writer = systemWriter());
    // Waits for the commands under way: closing the window never cuts a save short.
    ~CommandRunner();
    Q_DISABLE_COPY_MOVE(CommandRunner)

    void call(const QString& name, const QByteArray& jsonArgs, QObject* context, Reply done);

private:
    Writer m_writer;
    QThreadPool m_pool;
};

// The same call, run at once on this thread; for the tests of the refusals.
CommandOutcome callCommandNow(const QString& name, const QByteArray& jsonArgs,
                              const Writer& writer = systemWriter());

} // namespace korvane::shell
