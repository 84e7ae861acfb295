// Saving from the window: the dialogs are stand-ins answered by the test, the saves are the
// shell's own, writing into a real temporary folder.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include <report/csv_report.h>
#include <report/print_report.h>
#include <report/purchase.h>
#include <save/save.h>
#include <shell/save_runner.h>
#include <workbench/workbench.h>
#include "gui_support.h"
#include "kit/inline_message.h"
#include "kit/number_field.h"
#include "kit/row_button.h"
#include "params/params_panel.h"
#include "params/stock_list.h"
#include "result/result_bars.h"
#include "result/result_panel.h"
#include "save_flow.h"
#include "support/test_support.h"

using namespace korvane;
using korvane::test::pieceText;
using korvane::test::TextReader;

namespace {

// Dialogs stay open until the test answers them; the saves run in the shell.
class DialogServices final : public Services {
public:
    // One recorded dialog request. Nothing is shown on screen: the request waits in the dialogs
    // list until answer() takes it out and passes it a path or a cancel.
    struct Dialog {
        QString kind; // "save", "open" or "folder"
        QString name; // proposed name, or the folder picker's title
        QString label;
        QString ext;
        // The caller's callback, already wrapped by guarded(), so answering after the requesting
        // object has been destroyed calls nothing.
        PathDone done;
    };

    // Records the kind of save before handing it to the shell runner. Tests can then check which
    // of the three save paths the window chose, for example exactly {"saveFile"} for a single bar.
    // The file and callback are moved on, so this name is the only trace kept here.
    void saveFile(FileToSave file, QObject* context, WriteDone done) override {
        writes.append(QStringLiteral("saveFile"));
        runner.saveFile(std::move(file), context, std::move(done));
    }
    // Same pattern for several files into one folder. Several bars in one-profile mode arrive here
    // as a single call, not as one saveFile call per bar.
    void saveInFolder(const QString& folder, std::vector<FileToSave> files, QObject* context,
                      WriteDone done) override {
        writes.append(QStringLiteral("saveInFolder"));
        runner.saveInFolder(folder, std::move(files), context, std::move(done));
    }
    // Project mode's per-group save goes through the runner too. Its folder creation uses the
    // Writer's empty third member, meaning the saving stage's own routine.
    void saveInSubFolders(const QString& folder, std::vector<FolderToSave> groups, QObject* context,
                          WriteDone done) override {
        writes.append(QStringLiteral("saveInSubFolders"));
        runner.saveInSubFolders(folder, std::move(groups), context, std::move(done));
    }
    // Returns at once without calling done. The window's continuation runs only when the test
    // calls answer(), which lets a test change the window while the dialog is "open".
    void saveFileDialog(const QString& name, const QString& label, const QString& ext, QObject* context,
                        PathDone done) override {
        dialogs.append({QStringLiteral("save"), name, label, ext, guarded(context, std::move(done))});
    }
    // The title goes into the name field, so tests read it with the same member as a proposed file
    // name.
    void openFileDialog(const QString& title, const QString& label, const QString& ext, QObject* context,
                        PathDone done) override {
        dialogs.append({QStringLiteral("open"), title, label, ext, guarded(context, std::move(done))});
    }
    // A folder picker has no label or extension, so those stay empty in the record.
    void pickFolder(const QString& title, QObject* context, PathDone done) override {
        dialogs.append({QStringLiteral("folder"), title, {}, {}, guarded(context, std::move(done))});
    }
    // Closes dialog i (in opening order among those still open) with a path or a cancel.
    void answer(int i, const std::optional<QString>& path) {
        // The entry is copied out and removed before its callback runs. Later dialogs shift down
        // by one index, and a callback that opens a new dialog appends to a list that no longer
        // holds this one.
        const Dialog d = dialogs.takeAt(i);
        // std::nullopt stands for a cancel. An empty QString is a separate answer, which
        // cancel_keepsEarlierOutcome also expects to write nothing.
        d.done(path);
    }

    // Pending dialogs in opening order; index 0 is the oldest still unanswered.
    QList<Dialog> dialogs;
    // One entry per save call, in call order, never cleared by the class.
    QStringList writes;
    // Called on the worker thread before a file is written: a test makes the disk slow here.
    std::function<void(std::string_view path)> beforeWrite;

private:
    // Wraps done so it fires only while context still exists. QPointer becomes null when the
    // QObject is deleted, so a late answer is silently dropped instead of reaching a dead object.
    static PathDone guarded(QObject* context, PathDone done) {
        return [alive = QPointer<QObject>(context), done = std::move(done)](const std::optional<QString>& p) {
            if (alive)
                done(p);
        };
    }

