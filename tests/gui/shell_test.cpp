// The shell: the main window's configuration and the saves it runs for the window.

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

#include <support/test_support.h>
#include <shell/application.h>
#include <shell/command_line.h>
#include <shell/main_window.h>
#include <shell/save_runner.h>
#include <shell/shell_services.h>
#include <workbench/workbench.h>
#include "file_list/drop_zone.h"
#include "gui_support.h"

using namespace korvane;
using namespace korvane::shell;

namespace {

// Exercises the application's shell layer with Qt Test: the main window's size rules, the
// synchronous writers writeFile and writeInFolder with their per-file code pages and
// all-or-nothing encoding check, and SaveRunner, which runs those writes off the calling thread
// and hands each outcome back through a context object. It also checks the French Qt translations,
// how startupPaths turns command-line arguments into absolute paths with an optional folder
// lister, how openStartupFiles fills a workbench, and how the file dialogs remember their last
// folder in QSettings. bytesOf reads a file back whole and returns the marker "(absent)" when it
// cannot be opened, so a missing file never equals the expected content.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(absent)");
}

} // namespace

// Each private slot is one test case; startupPaths runs once for each row that startupPaths_data
// adds.
class ShellTest final : public QObject {
    Q_OBJECT
private slots:
    void mainWindow_configuration();
    void saves_writeAFileAndAFolder();
    void saves_writerFailureIsText();
    void saves_writeTheBytesOfEachFilesCodePage();
    void saves_textWithoutWindows1252BytesWritesNothing();
    void runner_isAsynchronousAndNeedsItsContext();
    void runner_writesOnAWorkerThreadAndRepliesOnTheCaller();
    void translations_dialogsSpeakFrench();
    void startupPaths_data();
    void startupPaths();
    void startupPaths_folderOfTheSavingCode();
    void startupFiles_openTheWindowWithTheirEntries();
    void dialogs_openInTheFolderLastUsed();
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
    // The window is shown before resizing so the request goes through the real widget; 300x300 is
    // below the minimum on both sides and is clamped to 420x500.
    window.resize(300, 300);
    QCOMPARE(window.size(), QSize(420, 500));
    QVERIFY(!window.acceptDrops()); // drops go to the workbench's drop zone
}

void ShellTest::saves_writeAFileAndAFolder() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.nc1"));
    // With no code page given, the bytes on disk are expected to equal the bytes of the string
    // passed in, CR LF included.
    const WriteOutcome one = writeFile({path, "ST\r\nÉ"});
    QVERIFY2(!one.error, qPrintable(one.error.value_or(QString())));
    QCOMPARE(one.paths, QStringList{path});
    QCOMPARE(bytesOf(path), QByteArray("ST\r\n\xC3\x89"));

    // Each name is joined to the folder, and the returned paths follow the order of the entries,
    // so paths[0] is b.nc1 and paths[1] is c.nc1.
    const WriteOutcome many =
        writeInFolder(dir.path(), {{QStringLiteral("b.nc1"), "B"}, {QStringLiteral("c.nc1"), "C"}});
    QVERIFY2(!many.error, qPrintable(many.error.value_or(QString())));
    QCOMPARE(many.paths.size(), 2);
    QVERIFY(many.paths[0].endsWith(QStringLiteral("b.nc1")));
    QCOMPARE(bytesOf(many.paths[1]), QByteArray("C"));

    // An empty list is a success with no paths, not an error.
    const WriteOutcome none = writeInFolder(dir.path(), {});
    QVERIFY(!none.error);
    QVERIFY(none.paths.isEmpty());
}

void ShellTest::saves_writerFailureIsText() {
    QTemporaryDir dir;
    // The parent folder "absent" is never created, so opening the file fails; only the French
    // prefix with the path is fixed, and the system's reason that follows is left unchecked.
    const QString path = dir.filePath(QStringLiteral("absent/a.nc1"));
    const WriteOutcome outcome = writeFile({path, "x"});
    QVERIFY(outcome.error);
    QVERIFY2(outcome.error->startsWith(QStringLiteral("Écriture impossible (%1) : ").arg(path)),
             qPrintable(*outcome.error));
    // A failed write reports no paths at all.
    QVERIFY(outcome.paths.isEmpty());
}

