#include <shell/command_handler.h>

#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <core/error.h>
#include <core/text/decode.h>
#include <save/save.h>

namespace korvane::shell {
namespace {

CommandOutcome failure(const QString& text) {
    return {false, QJsonValue(), text};
}
CommandOutcome success(QJsonValue value) {
    return {true, std::move(value), QString()};
}

// The shell's own refusal of an argument: it names the argument and the command.
QString missing(const char* arg, const char* command) {
    return QStringLiteral("Argument « %1 » manquant pour la commande « %2 »")
        .arg(QLatin1String(arg), QLatin1String(command));
}

QString mistyped(const char* arg, const char* command, const char* expected) {
    return QStringLiteral("Argument « %1 » invalide pour la commande « %2 » : %3 attendu")
        .arg(QLatin1String(arg), QLatin1String(command), QString::fromUtf8(expected));
}

// Reads a text argument; sets `error` when it is missing or not a text.
std::optional<std::string> textArg(const QJsonObject& args, const char* arg, const char* command,
                                   QString& error) {
    const auto it = args.constFind(QLatin1String(arg));
    if (it == args.constEnd()) {
        error = missing(arg, command);
        return std::nullopt;
    }
    if (!it->isString()) {
        error = mistyped(arg, command, "texte");
        return std::nullopt;
    }
    return it->toString().toStdString();
}

// Reads the list of [file name, content] pairs.
std::optional<std::vector<std::pair<std::string, std::string>>>
pairsArg(const QJsonObject& args, const char* arg, const char* command, QString& error) {
    const auto it = args.constFind(QLatin1String(arg));
    if (it == args.constEnd()) {
        error = missing(arg, command);
        return std::nullopt;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    bool ok = it->isArray();
    if (ok) {
        const QJsonArray list = it->toArray();
        pairs.reserve(static_cast<std::size_t>(list.size()));
        for (const QJsonValue& item : list) {
            const QJsonArray pair = item.toArray();
            if (!item.isArray() || pair.size() != 2 || !pair[0].isString() || !pair[1].isString()) {
                ok = false;
                break;
            }
            pairs.emplace_back(pair[0].toString().toStdString(), pair[1].toString().toStdString());
        }
    }
    if (!ok) {
        error = mistyped(arg, command, "liste de paires [nom, contenu]");
        return std::nullopt;
    }
    return pairs;
}

// UTF-8 or one of the code pages piece files come in; the names exactly as the workbench
// writes them.
std::optional<TextEncoding> encodingNamed(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    const std::string name = value.toString().toStdString();
    const auto named = korvane::encodingNamed(name);
    if (!named || (*named != TextEncoding::Utf8 && !isCodePage(*named)) || encodingName(*named) != name)
        return std::nullopt;
    return named;
}

// Reads the optional `encodage`, one per file: absent means UTF-8 for every file, a text
// names the encoding of every file, and (with `perFile`) a list names each file's own, since
// bars saved together may come from files of different origins.
std::optional<std::vector<TextEncoding>> encodingsArg(const QJsonObject& args, const char* command,
                                                      std::size_t files, bool perFile, QString& error) {
    const char* arg = "encodage";
    const auto it = args.constFind(QLatin1String(arg));
    if (it == args.constEnd())
        return std::vector<TextEncoding>(files, TextEncoding::Utf8);
    if (const auto one = encodingNamed(*it))
        return std::vector<TextEncoding>(files, *one);
    if (perFile && it->isArray() && static_cast<std::size_t>(it->toArray().size()) == files) {
        std::vector<TextEncoding> each;
        for (const QJsonValue& v : it->toArray()) {
            const auto e = encodingNamed(v);
            if (!e)
                break;
            each.push_back(*e);
        }
        if (each.size() == files)
            return each;
    }
    error = mistyped(arg, command,
                     perFile ? "« utf-8 », « windows-1252 », « windows-1251 », « windows-1250 » ou une liste "
                               "d'encodages (un par fichier)"
                             : "« utf-8 », « windows-1252 », « windows-1251 » ou « windows-1250 »");
    return std::nullopt;
}

// The bytes written for a text: throws korvane::Error naming the file when a character has no
// byte in the encoding asked for.
std::string bytesOf(const std::string& name, const std::string& text, TextEncoding encoding) {
    std::string missing;
    auto bytes = encodeText(text, encoding, &missing);
    if (!bytes)
        throw Error("Impossible d'écrire " + name + " en " + std::string(encodingName(encoding)) +
                    " : le caractère « " + missing + " » n'y existe pas");
    return std::move(*bytes);
}

CommandOutcome saveFileCommand(const QJsonObject& args, const Writer& writer) {
    QString error;
    const auto path = textArg(args, "chemin", SAVE_FILE, error);
    if (!path)
        return failure(error);
    const auto content = textArg(args, "contenu", SAVE_FILE, error);
    if (!content)
        return failure(error);
    const auto encodings = encodingsArg(args, SAVE_FILE, 1, false, error);
    if (!encodings)
        return failure(error);
    writer.saveFile(*path, bytesOf(*path, *content, encodings->front()));
    return success(QJsonValue(QJsonValue::Null));
}

CommandOutcome saveInFolderCommand(const QJsonObject& args, const Writer& writer) {
    QString error;
    const auto folder = textArg(args, "dossier", SAVE_IN_FOLDER, error);
    if (!folder)
        return failure(error);
    auto files = pairsArg(args, "fichiers", SAVE_IN_FOLDER, error);
    if (!files)
        return failure(error);
    const auto encodings = encodingsArg(args, SAVE_IN_FOLDER, files->size(), true, error);
    if (!encodings)
        return failure(error);
    // Every text is turned into bytes before the first file is written: a text that cannot be
    // written as asked leaves the folder untouched.
    for (std::size_t i = 0; i < files->size(); ++i)
        (*files)[i].second = bytesOf((*files)[i].first, (*files)[i].second, (*encodings)[i]);
    QJsonArray written;
    for (const std::string& path : writer.saveInFolder(*folder, *files))
        written.append(QString::fromStdString(path));
    return success(written);
}

CommandOutcome run(const QString& name, const QByteArray& jsonArgs, const Writer& writer) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(jsonArgs, &parseError);
    QJsonObject args;
    const bool readable = parseError.error == QJsonParseError::NoError && doc.isObject();
    if (readable)
        args = doc.object();
    std::optional<CommandOutcome> outcome;
    const Reply keep = [&outcome](const CommandOutcome& o) { outcome = o; };
    if (!readable) {
        // Unreadable arguments: an unknown name is still refused as such.
        if (name != QLatin1String(SAVE_FILE) && name != QLatin1String(SAVE_IN_FOLDER))
            return failure(QStringLiteral("Commande inconnue : %1").arg(name));
        return failure(
            QStringLiteral("Arguments illisibles pour la commande « %1 » : objet JSON attendu").arg(name));
    }
    if (!handleCommand(name, args, keep, writer))
        return failure(QStringLiteral("Commande inconnue : %1").arg(name));
    return outcome.value_or(failure(QStringLiteral("La commande « %1 » n'a rien répondu").arg(name)));
}

} // namespace

Writer systemWriter() {
    return {save::saveFile, save::saveInFolder};
}

bool handleCommand(const QString& name, const QJsonObject& args, const Reply& reply, const Writer& writer) {
    CommandOutcome (*command)(const QJsonObject&, const Writer&) = nullptr;
    if (name == QLatin1String(SAVE_FILE))
        command = saveFileCommand;
    else if (name == QLatin1String(SAVE_IN_FOLDER))
        command = saveInFolderCommand;
    else
        return false;
    CommandOutcome outcome;
    try {
        outcome = command(args, writer);
    } catch (const std::exception& e) {
        // The writers' failures carry their complete message for the user.
        outcome = failure(QString::fromUtf8(e.what()));
    }
    reply(outcome);
    return true;
}

CommandOutcome callCommandNow(const QString& name, const QByteArray& jsonArgs, const Writer& writer) {
    return run(name, jsonArgs, writer);
}

CommandRunner::CommandRunner(Writer writer)
    : m_writer(std::move(writer)) {
    // Saves mostly wait on the disk: more of them may run at once than there are cores, and
    // one stuck on a lost network drive must not hold back a save to the local disk.
    m_pool.setMaxThreadCount(8);
}

CommandRunner::~CommandRunner() {
    m_pool.waitForDone();
}

void CommandRunner::call(const QString& name, const QByteArray& jsonArgs, QObject* context, Reply done) {
    // The watcher lives on the calling thread as a child of `context`: it delivers the outcome
    // there, and never once `context` is gone.
    auto* watcher = new QFutureWatcher<CommandOutcome>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(
        &m_pool, [name, jsonArgs, writer = m_writer] { return run(name, jsonArgs, writer); }));
}

} // namespace korvane::shell