    // The shell's saves, writing through the saving stage after beforeWrite.
    shell::SaveRunner runner{shell::Writer{[this](std::string_view path, std::string_view content) {
                                               // Checked on every write rather than captured once,
                                               // because tests assign beforeWrite after the Window
                                               // and its runner already exist.
                                               if (beforeWrite)
                                                   beforeWrite(path);
                                               // The hook returns before this write starts. A hook
                                               // that blocks therefore holds back the file itself,
                                               // which is how the slow-disk test keeps the file
                                               // absent until the gate opens.
                                               save::saveFile(path, content);
                                           },
                                           [this](std::string_view folder, const shell::NamedBytes& files) {
                                               // For folder saves the hook sees the folder path,
                                               // not each file name. A suffix match on a file name
                                               // therefore only catches single-file saves.
                                               if (beforeWrite)
                                                   beforeWrite(folder);
                                               // The saving stage's outcome is passed back
                                               // unchanged, so its error reports reach the window
                                               // as the real stage produces them.
                                               return save::saveInFolder(folder, files);
                                           },
                                           {}}}; // sub-folders: the saving stage's own
};

// Returns an empty array when the file cannot be opened. A missing file then makes the byte
// comparison fail instead of stopping the test run; a missing file and an empty file read alike.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY in a void helper records the failure and returns from this helper only; the calling test
// carries on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Built from data and size, so non-ASCII bytes and any embedded NUL survive and comparisons are
// byte for byte.
QByteArray bytes(const std::string& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Each Window owns a fresh temporary folder, deleted with it, so tests never see each other's
// files.
struct Window : korvane::test::ShownWindow<DialogServices> {
    QTemporaryDir dir;

    // Looked up by object name each time, so it finds the widget the window currently shows.
    InlineMessage* saveMsg() const { return find<InlineMessage>("saveMsg"); }
    QString path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)); }
    // A reference into the current result. Tests that must outlive a new merge copy the bar
    // instead, as textOfThePress does.
    const MergedBar& bar(int i) const { return wb.result()->bars[std::size_t(i)]; }

    // Merges `count` bars: one 1000 mm piece, or `count` pieces of 5000 mm spread over
    // 6096 mm stock bars.
    void mergeBars(int count) {
        // Piece lengths are chosen so the bar count is predictable. Two 5000 mm pieces need 10000
        // mm, more than one 6096 mm bar, so each piece takes its own bar; the final check confirms
        // count bars.
        QStringList paths;
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("P%1.nc1").arg(i);
            reader.add(name, pieceText("P" + std::to_string(i), count > 1 ? "5000" : "1000"));
            paths.append(QStringLiteral("/x/") + name);
        }
        wb.handleFiles(paths);
        // Loading is asynchronous, so this waits until every file has been read in.
        QTRY_COMPARE(wb.files().size(), std::size_t(count));
        // A single piece keeps the default stock choice; only several pieces need the stock bars
        // and automatic splitting.
        if (count > 1) {
            auto* stock = find<QComboBox>("stockSel");
            stock->setCurrentIndex(stock->findData(QStringLiteral("6096")));
            find<QCheckBox>("autoSplit")->setChecked(true);
        }
        QVERIFY(korvane::test::runMergeAndWait(wb));
        // On failure, the status box's text is printed so the merge's own error message appears in
        // the log.
        QVERIFY2(wb.result(), qPrintable(find<InlineMessage>("status")->plainText()));
        QCOMPARE(wb.result()->bars.size(), std::size_t(count));
    }
    // Merges the pieces given as [profile, length] in project mode, or in one-profile mode.
    void mergePieces(const std::vector<std::pair<std::string, std::string>>& pieces, bool project,
                     const char* stock = "0") {
        // Each piece gets its own file named after its position, so the reader serves a distinct
        // text for each path.
        QStringList paths;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            korvane::test::PieceText p;
            p.pos = "P" + std::to_string(i + 1);
            p.profile = pieces[i].first;
            p.length = pieces[i].second;
            const QString name = QString::fromStdString(p.pos) + QStringLiteral(".nc1");
            reader.add(name, pieceText(p));
            paths.append(QStringLiteral("/x/") + name);
        }
        wb.handleFiles(paths);
        QTRY_COMPARE(wb.files().size(), pieces.size());
        // Stock is picked by item data, not by visible text. The default "0" is passed as it
        // stands, and the caller gives "6000" for real bars.
        auto* sel = find<QComboBox>("stockSel");
        sel->setCurrentIndex(sel->findData(QLatin1String(stock)));
        // Project mode groups pieces by profile and yields a projectResult; otherwise a plain
        // result is expected. The check below follows that choice.
        find<QCheckBox>("groupByProfile")->setChecked(project);
        QVERIFY(korvane::test::runMergeAndWait(wb));
        QVERIFY2(project ? wb.projectResult() != nullptr : wb.result().has_value(),
                 qPrintable(find<InlineMessage>("status")->plainText()));
    }
    // Exports report in their own box, separate from the bars' save message.
    InlineMessage* exportMsg() const { return find<InlineMessage>("exportMsg"); }
    void press(const char* id) { find<QPushButton>(id)->click(); }
    // What a project must still show after a save: the result, an enabled download button and the
    // summary.
    void verifyProjectShown() const {
        QVERIFY(wb.projectResult());
        QVERIFY(find<QPushButton>("btnDownload")->isEnabled());
        QVERIFY(find<QWidget>("summaryPanel")->isVisible());
    }
    // The result and its panels as a failure must leave them.
    void verifyResultShown(std::size_t bars) const {
        QVERIFY(wb.result());
        QCOMPARE(wb.result()->bars.size(), bars);
        // The download button stays enabled, so the user can try again without merging anew.
        QVERIFY(find<QPushButton>("btnDownload")->isEnabled());
        QVERIFY(find<QWidget>("summaryPanel")->isVisible());
    }
};