void ShellTest::saves_writeTheBytesOfEachFilesCodePage() {
    QTemporaryDir dir;
    // One text, two encodings: the accented letter and the euro sign give different bytes in
    // Windows-1252 and in UTF-8, while the ASCII part and CR LF stay the same.
    const std::string text = "ST\r\n  Cornière €\r\n";
    const QByteArray legacy("ST\r\n  Corni\xE8re \x80\r\n");
    const QByteArray utf8 = QByteArray::fromStdString(text);
    const QString one = dir.filePath(QStringLiteral("un.nc1"));
    // The same file is rewritten on each pass, so every comparison sees only the bytes of that
    // pass's code page.
    for (const auto& [codePage, want] :
         {std::pair{TextEncoding::Windows1252, legacy}, std::pair{TextEncoding::Utf8, utf8}}) {
        const WriteOutcome o = writeFile({one, text, codePage});
        QVERIFY2(!o.error, qPrintable(o.error.value_or(QString())));
        QCOMPARE(bytesOf(one), want);
    }

    // Bars saved together keep each its own code page.
    const WriteOutcome each =
        writeInFolder(dir.path(), {{QStringLiteral("a.nc1"), text, TextEncoding::Utf8},
                                   {QStringLiteral("b.nc1"), text, TextEncoding::Windows1252}});
    QVERIFY2(!each.error, qPrintable(each.error.value_or(QString())));
    QCOMPARE(bytesOf(dir.filePath("a.nc1")), utf8);
    QCOMPARE(bytesOf(dir.filePath("b.nc1")), legacy);

    // Cyrillic and Central European files are saved in their own code pages too.
    const WriteOutcome pages =
        writeInFolder(dir.path(), {{QStringLiteral("c.nc1"), "Уголок", TextEncoding::Windows1251},
                                   {QStringLiteral("d.nc1"), "Úhelník", TextEncoding::Windows1250}});
    QVERIFY2(!pages.error, qPrintable(pages.error.value_or(QString())));
    QCOMPARE(bytesOf(dir.filePath("c.nc1")), QByteArray("\xD3\xE3\xEE\xEB\xEE\xEA"));
    QCOMPARE(bytesOf(dir.filePath("d.nc1")), QByteArray("\xDAheln\xEDk"));
}

void ShellTest::saves_textWithoutWindows1252BytesWritesNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.nc1"));
    // "Уголок" has no Windows-1252 form; the error names the full path and the first character
    // that cannot be encoded, and no file is created.
    const WriteOutcome one = writeFile({path, "Уголок", TextEncoding::Windows1252});
    QVERIFY(one.error);
    QCOMPARE(*one.error,
             QStringLiteral("Impossible d'écrire %1 en windows-1252 : le caractère « У » n'y existe pas")
                 .arg(path));
    QVERIFY(!QFile::exists(path));

    // Every text is checked before the first file is written.
    const WriteOutcome many =
        writeInFolder(dir.path(), {{QStringLiteral("a.nc1"), "Cornière", TextEncoding::Windows1252},
                                   {QStringLiteral("b.nc1"), "Швеллер", TextEncoding::Windows1252}});
    QVERIFY(many.error);
    QCOMPARE(*many.error,
             QStringLiteral("Impossible d'écrire b.nc1 en windows-1252 : le caractère « Ш » n'y existe pas"));
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void ShellTest::runner_isAsynchronousAndNeedsItsContext() {
    QTemporaryDir dir;
    const QString absent = dir.filePath(QStringLiteral("absent/a.nc1"));
    int replies = 0;
    WriteOutcome last;
    QObject context;
    SaveRunner runner;
    // The reply is delivered through the context object, and the request goes to a folder that
    // does not exist so the outcome carries an error.
    runner.saveFile({absent, "x"}, &context, [&](const WriteOutcome& o) {
        ++replies;
        last = o;
    });
    QCOMPARE(replies, 0); // the answer comes later, from the event loop
    // QTRY_COMPARE spins the event loop until the queued reply arrives, at most once.
    QTRY_COMPARE(replies, 1);
    QVERIFY(last.error && last.error->startsWith(QStringLiteral("Écriture impossible (")));

    // This context is destroyed right after the request, before its reply can be delivered.
    auto gone = std::make_unique<QObject>();
    bool done = false;
    runner.saveInFolder(dir.path(), {{QStringLiteral("b.nc1"), "B"}}, gone.get(),
                        [&](const WriteOutcome&) { ++replies; });
    gone.reset();
    // The save itself still runs to its end; only its reply is dropped.
    runner.saveFile({dir.filePath(QStringLiteral("c.nc1")), "C"}, &context,
                    [&](const WriteOutcome&) { done = true; });
    QTRY_VERIFY(done);
    QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("b.nc1"))));
    QCoreApplication::processEvents();
    QCOMPARE(replies, 1);
}

