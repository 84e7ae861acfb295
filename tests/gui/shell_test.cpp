// The shell: the main window's configuration and the command handler's calling contract.

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

#include <shell/application.h>
#include <shell/command_handler.h>
#include <shell/main_window.h>
#include <workbench/workbench.h>
#include "file_list/drop_zone.h"
#include "gui_support.h"

using namespace korvane;
using namespace korvane::shell;

namespace {

QByteArray json(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString argRefusal(const char* kind, const char* arg, const char* command) {
    return QStringLiteral("Argument « %1 » %2 pour la commande « %3 »")
        .arg(QLatin1String(arg), QLatin1String(kind), QLatin1String(command));
}

} // namespace

class ShellTest final : public QObject {
    Q_OBJECT
private slots:
    void mainWindow_configuration();
    void commands_refusals_data();
    void commands_refusals();
    void commands_runWithGoodArguments();
    void commands_writerFailureIsText();
    void call_writesOnAWorkerThreadAndRepliesOnTheCaller();
    void commands_writeWindows1252WhenAsked();
    void commands_textWithoutWindows1252BytesWritesNothing();
    void call_isAsynchronousAndNeedsItsContext();
    void translations_dialogsSpeakFrench();
};

void ShellTest::mainWindow_configuration() {
    korvane::test::FakeServices services;
    MainWindow window(services);
    QCOMPARE(window.objectName(), QStringLiteral("main"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvane"));
    QCOMPARE(window.size(), QSize(1000, 860));
    QCOMPARE(window.minimumSize(), QSize(420, 500));
    QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(window.centralWidget() == window.workbench());
    window.show();
    window.resize(300, 300);
    QCOMPARE(window.size(), QSize(420, 500));
    QVERIFY(!window.acceptDrops()); // drops go to the workbench's drop zone
}

void ShellTest::commands_refusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("args");
    QTest::addColumn<QString>("refusal");
    const QByteArray good = json({{"chemin", "/tmp/x"}, {"contenu", "ST"}});
    QTest::addRow("unknown name") << "supprimer" << good << "Commande inconnue : supprimer";
    QTest::addRow("name in other case")
        << "Enregistrer_fichier" << good << "Commande inconnue : Enregistrer_fichier";
    QTest::addRow("name with a space")
        << "enregistrer_fichier " << good << "Commande inconnue : enregistrer_fichier ";
    QTest::addRow("unknown name, unreadable arguments")
        << "autre" << QByteArray("{") << "Commande inconnue : autre";
    QTest::addRow("arguments not an object")
        << "enregistrer_fichier" << QByteArray("[1]")
        << "Arguments illisibles pour la commande « enregistrer_fichier » : objet "
           "JSON attendu";
    QTest::addRow("chemin missing") << "enregistrer_fichier" << json({{"contenu", "x"}})
                                    << argRefusal("manquant", "chemin", SAVE_FILE);
    QTest::addRow("chemin a number") << "enregistrer_fichier" << json({{"chemin", 3}, {"contenu", "x"}})
                                     << argRefusal("invalide", "chemin", SAVE_FILE) + " : texte attendu";
    QTest::addRow("chemin null") << "enregistrer_fichier"
                                 << json({{"chemin", QJsonValue()}, {"contenu", "x"}})
                                 << argRefusal("invalide", "chemin", SAVE_FILE) + " : texte attendu";
    QTest::addRow("both missing, chemin first")
        << "enregistrer_fichier" << json({}) << argRefusal("manquant", "chemin", SAVE_FILE);
    QTest::addRow("contenu missing") << "enregistrer_fichier" << json({{"chemin", "/tmp/x"}})
                                     << argRefusal("manquant", "contenu", SAVE_FILE);
    QTest::addRow("contenu a list") << "enregistrer_fichier"
                                    << json({{"chemin", "/tmp/x"}, {"contenu", QJsonArray{"a"}}})
                                    << argRefusal("invalide", "contenu", SAVE_FILE) + " : texte attendu";
    QTest::addRow("dossier missing") << "enregistrer_dans_dossier" << json({{"fichiers", QJsonArray{}}})
                                     << argRefusal("manquant", "dossier", SAVE_IN_FOLDER);
    QTest::addRow("fichiers missing") << "enregistrer_dans_dossier" << json({{"dossier", "/tmp"}})
                                      << argRefusal("manquant", "fichiers", SAVE_IN_FOLDER);
    const QString pairs =
        argRefusal("invalide", "fichiers", SAVE_IN_FOLDER) + " : liste de paires [nom, contenu] attendu";
    QTest::addRow("fichiers a text") << "enregistrer_dans_dossier"
                                     << json({{"dossier", "/tmp"}, {"fichiers", "a"}}) << pairs;
    QTest::addRow("pair of one") << "enregistrer_dans_dossier"
                                 << json({{"dossier", "/tmp"}, {"fichiers", QJsonArray{QJsonArray{"a"}}}})
                                 << pairs;
    QTest::addRow("pair of three") << "enregistrer_dans_dossier"
                                   << json({{"dossier", "/tmp"},
                                            {"fichiers", QJsonArray{QJsonArray{"a", "b", "c"}}}})
                                   << pairs;
    QTest::addRow("content a number")
        << "enregistrer_dans_dossier"
        << json({{"dossier", "/tmp"}, {"fichiers", QJsonArray{QJsonArray{"a", 1}}}}) << pairs;
    const QString oneEncoding =
        argRefusal("invalide", "encodage", SAVE_FILE) + " : « utf-8 » ou « windows-1252 » attendu";
    QTest::addRow("encodage unknown")
        << "enregistrer_fichier" << json({{"chemin", "/tmp/x"}, {"contenu", "x"}, {"encodage", "latin-1"}})
        << oneEncoding;
    QTest::addRow("encodage in capitals")
        << "enregistrer_fichier"
        << json({{"chemin", "/tmp/x"}, {"contenu", "x"}, {"encodage", "WINDOWS-1252"}}) << oneEncoding;
    QTest::addRow("encodage a list for one file")
        << "enregistrer_fichier"
        << json({{"chemin", "/tmp/x"}, {"contenu", "x"}, {"encodage", QJsonArray{"windows-1252"}}})
        << oneEncoding;
    const QString eachEncoding =
        argRefusal("invalide", "encodage", SAVE_IN_FOLDER) +
        " : « utf-8 », « windows-1252 » ou une liste d'encodages (un par fichier) attendu";
    QTest::addRow("encodage list too short")
        << "enregistrer_dans_dossier"
        << json({{"dossier", "/tmp"},
                 {"fichiers", QJsonArray{QJsonArray{"a", "x"}, QJsonArray{"b", "y"}}},
                 {"encodage", QJsonArray{"windows-1252"}}})
        << eachEncoding;
    QTest::addRow("encodage list with an unknown name")
        << "enregistrer_dans_dossier"
        << json({{"dossier", "/tmp"},
                 {"fichiers", QJsonArray{QJsonArray{"a", "x"}}},
                 {"encodage", QJsonArray{"cp1252"}}})
        << eachEncoding;
    QTest::addRow("encodage null") << "enregistrer_dans_dossier"
                                   << json({{"dossier", "/tmp"},
                                            {"fichiers", QJsonArray{}},
                                            {"encodage", QJsonValue()}})
                                   << eachEncoding;
    QTest::addRow("second pair bad")
        << "enregistrer_dans_dossier"
        << json({{"dossier", "/tmp"}, {"fichiers", QJsonArray{QJsonArray{"a", "x"}, QJsonArray{"b"}}}})
        << pairs;
}

void ShellTest::commands_refusals() {
    QFETCH(QString, name);
    QFETCH(QByteArray, args);
    QFETCH(QString, refusal);
    // A refused call writes nothing: its folder stays empty.
    QTemporaryDir dir;
    args.replace("/tmp", dir.path().toUtf8());
    const CommandOutcome outcome = callCommandNow(name, args);
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.error, refusal);
    QVERIFY(outcome.value.isNull() || outcome.value.isUndefined());
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // The handler itself reports names it does not know, without replying.
    bool replied = false;
    const bool handled =
        handleCommand(name, QJsonObject{}, [&replied](const CommandOutcome&) { replied = true; });
    QCOMPARE(handled, name == QLatin1String(SAVE_FILE) || name == QLatin1String(SAVE_IN_FOLDER));
    QCOMPARE(replied, handled);
}

void ShellTest::commands_runWithGoodArguments() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.nc1"));
    CommandOutcome one =
        callCommandNow(QLatin1String(SAVE_FILE), json({{"chemin", path}, {"contenu", "ST\r\nÉ"}}));
    QVERIFY2(one.ok, qPrintable(one.error));
    QVERIFY(one.value.isNull());
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("ST\r\n\xC3\x89"));

    const QJsonArray files{QJsonArray{"b.nc1", "B"}, QJsonArray{"c.nc1", "C"}};
    CommandOutcome many =
        callCommandNow(QLatin1String(SAVE_IN_FOLDER), json({{"dossier", dir.path()}, {"fichiers", files}}));
    QVERIFY2(many.ok, qPrintable(many.error));
    QVERIFY(many.value.isArray());
    const QJsonArray paths = many.value.toArray();
    QCOMPARE(paths.size(), 2);
    QVERIFY(paths[0].toString().endsWith(QStringLiteral("b.nc1")));
    QVERIFY(QFile::exists(paths[1].toString()));

    CommandOutcome none = callCommandNow(QLatin1String(SAVE_IN_FOLDER),
                                         json({{"dossier", dir.path()}, {"fichiers", QJsonArray{}}}));
    QVERIFY(none.ok);
    QCOMPARE(none.value.toArray().size(), 0);
}