// A disk that keeps a write waiting until it is opened. Opened at the latest when it goes, so
// that a failed test never leaves a save waiting forever.
class DiskGate {
public:
    // In the slow-disk test the gate is declared after the Window and so destroyed before it. A
    // worker still blocked in wait() is released before the window and its runner go away.
    ~DiskGate() { open(); }
    // m_waiting is set under the lock before blocking, so waiting() on the test thread turns true
    // only once the worker has reached the gate. The predicate also covers an open() that ran
    // before wait() and any spurious wakeup.
    void wait() {
        std::unique_lock lock(m_mutex);
        m_waiting = true;
        m_changed.wait(lock, [this] { return m_open; });
    }
    // The flag is set under the lock, and all waiters are notified after it is released.
    void open() {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    // Never resets: it reports that a write reached the gate at least once.
    bool waiting() {
        const std::lock_guard lock(m_mutex);
        return m_waiting;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_waiting = false;
    bool m_open = false;
};

// Builds the expected success line, with the paths joined by a comma and a space in the order
// saved.
QString okLine(const QStringList& paths) {
    return QStringLiteral("✓ Enregistré : ") + paths.join(QStringLiteral(", "));
}

// The paths of files saved into a chosen folder, as the window shows them: in the system's own
// form (backslashes on Windows).
QString folderOkLine(const QStringList& paths) {
    // Single-file saves keep the path as the dialog returned it; only folder saves are converted,
    // which is why the two helpers differ.
    QStringList shown;
    for (const QString& p : paths)
        shown.append(QDir::toNativeSeparators(p));
    return okLine(shown);
}

} // namespace

class SaveTest final : public QObject {
    Q_OBJECT
private slots:
    void oneBar_replacesLongerFileByteForByte();
    void severalBars_savedIntoFolderInOrder();
    void severalBars_secondFails_firstKeptThirdNotWritten();
    void cancel_keepsEarlierOutcome();
    void missingFolder_systemErrorAndResultKept();
    void folderNames_finalComponentOrRefused_data();
    void folderNames_finalComponentOrRefused();
    void csvReport_proposedNameAndBytes();
    void textOfThePress_savedAfterResultDiscarded();
    void outcomes_shownInCompletionOrder();
    void barButton_savesThatBar();
    void slowDisk_windowKeepsWorkingAndASecondSaveGoesThrough();
    void legacyBars_savedInTheirOwnBytes();
    void project_eachGroupIntoItsSubFolder_data();
    void project_eachGroupIntoItsSubFolder();
    void exports_purchaseListAndRemnantsReadBack_data();
    void exports_purchaseListAndRemnantsReadBack();
};

// The older file is filled with three times as many bytes as the new text, so any tail left over
// by a write that did not truncate would show in the comparison.
void SaveTest::oneBar_replacesLongerFileByteForByte() {
    Window w;
    w.mergeBars(1);
    const MergedBar& bar = w.bar(0);
    const QString target = w.path(bar.fileName);
    writeBytes(target, QByteArray(bar.text.size() * 3, 'x'));

    w.press("btnDownload");
    // One bar means a single save dialog proposing the bar's own file name, not a folder picker.
    QCOMPARE(w.services.dialogs.size(), 1);
    const auto d = w.services.dialogs.front();
    QCOMPARE(d.kind, QStringLiteral("save"));
    QCOMPARE(d.name, QString::fromStdString(bar.fileName));
    QCOMPARE(d.label, QStringLiteral("Fichier DSTV"));
    QCOMPARE(d.ext, QStringLiteral("nc1"));
    w.services.answer(0, target);

    // The write runs on the worker thread, so the outcome is polled instead of read at once.
    QTRY_COMPARE(w.saveMsg()->look(), InlineMessage::Look::Ok);
    QCOMPARE(w.saveMsg()->plainText(), okLine({target}));
    QCOMPARE(w.services.writes, QStringList{QStringLiteral("saveFile")});
    // The merged text's CR LF line ends, byte for byte, and nothing of the older file.
    QVERIFY(bar.text.find("\r\n") != std::string::npos);
    QCOMPARE(bytesOf(target), bytes(bar.text));
    // Exactly one file remains: the target. No temporary file is left beside it.
    QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files), QStringList{QString::fromStdString(bar.fileName)});
}

