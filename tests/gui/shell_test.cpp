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

#include <support/test_support.h>
#include <shell/application.h>
#include <shell/command_handler.h>
#include <shell/command_line.h>
#include <shell/main_window.h>
#include <workbench/drop_zone.h>
#include <workbench/workbench.h>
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
    void startupPaths_data();
    void startupPaths();
    void startupFiles_openTheWindowWithTheirEntries();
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

void ShellTest::startupPaths_data() {
    // Paths relative to the current folder; "@" stands for it written out in full.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("lister");
    QTest::addColumn<QStringList>("want");
    QTest::addRow("files in the order given")
        << QStringList{"b.nc1", "A.NC1", "c.nc"} << false << QStringList{"b.nc1", "A.NC1", "c.nc"};
    QTest::addRow("full paths kept") << QStringList{"@/b.nc1"} << false << QStringList{"b.nc1"};
    QTest::addRow("dot segments and doubled separators")
        << QStringList{"./pieces/../b.nc1", "pieces//d.nc1", "@/pieces/./../c.nc"} << false
        << QStringList{"b.nc1", "pieces/d.nc1", "c.nc"};
    QTest::addRow("empty arguments skipped") << QStringList{"", "b.nc1", ""} << false << QStringList{"b.nc1"};
    QTest::addRow("toolkit options are file names")
        << QStringList{"-platform", "offscreen", "-style=fusion"} << false
        << QStringList{"-platform", "offscreen", "-style=fusion"};
    QTest::addRow("missing files passed on, the reader reports them")
        << QStringList{"absent.nc1", "nowhere/x.nc1"} << false << QStringList{"absent.nc1", "nowhere/x.nc1"};
    QTest::addRow("names outside ASCII")
        << QStringList{"Cornière « 2 ».nc1"} << false << QStringList{"Cornière « 2 ».nc1"};
    QTest::addRow("folder without a lister passed on")
        << QStringList{"b.nc1", "pieces", "pieces/"} << false << QStringList{"b.nc1", "pieces", "pieces"};
    QTest::addRow("folder listed in its place")
        << QStringList{"b.nc1", "pieces/", "c.nc"} << true
        << QStringList{"b.nc1", "pieces/listed-1.nc1", "pieces/listed-2.nc", "c.nc"};
    QTest::addRow("files never given to the lister")
        << QStringList{"b.nc1", "absent"} << true << QStringList{"b.nc1", "absent"};
}

void ShellTest::startupPaths() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, lister);
    QFETCH(QStringList, want);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    QVERIFY(QDir(root).mkdir(QStringLiteral("pieces")));
    for (const char* name : {"b.nc1", "A.NC1", "c.nc", "pieces/d.nc1"}) {
        QFile f(root + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root));
    std::vector<std::string> args;
    for (QString a : arguments)
        args.push_back(a.replace(QLatin1Char('@'), root).toStdString());
    QStringList listed;
    const FolderLister listFolder = [&listed](const QString& folder) {
        listed.append(folder);
        return QStringList{folder + QStringLiteral("/listed-1.nc1"), folder + QStringLiteral("/listed-2.nc")};
    };
    const QStringList got = shell::startupPaths(args, lister ? listFolder : FolderLister());
    QVERIFY(QDir::setCurrent(previous));
    QStringList full;
    for (const QString& w : want)
        full.append(root + QLatin1Char('/') + w);
    QCOMPARE(got, full);
    QCOMPARE(listed, lister && arguments.contains(QStringLiteral("pieces/")) ? QStringList{root + "/pieces"}
                                                                             : QStringList());
}

void ShellTest::startupFiles_openTheWindowWithTheirEntries() {
    // What korvane A.nc1 B.nc1 does after showing its window, with real shop files: both
    // entries in the order given; a folder and a text file named among the ignored files.
    korvane::test::FakeServices services;
    MainWindow window(services);
    const std::filesystem::path corpus = korvane::test::corpusDir() / "szaldivar__dstv_matcher";
    const std::string second = (corpus / "ncfiles__pc25.nc1").string();
    const std::string first = (corpus / "ncfiles__pt36.nc1").string();
    const std::string notes = (korvane::test::corpusDir() / "README.md").string();
    openStartupFiles(*window.workbench(), {first, corpus.string(), notes, second});
    QTRY_COMPARE(window.workbench()->files().size(), std::size_t{2});
    const auto& files = window.workbench()->files();
    QCOMPARE(QString::fromStdString(files[0].name), QStringLiteral("ncfiles__pt36.nc1"));
    QCOMPARE(QString::fromStdString(files[1].name), QStringLiteral("ncfiles__pc25.nc1"));
    QVERIFY(!files[0].content.empty() && !files[0].parseErr);
    QVERIFY(!files[1].content.empty() && !files[1].parseErr);
    QCOMPARE(window.workbench()->filePanel()->ignoredFilesLine()->text(),
             QStringLiteral("Fichier(s) ignoré(s), ni .nc1 ni .nc : szaldivar__dstv_matcher, README.md"));

    // No argument: the window opens empty, the line hidden.
    MainWindow empty(services);
    openStartupFiles(*empty.workbench(), {});
    QTest::qWait(20);
    QVERIFY(empty.workbench()->files().empty());
    QVERIFY(empty.workbench()->filePanel()->ignoredFilesLine()->text().isEmpty());
}

QTEST_MAIN(ShellTest)
#include "shell_test.moc"