void ShellTest::commands_writerFailureIsText() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("absent/a.nc1"));
    const CommandOutcome outcome =
        callCommandNow(QLatin1String(SAVE_FILE), json({{"chemin", path}, {"contenu", "x"}}));
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.error.startsWith(QStringLiteral("Écriture impossible (%1) : ").arg(path)),
             qPrintable(outcome.error));
}

void ShellTest::commands_writeWindows1252WhenAsked() {
    QTemporaryDir dir;
    const QString text = QStringLiteral("ST\r\n  Cornière €\r\n");
    const QByteArray legacy("ST\r\n  Corni\xE8re \x80\r\n");
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(absent)");
    };
    const QString one = dir.filePath(QStringLiteral("un.nc1"));
    for (const auto& [encoding, want] :
         {std::pair{"windows-1252", legacy}, std::pair{"utf-8", text.toUtf8()}}) {
        const CommandOutcome o = callCommandNow(
            QLatin1String(SAVE_FILE), json({{"chemin", one}, {"contenu", text}, {"encodage", encoding}}));
        QVERIFY2(o.ok, qPrintable(o.error));
        QCOMPARE(bytesOf(one), want);
    }

    // One encoding for every file, or one per file.
    const QJsonArray files{QJsonArray{"a.nc1", text}, QJsonArray{"b.nc1", text}};
    CommandOutcome all =
        callCommandNow(QLatin1String(SAVE_IN_FOLDER),
                       json({{"dossier", dir.path()}, {"fichiers", files}, {"encodage", "windows-1252"}}));
    QVERIFY2(all.ok, qPrintable(all.error));
    QCOMPARE(bytesOf(dir.filePath("a.nc1")), legacy);
    QCOMPARE(bytesOf(dir.filePath("b.nc1")), legacy);
    CommandOutcome each = callCommandNow(QLatin1String(SAVE_IN_FOLDER),
                                         json({{"dossier", dir.path()},
                                               {"fichiers", files},
                                               {"encodage", QJsonArray{"utf-8", "windows-1252"}}}));
    QVERIFY2(each.ok, qPrintable(each.error));
    QCOMPARE(bytesOf(dir.filePath("a.nc1")), text.toUtf8());
    QCOMPARE(bytesOf(dir.filePath("b.nc1")), legacy);
}