void SaveTest::severalBars_savedIntoFolderInOrder() {
    Window w;
    w.mergeBars(2);
    // The second bar's name is already taken by a file, and the save must overwrite it without any
    // extra dialog.
    writeBytes(w.path(w.bar(1).fileName), "an older file of that name, to be replaced without a question");

    w.press("btnDownload");
    QCOMPARE(w.services.dialogs.size(), 1);
    QCOMPARE(w.services.dialogs.front().kind, QStringLiteral("folder"));
    QCOMPARE(w.services.dialogs.front().name, QStringLiteral("Choisir le dossier des fichiers .nc1"));
    // A folder given with its separator gets no second one.
    w.services.answer(0, w.dir.path() + QLatin1Char('/'));

    QTRY_COMPARE(w.saveMsg()->look(), InlineMessage::Look::Ok);
    // Paths are built with path(), which has a single separator; the expected line then converts
    // them to native form.
    const QStringList paths{w.path(w.bar(0).fileName), w.path(w.bar(1).fileName)};
    QCOMPARE(w.saveMsg()->plainText(), folderOkLine(paths));
    QCOMPARE(w.services.writes, QStringList{QStringLiteral("saveInFolder")});
    for (int i = 0; i < 2; ++i)
        QCOMPARE(bytesOf(paths[i]), bytes(w.bar(i).text));
}