void ShellTest::runner_writesOnAWorkerThreadAndRepliesOnTheCaller() {
    // The writer notes the thread it runs on; the reply must come back on this one.
    std::atomic<QThread*> writerThread = nullptr;
    // systemWriter gives the real writer; replacing its saveFile with a recorder means nothing
    // touches the disk, so the relative x.nc1 path is never created.
    Writer writer = systemWriter();
    writer.saveFile = [&writerThread](std::string_view, std::string_view) {
        writerThread = QThread::currentThread();
    };
    QThread* replyThread = nullptr;
    WriteOutcome outcome;
    QObject context;
    {
        // The runner lives only in this block, so it is destroyed after its reply has arrived and
        // before the checks run.
        SaveRunner runner(writer);
        runner.saveFile({QStringLiteral("x.nc1"), "x"}, &context, [&](const WriteOutcome& o) {
            replyThread = QThread::currentThread();
            outcome = o;
        });
        QTRY_VERIFY(replyThread);
    }
    QVERIFY2(!outcome.error, qPrintable(outcome.error.value_or(QString())));
    QVERIFY(writerThread.load());
    // The write ran on another thread, while the reply ran back on the thread that made the
    // request.
    QVERIFY(writerThread.load() != QThread::currentThread());
    QCOMPARE(replyThread, QThread::currentThread());
}

void ShellTest::translations_dialogsSpeakFrench() {
    // Reads the six standard buttons' texts in a fixed order so the two language states compare as
    // lists.
    const auto texts = [](const QDialogButtonBox& box) {
        QStringList list;
        for (auto which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel, QDialogButtonBox::Save,
                           QDialogButtonBox::Close, QDialogButtonBox::Yes, QDialogButtonBox::No})
            list.append(box.button(which)->text());
        return list;
    };
    const auto buttons = QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save |
                         QDialogButtonBox::Close | QDialogButtonBox::Yes | QDialogButtonBox::No;
    // Before translations are loaded Qt's English defaults apply; "&" marks the mnemonic letter.
    QCOMPARE(texts(QDialogButtonBox(buttons)), (QStringList{"OK", "Cancel", "Save", "Close", "&Yes", "&No"}));

    // Installs Qt's own French catalogue on the application; it stays installed for the tests that
    // follow in this run, and the failure message names the package that provides it.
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
    // "@" is replaced by the canonical test folder, so a full path resolves to the same file as a
    // relative one.
    QTest::addRow("full paths kept") << QStringList{"@/b.nc1"} << false << QStringList{"b.nc1"};
    QTest::addRow("dot segments and doubled separators")
        << QStringList{"./pieces/../b.nc1", "pieces//d.nc1", "@/pieces/./../c.nc"} << false
        << QStringList{"b.nc1", "pieces/d.nc1", "c.nc"};
    QTest::addRow("empty arguments skipped") << QStringList{"", "b.nc1", ""} << false << QStringList{"b.nc1"};
    // Arguments starting with "-" get no special treatment and come back as paths under the
    // current folder.
    QTest::addRow("toolkit options are file names")
        << QStringList{"-platform", "offscreen", "-style=fusion"} << false
        << QStringList{"-platform", "offscreen", "-style=fusion"};
    QTest::addRow("missing files passed on, the reader reports them")
        << QStringList{"absent.nc1", "nowhere/x.nc1"} << false << QStringList{"absent.nc1", "nowhere/x.nc1"};
    QTest::addRow("names outside ASCII")
        << QStringList{"Cornière « 2 ».nc1"} << false << QStringList{"Cornière « 2 ».nc1"};
    // Without a lister a folder is passed on as a path, its trailing slash dropped, so "pieces"
    // and "pieces/" both give root/pieces.
    QTest::addRow("folder without a lister passed on")
        << QStringList{"b.nc1", "pieces", "pieces/"} << false << QStringList{"b.nc1", "pieces", "pieces"};
    // The lister's results take the folder's place, between the arguments before and after it.
    QTest::addRow("folder listed in its place")
        << QStringList{"b.nc1", "pieces/", "c.nc"} << true
        << QStringList{"b.nc1", "pieces/listed-1.nc1", "pieces/listed-2.nc", "c.nc"};
    // "absent" is not an existing folder, so the lister never receives it.
    QTest::addRow("files never given to the lister")
        << QStringList{"b.nc1", "absent"} << true << QStringList{"b.nc1", "absent"};
}