void ShellTest::commands_textWithoutWindows1252BytesWritesNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.nc1"));
    const CommandOutcome one =
        callCommandNow(QLatin1String(SAVE_FILE),
                       json({{"chemin", path}, {"contenu", "Уголок"}, {"encodage", "windows-1252"}}));
    QVERIFY(!one.ok);
    QCOMPARE(one.error,
             QStringLiteral("Impossible d'écrire %1 en windows-1252 : le caractère « У » n'y existe pas")
                 .arg(path));
    QVERIFY(!QFile::exists(path));

    // Every text is checked before the first file is written.
    const QJsonArray files{QJsonArray{"a.nc1", "Cornière"}, QJsonArray{"b.nc1", "Швеллер"}};
    const CommandOutcome many =
        callCommandNow(QLatin1String(SAVE_IN_FOLDER),
                       json({{"dossier", dir.path()}, {"fichiers", files}, {"encodage", "windows-1252"}}));
    QVERIFY(!many.ok);
    QCOMPARE(many.error,
             QStringLiteral("Impossible d'écrire b.nc1 en windows-1252 : le caractère « Ш » n'y existe pas"));
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void ShellTest::call_isAsynchronousAndNeedsItsContext() {
    int replies = 0;
    CommandOutcome last;
    QObject context;
    CommandRunner runner;
    runner.call(QStringLiteral("inconnue"), "{}", &context, [&](const CommandOutcome& o) {
        ++replies;
        last = o;
    });
    QCOMPARE(replies, 0); // the answer comes later, from the event loop
    QTRY_COMPARE(replies, 1);
    QCOMPARE(last.error, QStringLiteral("Commande inconnue : inconnue"));

    auto gone = std::make_unique<QObject>();
    runner.call(QStringLiteral("inconnue"), "{}", gone.get(), [&](const CommandOutcome&) { ++replies; });
    gone.reset();
    QTest::qWait(20);
    QCOMPARE(replies, 1);
}

