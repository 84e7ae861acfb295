#include "save_flow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStringDecoder>

#include <optional>
#include <utility>

#include "kit/message_box.h"

namespace korvane {
namespace {

// The native commands that write files, as the shell registers them.
const QString SAVE_FILE = QStringLiteral("enregistrer_fichier");
const QString SAVE_IN_FOLDER = QStringLiteral("enregistrer_dans_dossier");

// The arguments as JSON text. U+FEFF goes as the escape \ufeff: Qt's JSON reader drops the
// character when it opens a string in raw UTF-8, and the CSV report would lose its
// byte-order mark on the way to the disk. The bytes EF BB BF can only encode that character,
// and only inside a string.
QByteArray encode(const QJsonObject& args) {
    QByteArray json = QJsonDocument(args).toJson(QJsonDocument::Compact);
    json.replace("\xEF\xBB\xBF", "\\ufeff");
    return json;
}

SaveOutcome saved(QStringList paths) {
    return {SaveOutcome::Kind::Saved, std::move(paths), QString()};
}
SaveOutcome failed(QString error) {
    return {SaveOutcome::Kind::Failed, {}, std::move(error)};
}

bool chosen(const std::optional<QString>& path) {
    return path && !path->isEmpty();
}

} // namespace

QString textToSave(std::string_view utf8) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

void saveOne(Services& services, QObject* context, const QString& name, const QString& text,
             const QString& filterLabel, const QString& ext, SaveDone done, const QString& encoding) {
    Services* native = &services;
    services.saveFileDialog(
        name, filterLabel, ext, context,
        [native, context, text, encoding, done = std::move(done)](const std::optional<QString>& path) {
            if (!chosen(path)) {
                done(SaveOutcome{});
                return;
            }
            QJsonObject args{{QStringLiteral("chemin"), *path}, {QStringLiteral("contenu"), text}};
            if (!encoding.isEmpty())
                args.insert(QStringLiteral("encodage"), encoding);
            native->callCommand(SAVE_FILE, encode(args), context,
                                [path = *path, done](const CommandOutcome& o) {
                                    done(o.ok ? saved({path}) : failed(o.error));
                                });
        });
}

void saveMany(Services& services, QObject* context, const QList<NamedText>& files, SaveDone done,
              const QStringList& encodings) {
    // The pairs go into the command's arguments at once: the texts of the moment of the press.
    QJsonArray pairs;
    for (const NamedText& file : files)
        pairs.append(QJsonArray{file.first, file.second});
    const QJsonArray encodingList = QJsonArray::fromStringList(encodings);
    Services* native = &services;
    auto written = [done](const CommandOutcome& o) {
        if (!o.ok) {
            done(failed(o.error));
            return;
        }
        QStringList paths;
        for (const QJsonValue& p : o.value.toArray())
            paths.append(p.toString());
        done(saved(std::move(paths)));
    };
    services.pickFolder(
        FOLDER_PICKER_TITLE, context,
        [native, context, pairs, encodingList, done, written](const std::optional<QString>& folder) {
            if (!chosen(folder)) {
                done(SaveOutcome{});
                return;
            }
            QJsonObject args{{QStringLiteral("dossier"), *folder}, {QStringLiteral("fichiers"), pairs}};
            if (!encodingList.isEmpty())
                args.insert(QStringLiteral("encodage"), encodingList);
            native->callCommand(SAVE_IN_FOLDER, encode(args), context, written);
        });
}

SaveDone saveFeedback(MessageBox* saveMsg) {
    QPointer<MessageBox> box(saveMsg);
    return [box](const SaveOutcome& outcome) {
        if (!box)
            return;
        switch (outcome.kind) {
        case SaveOutcome::Kind::Cancelled:
            // A cancelled dialog leaves the latest outcome on view.
            return;
        case SaveOutcome::Kind::Saved:
            showMessages(box, {}, {},
                         QStringLiteral("✓ Enregistré : %1")
                             .arg(outcome.paths.join(QStringLiteral(", ")))
                             .toStdString());
            return;
        case SaveOutcome::Kind::Failed:
            showMessages(box, {outcome.error.toStdString()}, {});
            return;
        }
    };
}

} // namespace korvane