void ShellTest::startupPaths() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, lister);
    QFETCH(QStringList, want);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The canonical path keeps the expected paths built from root in the same form as the paths
    // startupPaths resolves from the current folder.
    const QString root = QDir(dir.path()).canonicalPath();
    QVERIFY(QDir(root).mkdir(QStringLiteral("pieces")));
    for (const char* name : {"b.nc1", "A.NC1", "c.nc", "pieces/d.nc1"}) {
        QFile f(root + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString previous = QDir::currentPath();
    // Relative arguments resolve against the current folder; the previous one is restored before
    // any comparison, since a failing check returns from the test at once.
    QVERIFY(QDir::setCurrent(root));
    std::vector<std::string> args;
    for (QString a : arguments)
        args.push_back(a.replace(QLatin1Char('@'), root).toStdString());
    QStringList listed;
    // Records every folder it gets and returns two made-up names that need not exist.
    const FolderLister listFolder = [&listed](const QString& folder) {
        listed.append(folder);
        return QStringList{folder + QStringLiteral("/listed-1.nc1"), folder + QStringLiteral("/listed-2.nc")};
    };
    // An empty FolderLister means no folder is listed.
    const QStringList got = shell::startupPaths(args, lister ? listFolder : FolderLister());
    QVERIFY(QDir::setCurrent(previous));
    QStringList full;
    for (const QString& w : want)
        full.append(root + QLatin1Char('/') + w);
    QCOMPARE(got, full);
    // The lister is called only for the "pieces/" row, once, with the folder in full and without
    // its trailing slash.
    QCOMPARE(listed, lister && arguments.contains(QStringLiteral("pieces/")) ? QStringList{root + "/pieces"}
                                                                             : QStringList());
}

void ShellTest::startupPaths_folderOfTheSavingCode() {
    // The lister korvane starts with: a folder's piece files, sub-folders included, in natural
    // order; a folder without any stays itself (the window names it among the ignored files).
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    QVERIFY(QDir(root).mkpath(QStringLiteral("projet/sous-dossier")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("vide")));
    for (const char* name :
         {"projet/P10.nc1", "projet/P2.nc1", "projet/notes.txt", "projet/sous-dossier/A.nc"}) {
        QFile f(root + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Natural order puts P2 before P10, though plain text order would not; notes.txt is left out,
    // the sub-folder's file follows, and "vide/" comes back as root/vide.
    const QStringList got = shell::startupPaths(
        {(root + QStringLiteral("/projet")).toStdString(), (root + QStringLiteral("/vide/")).toStdString()},
        listFolderPieceFiles);
    QCOMPARE(got, (QStringList{root + "/projet/P2.nc1", root + "/projet/P10.nc1",
                               root + "/projet/sous-dossier/A.nc", root + "/vide"}));
}

void ShellTest::startupFiles_openTheWindowWithTheirEntries() {
    // What korvane A.nc1 DOSSIER notes.md B.nc1 does after showing its window, with real shop
    // files: the entries in the order given, the folder's piece files in its place, the text
    // file named among the ignored files.
    korvane::test::FakeServices services;
    MainWindow window(services);
    const std::filesystem::path corpus = korvane::test::corpusDir() / "szaldivar__dstv_matcher";
    const std::string second = (corpus / "ncfiles__pc25.nc1").string();
    const std::string first = (corpus / "ncfiles__pt36.nc1").string();
    const std::string notes = (korvane::test::corpusDir() / "README.md").string();
    // Loading is asynchronous, hence QTRY_COMPARE below; five entries are the first file, the
    // folder's three piece files and the second file.
    openStartupFiles(*window.workbench(), {first, corpus.string(), notes, second});
    QTRY_COMPARE(window.workbench()->files().size(), std::size_t{5});
    QStringList names;
    for (const auto& f : window.workbench()->files()) {
        names.append(QString::fromStdString(f.name));
        // Every entry, including those listed from the folder, must have content and no parse
        // error.
        QVERIFY(!f.content.empty() && !f.parseErr);
    }
    QCOMPARE(names, (QStringList{"ncfiles__pt36.nc1", "ncfiles__at21.nc1", "ncfiles__pc25.nc1",
                                 "ncfiles__pt36.nc1", "ncfiles__pc25.nc1"}));
    // README.md comes from the arguments and LICENSE from the folder's listing; both are reported
    // on the one line.
    QTRY_COMPARE(window.workbench()->filePanel()->ignoredFilesLine()->text(),
                 QStringLiteral("Fichier(s) ignoré(s), ni .nc1 ni .nc : LICENSE, README.md"));

    // No argument: the window opens empty, the line hidden.
    MainWindow empty(services);
    openStartupFiles(*empty.workbench(), {});
    // Waits briefly so that any asynchronous loading would have had time to add entries before
    // checking that none did.
    QTest::qWait(20);
    QVERIFY(empty.workbench()->files().empty());
    QVERIFY(empty.workbench()->filePanel()->ignoredFilesLine()->text().isEmpty());
}

void ShellTest::dialogs_openInTheFolderLastUsed() {
    // The settings of a test run, not the user's.
    QStandardPaths::setTestModeEnabled(true);
#ifdef Q_OS_WIN
    // The registry key the application names (see configureApplication): Qt keeps no settings
    // on Windows without one.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
#endif
    // Clears the group so a value left by an earlier run cannot decide the first check.
    QSettings().remove(QStringLiteral("dialogs"));
    QCOMPARE(lastDialogFolder(), QString());
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pièces")));
    const QString pieces = QDir(dir.path()).filePath(QStringLiteral("pièces"));

    // A file chosen (in any dialog) or a folder picked becomes the place the next one opens in,
    // also after a restart (a new settings object reads it back).
    rememberDialogFolder(QDir(pieces).filePath(QStringLiteral("A.nc1")));
    QCOMPARE(lastDialogFolder(), pieces);
    QCOMPARE(makePieceFileDialog(nullptr)->directory().absolutePath(), pieces);
    rememberDialogFolder(dir.path(), true);
    // The value is kept under dialogs/lastFolder in cleanPath form.
    QCOMPARE(QSettings().value(QStringLiteral("dialogs/lastFolder")).toString(), QDir::cleanPath(dir.path()));

    QWidget parent;
    shell::ShellServices services;
    services.setDialogParent(&parent);
    std::optional<QString> chosen;
    // The dialog opens without blocking as a child of the parent, so it can be found and driven
    // from the test; it starts in the folder remembered just above.
    services.openFileDialog(QStringLiteral("Importer"), QStringLiteral("CSV"), QStringLiteral("csv"), &parent,
                            [&chosen](const std::optional<QString>& path) { chosen = path; });
    auto* dialog = parent.findChild<QFileDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
    // Choosing a file there remembers its folder.
    const QString file = QDir(pieces).filePath(QStringLiteral("liste.csv"));
    // Emitting fileSelected stands in for the user's choice: the callback gets the path and the
    // file's folder is remembered.
    emit dialog->fileSelected(file);
    QCOMPARE(chosen, std::optional<QString>(file));
    QCOMPARE(lastDialogFolder(), pieces);
    dialog->reject();

    // A folder that is gone is forgotten: the dialogs open where the system puts them.
    const QString gone = QDir(dir.path()).filePath(QStringLiteral("parti"));
    // Remembering a folder that does not exist leaves lastDialogFolder empty.
    rememberDialogFolder(gone, true);
    QCOMPARE(lastDialogFolder(), QString());
    // Removes the group again so later runs start without a remembered folder.
    QSettings().remove(QStringLiteral("dialogs"));
}

// QTEST_MAIN builds the application object that the widgets, translations and settings above
// depend on.
QTEST_MAIN(ShellTest)
#include "shell_test.moc"