void ShellTest::call_writesOnAWorkerThreadAndRepliesOnTheCaller() {
    // The writer notes the thread it runs on; the reply must come back on this one.
    std::atomic<QThread*> writerThread = nullptr;
    Writer writer = systemWriter();
    writer.saveFile = [&writerThread](std::string_view, std::string_view) {
        writerThread = QThread::currentThread();
    };
    QThread* replyThread = nullptr;
    CommandOutcome outcome;
    QObject context;
    {
        CommandRunner runner(writer);
        runner.call(QLatin1String(SAVE_FILE), json({{"chemin", "x.nc1"}, {"contenu", "x"}}), &context,
                    [&](const CommandOutcome& o) {
                        replyThread = QThread::currentThread();
                        outcome = o;
                    });
        QTRY_VERIFY(replyThread);
    }
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QVERIFY(writerThread.load());
    QVERIFY(writerThread.load() != QThread::currentThread());
    QCOMPARE(replyThread, QThread::currentThread());
}

void ShellTest::translations_dialogsSpeakFrench() {
    const auto texts = [](const QDialogButtonBox& box) {
        QStringList list;
        for (auto which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel, QDialogButtonBox::Save,
                           QDialogButtonBox::Close, QDialogButtonBox::Yes, QDialogButtonBox::No})
            list.append(box.button(which)->text());
        return list;
    };
    const auto buttons = QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save |
                         QDialogButtonBox::Close | QDialogButtonBox::Yes | QDialogButtonBox::No;
    QCOMPARE(texts(QDialogButtonBox(buttons)), (QStringList{"OK", "Cancel", "Save", "Close", "&Yes", "&No"}));

    QVERIFY2(loadQtTranslations(*qApp), "qtbase_fr.qm introuvable : paquet qt6-translations-l10n");
    QCOMPARE(texts(QDialogButtonBox(buttons)),
             (QStringList{"OK", "Annuler", "Enregistrer", "Fermer", "&Oui", "&Non"}));

    // The drop zone's open-file dialog: its buttons, labels and tool buttons.
    const auto dialog = makePieceFileDialog(nullptr);
    auto* box = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(box);
    QCOMPARE(box->button(QDialogButtonBox::Open)->text(), QStringLiteral("&Ouvrir"));
    QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(),
             QStringLiteral("Voir dans :"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(),
             QStringLiteral("&Nom de fichier :"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("fileTypeLabel"))->text(),
             QStringLiteral("Fichiers de type :"));
    QCOMPARE(dialog->findChild<QAbstractButton*>(QStringLiteral("toParentButton"))->toolTip(),
             QStringLiteral("Dossier parent"));
}

QTEST_MAIN(ShellTest)
#include "shell_test.moc"