void SaveTest::severalBars_secondFails_firstKeptThirdNotWritten() {
    Window w;
    w.mergeBars(3);
    // A folder in the way of the second file: it cannot be written.
    const QString second = w.path(w.bar(1).fileName);
    // A directory at the second bar's path makes writing that file fail, while the first name
    // stays free.
    QVERIFY(QDir().mkdir(second));
    // A success line is shown beforehand, so the test can see the error replace it rather than
    // appear in an empty box.
    showMessages(w.saveMsg(), {}, {}, "✓ Enregistré : plus tôt");

    w.press("btnDownload");
    w.services.answer(0, w.dir.path());

    QTRY_COMPARE(w.saveMsg()->look(), InlineMessage::Look::Error);
    QCOMPARE(w.saveMsg()->plainText(),
             QStringLiteral("✕ Écriture impossible (%1) : %2")
                 .arg(QDir::toNativeSeparators(second),
                      QString::fromStdString(save::systemErrorText(test::FOLDER_IN_THE_WAY))));
    QCOMPARE(bytesOf(w.path(w.bar(0).fileName)), bytes(w.bar(0).text));
    QVERIFY(QFileInfo(second).isDir());
    // Writing stops at the first failure: the third bar's file is never created.
    QVERIFY(!QFileInfo::exists(w.path(w.bar(2).fileName)));
    // Nothing else in the folder: no temporary file left behind.
    QCOMPARE(QDir(w.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);
    w.verifyResultShown(3);
}

void SaveTest::cancel_keepsEarlierOutcome() {
    Window w;
    w.mergeBars(1);
    const QString target = w.path(w.bar(0).fileName);
    w.press("btnDownload");
    w.services.answer(0, target);
    QTRY_COMPARE(w.saveMsg()->look(), InlineMessage::Look::Ok);

    // The saved file is removed, so any further write would show up as the file coming back.
    QVERIFY(QFile::remove(target));
    w.press("btnDownload");
    w.services.answer(0, std::nullopt);
    w.press("btnDownload");
    // An empty path counts as a cancel too: no write, and the earlier message stays.
    w.services.answer(0, QString());
    // Nothing asynchronous is expected here, so a short wait gives any stray write time to show.
    QTest::qWait(20);
    QCOMPARE(w.saveMsg()->look(), InlineMessage::Look::Ok);
    QCOMPARE(w.saveMsg()->plainText(), okLine({target}));
    // Only the first, answered save reached the runner.
    QCOMPARE(w.services.writes.size(), 1);
    QVERIFY(!QFileInfo::exists(target));
}

void SaveTest::missingFolder_systemErrorAndResultKept() {
    Window w;
    w.mergeBars(1);
    const QString target =
        w.dir.filePath(QStringLiteral("absent/") + QString::fromStdString(w.bar(0).fileName));
    w.press("btnDownload");
    w.services.answer(0, target);

    QTRY_COMPARE(w.saveMsg()->look(), InlineMessage::Look::Error);
    QCOMPARE(w.saveMsg()->plainText(),
             QStringLiteral("✕ Écriture impossible (%1) : %2")
                 .arg(target, QString::fromStdString(save::systemErrorText(test::NO_SUCH_FOLDER))));
    // The failed save must not create the missing folder.
    QVERIFY(!QFileInfo::exists(w.dir.filePath(QStringLiteral("absent"))));
    w.verifyResultShown(1);

    // The user can try again.
    w.press("btnDownload");
    // After the error the same button works again and this time writes normally.
    w.services.answer(0, w.path(w.bar(0).fileName));
    QTRY_COMPARE(w.saveMsg()->look(), InlineMessage::Look::Ok);
}

void SaveTest::folderNames_finalComponentOrRefused_data() {
    QTest::addColumn<QString>("name");
    // Each row gives a file name and what should land in the chosen folder. A written name keeps
    // only the final path component; an empty one means the name is refused.
    QTest::addColumn<QString>("written"); // empty: refused
    QTest::addRow("plain") << "A.nc1"
                           << "A.nc1";
    QTest::addRow("parent folder") << "../A.nc1"
                                   << "A.nc1";
    QTest::addRow("backslash folder") << "sous\\A.nc1"
                                      << "A.nc1";
    QTest::addRow("drive") << "C:A.nc1"
                           << "A.nc1";
    QTest::addRow("trailing dot") << "A.nc1/."
                                  << "A.nc1";
    QTest::addRow("empty") << ""
                           << "";
    QTest::addRow("up") << "x/.."
                        << "";
    QTest::addRow("drive root") << "C:\\"
                                << "";
}

void SaveTest::folderNames_finalComponentOrRefused() {
    QFETCH(QString, name);
    QFETCH(QString, written);
    // The saveMany flow is driven directly, without a Workbench, on a plain host widget with its
    // own message box.
    DialogServices services;
    QWidget host;
    InlineMessage box(QStringLiteral("saveMsg"), &host);
    QTemporaryDir dir;
    saveMany(services, &host, {FileToSave{name, "T\r\n"}}, saveFeedback(&box));
    // The only dialog opened is the folder picker, answered with the temporary folder.
    services.answer(0, dir.path());

    // Polls until the box shows either outcome, since the write completes on another thread.
    QTRY_VERIFY(box.look() != InlineMessage::Look::Hidden);
    if (written.isEmpty()) {
        QCOMPARE(box.plainText(), QStringLiteral("✕ Nom de fichier invalide : ") + name);
        QVERIFY(QDir(dir.path()).isEmpty());
    } else {
        QCOMPARE(box.plainText(), folderOkLine({dir.filePath(written)}));
        QCOMPARE(bytesOf(dir.filePath(written)), QByteArray("T\r\n"));
    }
    // Never outside the chosen folder.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("../A.nc1"))));
}

void SaveTest::csvReport_proposedNameAndBytes() {
    Window w;
    // 23:30 on 29 February in Montréal: already 1 March in UTC.
    using namespace std::chrono;
    // The fixed clock makes the proposed name below depend only on which calendar day the code
    // derives from this instant.
    w.wb.setClock([] { return system_clock::time_point(sys_days{2024y / 3 / 1} + 4h + 30min); });
    w.mergeBars(2);

    w.find<QPushButton>("btnCsv")->click();
    QCOMPARE(w.services.dialogs.size(), 1);
    const auto d = w.services.dialogs.front();
    QCOMPARE(d.kind, QStringLiteral("save"));
    QCOMPARE(d.name, QStringLiteral("rapport_fusion_2024-03-01.csv"));
    QCOMPARE(d.label, QStringLiteral("Rapport CSV"));
    QCOMPARE(d.ext, QStringLiteral("csv"));
    const QString target = w.dir.filePath(d.name);
    w.services.answer(0, target);

    QTRY_COMPARE(w.saveMsg()->look(), InlineMessage::Look::Ok);
    QCOMPARE(w.saveMsg()->plainText(), okLine({target}));
    const QByteArray written = bytesOf(target);
    // The file starts with the three-byte prefix exactly once, so neither the report nor the save
    // step adds a second copy.
    QVERIFY(written.startsWith("\xEF\xBB\xBF"));
    QVERIFY(!written.startsWith("\xEF\xBB\xBF\xEF\xBB\xBF"));
    // Beyond the prefix, the whole file equals csvReport on the same result.
    QCOMPARE(written, bytes(csvReport(*w.wb.result())));
}

void SaveTest::textOfThePress_savedAfterResultDiscarded() {
    Window w;
    w.mergeBars(1);
    // A copy, because the result it comes from is replaced before the dialog is answered.
    const MergedBar pressed = w.bar(0);
    w.press("btnDownload");

    // While the dialog is open, the result is discarded and a different one is made.
    w.find<QLineEdit>("outname")->setText(QStringLiteral("AUTRE"));
    QVERIFY(!w.wb.result());
    QCOMPARE(w.saveMsg()->look(), InlineMessage::Look::Hidden);
    QVERIFY(korvane::test::runMergeAndWait(w.wb));
    QVERIFY(w.wb.result());
    // The new result's text differs, so the bytes written below show which text the save used.
    QVERIFY(w.bar(0).text != pressed.text);
    w.wb.resetResult();

    const QString target = w.path(pressed.fileName);
    // Answered only after the result is gone. The save must use the text captured when the button
    // was pressed.
    w.services.answer(0, target);
    QTRY_COMPARE(w.saveMsg()->look(), InlineMessage::Look::Ok);
    // The outcome is still shown even though no result is on view.
    QVERIFY(w.saveMsg()->isVisible());
    QCOMPARE(w.saveMsg()->plainText(), okLine({target}));
    QCOMPARE(bytesOf(target), bytes(pressed.text));
}

void SaveTest::outcomes_shownInCompletionOrder() {
    Window w;
    w.mergeBars(1);
    w.press("btnDownload");
    // Two dialogs open at once, both for the same bar.
    w.press("btnDownload");
    QCOMPARE(w.services.dialogs.size(), 2);

    // The second save completes first; the first, completing last, stays on view.
    const QString good = w.path(w.bar(0).fileName);
    // Answering index 1 first completes the later press first; index 0 then still names the
    // earlier dialog.
    w.services.answer(1, good);
    QTRY_COMPARE(w.saveMsg()->look(), InlineMessage::Look::Ok);
    const QString bad = w.dir.filePath(QStringLiteral("absent/x.nc1"));
    w.services.answer(0, bad);
    // The last save to finish decides the message: its error replaces the earlier success.
    QTRY_COMPARE(w.saveMsg()->look(), InlineMessage::Look::Error);
    QVERIFY(w.saveMsg()->plainText().startsWith(QStringLiteral("✕ Écriture impossible (") + bad +
                                                QStringLiteral(") : ")));
}

void SaveTest::barButton_savesThatBar() {
    Window w;
    w.mergeBars(2);
    // The bars' blocks are built once in view.
    w.wb.ensureWidgetVisible(w.wb.resultPanel()->resultBars());
    QTRY_VERIFY(w.wb.resultPanel()->saveButton(1));
    RowButton* button = w.wb.resultPanel()->saveButton(1);
    QVERIFY(button->isEnabled());
    // The button belongs to bar 1, so the proposed name and written bytes must be bar 1's, not bar
    // 0's.
    button->click();

    QCOMPARE(w.services.dialogs.size(), 1);
    const auto d = w.services.dialogs.front();
    QCOMPARE(d.kind, QStringLiteral("save"));
    QCOMPARE(d.name, QString::fromStdString(w.bar(1).fileName));
    QCOMPARE(d.label, QStringLiteral("Fichier DSTV"));
    QCOMPARE(d.ext, QStringLiteral("nc1"));
    const QString target = w.path(w.bar(1).fileName);
    w.services.answer(0, target);
    QTRY_COMPARE(w.saveMsg()->look(), InlineMessage::Look::Ok);
    QCOMPARE(w.saveMsg()->plainText(), okLine({target}));
    QCOMPARE(bytesOf(target), bytes(w.bar(1).text));
}

void SaveTest::slowDisk_windowKeepsWorkingAndASecondSaveGoesThrough() {
    Window w;
    w.mergeBars(1);
    const QString slow = w.dir.filePath(QStringLiteral("lent.nc1"));
    const QString fast = w.path(w.bar(0).fileName);
    // Writing the slow file waits until the test lets the disk answer, as a far network drive
    // keeps a save waiting.
    DiskGate gate;
    // Blocks only writes whose path ends in "lent.nc1", eight characters. The second save, to the
    // bar's own name, goes straight through.
    w.services.beforeWrite = [&gate](std::string_view path) {
        if (path.size() >= 8 && path.substr(path.size() - 8) == "lent.nc1")
            gate.wait();
    };

    w.press("btnDownload");
    w.services.answer(0, slow);
    // Waits until the worker is blocked at the gate, so the first save is really in progress.
    QTRY_VERIFY(gate.waiting());
    // While that save waits, the window handles its events: a timer fires.
    bool ticked = false;
    // A zero-delay timer on the window fires only if the GUI thread keeps running its event loop
    // while the write waits.
    QTimer::singleShot(0, &w.wb, [&ticked] { ticked = true; });
    QTRY_VERIFY(ticked);
    // No outcome yet: the message stays hidden while the first save waits.
    QCOMPARE(w.saveMsg()->look(), InlineMessage::Look::Hidden);

    // A second save, pressed meanwhile, completes first and shows its outcome.
    w.press("btnDownload");
    // The first dialog was already answered, so only the new one is pending.
    QCOMPARE(w.services.dialogs.size(), 1);
    w.services.answer(0, fast);
    QTRY_COMPARE(w.saveMsg()->plainText(), okLine({fast}));
    // The slow file does not exist yet, because its write waits behind the gate.
    QVERIFY(!QFileInfo::exists(slow));
    QCOMPARE(bytesOf(fast), bytes(w.bar(0).text));

    // The slow one completes last, and its outcome stays on view.
    gate.open();
    // Once released, the slow save finishes last and its success replaces the fast one's.
    QTRY_COMPARE(w.saveMsg()->plainText(), okLine({slow}));
    QCOMPARE(bytesOf(slow), bytes(w.bar(0).text));
    // Exactly two writes in total: one per answered dialog.
    QCOMPARE(w.services.writes.size(), 2);
}

void SaveTest::legacyBars_savedInTheirOwnBytes() {
    // One piece from an older exporter's Windows-1252 file, one from a UTF-8 file whose name
    // has no byte in Windows-1252: on 6 m bars each takes a bar of its own.
    Window w;
    korvane::test::PieceText latin;
    latin.pos = "P\xE9";
    latin.profile = "Corni\xE8re";
    latin.length = "5000";
    korvane::test::PieceText cyrillic = latin;
    cyrillic.pos = "\xD0\x91"
                   "2";
    cyrillic.profile = "Corni\xC3\xA8re";
    w.reader.add(QStringLiteral("P1.nc"), pieceText(latin));
    w.reader.add(QStringLiteral("P2.nc"), pieceText(cyrillic));
    w.wb.handleFiles({QStringLiteral("/x/P1.nc"), QStringLiteral("/x/P2.nc")});
    QTRY_COMPARE(w.wb.files().size(), std::size_t{2});
    auto* stock = w.find<QComboBox>("stockSel");
    stock->setCurrentIndex(stock->findData(QStringLiteral("6096")));
    w.find<QCheckBox>("autoSplit")->setChecked(true);
    QVERIFY(korvane::test::runMergeAndWait(w.wb));
    QVERIFY(w.wb.result());
    QCOMPARE(w.wb.result()->bars.size(), std::size_t{2});
    // Bar order is not fixed here, so the Windows-1252 bar is found by its encoding field.
    const int legacy = w.bar(0).encoding == TextEncoding::Windows1252 ? 0 : 1;
    QCOMPARE(w.bar(legacy).encoding, TextEncoding::Windows1252);
    QCOMPARE(w.bar(1 - legacy).encoding, TextEncoding::Utf8);
    // The bar's bytes keep the profile name in its single-byte form, followed by CR LF.
    QVERIFY(w.bar(legacy).bytes.find("  Corni\xE8re\r\n") != std::string::npos);

    w.press("btnDownload");
    w.services.answer(0, w.dir.path());
    QTRY_COMPARE(w.saveMsg()->look(), InlineMessage::Look::Ok);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(bytesOf(w.path(w.bar(i).fileName)), bytes(w.bar(i).bytes));

    // The bar's own button writes the same bytes.
    const QString alone = w.dir.filePath(QStringLiteral("seule.nc1"));
    w.wb.resultPanel()->saveButton(legacy)->click();
    w.services.answer(0, alone);
    QTRY_COMPARE(w.saveMsg()->plainText(), okLine({alone}));
    // The per-bar button writes the same encoded bytes as the folder save.
    QCOMPARE(bytesOf(alone), bytes(w.bar(legacy).bytes));
}

QTEST_MAIN(SaveTest)
#include "save_test.moc"

void SaveTest::project_eachGroupIntoItsSubFolder_data() {
    QTest::addColumn<bool>("blocked"); // a file holds the second group's sub-folder name
    QTest::newRow("written") << false;
    QTest::newRow("sub-folder taken by a file") << true;
}

void SaveTest::project_eachGroupIntoItsSubFolder() {
    QFETCH(bool, blocked);
    Window w;
    // Two IPE200 pieces and one HEA200 give two groups, each with its own folder name.
    w.mergePieces({{"IPE200", "1000"}, {"HEA200", "1000"}, {"IPE200", "1000"}}, true);
    const ProjectResult& result = *w.wb.projectResult();
    QCOMPARE(result.groups.size(), std::size_t{2});
    QCOMPARE(result.groups[0].folder, std::string("IPE200_S355"));
    QCOMPARE(result.groups[1].folder, std::string("HEA200_S355"));
    if (blocked)
        writeBytes(w.path("HEA200_S355"), "not a folder");

    w.press("btnDownload");
    QCOMPARE(w.services.dialogs.size(), 1);
    QCOMPARE(w.services.dialogs.front().kind, QStringLiteral("folder"));
    QCOMPARE(w.services.dialogs.front().name, QStringLiteral("Choisir le dossier des fichiers .nc1"));
    w.services.answer(0, w.dir.path());
    // Polls until any outcome shows, success or error, since the data row decides which.
    QTRY_VERIFY(w.saveMsg()->look() != InlineMessage::Look::Hidden);
    // All groups go through a single saveInSubFolders call.
    QCOMPARE(w.services.writes, QStringList{QStringLiteral("saveInSubFolders")});

    QStringList paths;
    // Each expected path is the group's folder plus its first bar's file name, in native form as
    // the message shows it.
    for (const GroupResult& group : result.groups)
        paths.append(QDir::toNativeSeparators(
            w.dir.filePath(QString::fromStdString(group.folder + "/" + group.result.bars[0].fileName))));
    // The other group is written whatever became of this one.
    QCOMPARE(bytesOf(paths[0]), bytes(result.groups[0].result.bars[0].text));
    if (!blocked) {
        QCOMPARE(w.saveMsg()->look(), InlineMessage::Look::Ok);
        QCOMPARE(w.saveMsg()->plainText(), okLine(paths));
        QCOMPARE(bytesOf(paths[1]), bytes(result.groups[1].result.bars[0].text));
    } else {
        QCOMPARE(w.saveMsg()->look(), InlineMessage::Look::Error);
        const QString msg = w.saveMsg()->plainText();
        // The error names the folder that could not be created.
        QVERIFY2(msg.startsWith(QStringLiteral("✕ Création du dossier impossible (") +
                                QDir::toNativeSeparators(w.path("HEA200_S355")) + QStringLiteral(") : ")),
                 qPrintable(msg));
        // The blocking file is left untouched.
        QCOMPARE(bytesOf(w.path("HEA200_S355")), QByteArray("not a folder"));
    }
    w.verifyProjectShown();

    // One CSV report for the project, with the grade and group columns.
    w.press("btnCsv");
    QCOMPARE(w.services.dialogs.size(), 1);
    // The proposed report name comes from the project result's date.
    QCOMPARE(w.services.dialogs.front().name, QString::fromStdString(csvReportName(result.date)));
    w.services.answer(0, w.path("rapport.csv"));
    // Waits for the file to appear, then for its full contents, since the write completes off the
    // GUI thread.
    QTRY_VERIFY(QFile::exists(w.path("rapport.csv")));
    QTRY_COMPARE(bytesOf(w.path("rapport.csv")), bytes(csvReport(result)));
}

void SaveTest::exports_purchaseListAndRemnantsReadBack_data() {
    QTest::addColumn<bool>("project");
    QTest::addColumn<std::vector<StockRowTexts>>("rows");
    QTest::addColumn<std::vector<std::string>>("profiles");
    // Two 2500 mm pieces on a 6000 mm bar leave 974 mm; one alone, 3487 mm.
    QTest::newRow("one profile") << false << std::vector<StockRowTexts>{{"974", "1", true}}
                                 << std::vector<std::string>{"IPE200"};
    // The HEA200 piece sits alone on its bar. Both lengths fit 13 mm lost per piece: 6000 − 2 ×
    // 2513 = 974 and 6000 − 2513 = 3487.
    QTest::newRow("project") << true << std::vector<StockRowTexts>{{"974", "1", true}, {"3487", "1", true}}
                             << std::vector<std::string>{"IPE200", "HEA200"};
}

void SaveTest::exports_purchaseListAndRemnantsReadBack() {
    QFETCH(bool, project);
    QFETCH(std::vector<StockRowTexts>, rows);
    QFETCH(std::vector<std::string>, profiles);
    Window w;
    std::vector<std::pair<std::string, std::string>> pieces{{"IPE200", "2500"}, {"IPE200", "2500"}};
    if (project)
        pieces.push_back({"HEA200", "2500"});
    w.mergePieces(pieces, project, "6000");
    // A 900 mm minimum keeps both remnants, 974 and 3487, as reusable.
    w.find<NumberField>("minRemnant")->setText(QStringLiteral("900"));
    const auto date = project ? w.wb.projectResult()->date : w.wb.result()->date;
    // The expected bytes are built from the same result the window holds, through the same
    // purchase-list functions.
    const std::string purchase =
        purchaseCsv(project ? purchaseList(*w.wb.projectResult()) : purchaseList(*w.wb.result()));

    w.press("btnPurchase");
    QCOMPARE(w.services.dialogs.size(), 1);
    auto d = w.services.dialogs.front();
    QCOMPARE(d.kind, QStringLiteral("save"));
    QCOMPARE(d.name, QString::fromStdString(purchaseListName(date)));
    QCOMPARE(d.label, QStringLiteral("Liste d'achat (CSV)"));
    QCOMPARE(d.ext, QStringLiteral("csv"));
    w.services.answer(0, w.path("achat.csv"));
    QTRY_COMPARE(w.exportMsg()->look(), InlineMessage::Look::Ok);
    QCOMPARE(w.exportMsg()->plainText(), okLine({w.path("achat.csv")}));
    QCOMPARE(bytesOf(w.path("achat.csv")), bytes(purchase));
    // The fixed header row, after the three-byte prefix, ends in CR LF.
    QVERIFY(
        bytesOf(w.path("achat.csv"))
            .startsWith("\xEF\xBB\xBFProfil\xC3\xA9;Nuance;Longueur (mm);Barres neuves;Chutes utilis\xC3\xA9"
                        "es;Longueur totale (m);Poids (kg)\r\n"));
    // Exports report only in their own box; the save message stays hidden.
    QVERIFY(w.saveMsg()->isHidden()); // the bars' own saves say nothing of it

    w.press("btnRemnants");
    QCOMPARE(w.services.dialogs.size(), 1);
    d = w.services.dialogs.front();
    QCOMPARE(d.name, QString::fromStdString(remnantListName(date)));
    QCOMPARE(d.label, QStringLiteral("Liste de longueurs (CSV)"));
    w.services.answer(0, w.path("chutes.csv"));
    QTRY_COMPARE(w.exportMsg()->plainText(), okLine({w.path("chutes.csv")}));

    // Nothing long enough: said beside the button, no dialog.
    w.find<NumberField>("minRemnant")->setText(QStringLiteral("5000"));
    w.press("btnRemnants");
    QVERIFY(w.services.dialogs.isEmpty());
    QCOMPARE(w.exportMsg()->look(), InlineMessage::Look::Warning);
    QCOMPARE(w.exportMsg()->plainText(), QStringLiteral("⚠ Aucune chute réutilisable à exporter."));

    // The next job reads them back as its stock list, profiles filled in, "Chute" = oui.
    auto* sel = w.find<QComboBox>("stockSel");
    // The import button belongs to the multi-length stock mode, so that mode is selected first.
    sel->setCurrentIndex(sel->findData(QStringLiteral("multi")));
    w.press("stockImport");
    QCOMPARE(w.services.dialogs.size(), 1);
    QCOMPARE(w.services.dialogs.front().kind, QStringLiteral("open"));
    // The check follows without QTRY, so the list must already be filled when answer() returns.
    w.services.answer(0, w.path("chutes.csv"));
    StockList* list = w.wb.paramsPanel()->stockList();
    // The rows read back are the remnant rows of the data table, each marked as a remnant.
    QCOMPARE(list->rows(), rows);
    QCOMPARE(list->profiles(), profiles);
}
