// The window with the files of a whole project: the project mode's box and the hint towards
// it, its sections, its merge run off the window's thread, and the code page the older files
// (not UTF-8) are read in.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <optimise/project.h>
#include <workbench/workbench.h>
#include "drawing/drawing_view.h"
#include "file_list/file_list_model.h"
#include "gui_support.h"
#include "kit/inline_message.h"
#include "kit/number_field.h"
#include "kit/painted_text.h"
#include "params/params_panel.h"
#include "plan_source.h"
#include "preview/preview_panel.h"
#include "preview/project_view.h"
#include "project_source.h"
#include "result/project_result_view.h"
#include "result/result_bars.h"
#include "result/result_panel.h"

using namespace korvane;
using korvane::test::PieceText;
using korvane::test::pieceText;

namespace {

// "Уголок50X4" as a Windows-1251 file holds it.
const std::string CYRILLIC_1251 = "\xD3\xE3\xEE\xEB\xEE\xEA"
                                  "50X4";

struct Window : korvane::test::ShownWindow<> {
    // Adds one file per piece, named after its position in the list, and waits for the list.
    void load(std::vector<PieceText> pieces) {
        QStringList paths;
        for (PieceText& p : pieces) {
            // Each file is named "P" plus its position across the whole list: files already
            // loaded, plus paths queued in this call, plus one. With two files loaded, the first
            // new piece gets 2 + 0 + 1, so P3. The name is written into the piece before its text
            // is built, so the text carries it too.
            p.pos = "P" + std::to_string(wb.files().size() + static_cast<std::size_t>(paths.size()) + 1);
            const QString name = QString::fromStdString(p.pos) + QStringLiteral(".nc1");
            // Each piece's text is registered with the reader under its file name before any path
            // is handed to handleFiles.
            reader.add(name, pieceText(p));
            paths.append(QStringLiteral("/projet/") + name);
        }
        // The count is taken before handleFiles, so the wait below asks for exactly this call's
        // files. Two files loaded and two pieces added means it polls until there are four; a file
        // that never arrives makes it time out.
        const std::size_t before = wb.files().size();
        wb.handleFiles(paths);
        QTRY_COMPARE(wb.files().size(), before + pieces.size());
    }
    // Builds pieces that differ only by profile; every other field keeps its PieceText default.
    void load(const std::vector<std::string>& profiles) {
        std::vector<PieceText> pieces;
        for (const std::string& profile : profiles) {
            PieceText p;
            p.profile = profile;
            pieces.push_back(p);
        }
        load(pieces);
    }
    // Selects by item data, not by shown text. A value with no matching item gives findData -1,
    // which leaves the box with no selection.
    void chooseStock(const char* value) {
        auto* sel = find<QComboBox>("stockSel");
        sel->setCurrentIndex(sel->findData(QLatin1String(value)));
    }
    // Titles come back in the project view's section order, so tests can compare the whole list at
    // once.
    QStringList sectionHeaders() const {
        QStringList out;
        ProjectView* view = wb.previewPanel()->projectView();
        for (int g = 0; g < view->sectionCount(); ++g)
            out.append(view->sectionTitle(g)->text());
        return out;
    }
    QString stat(const char* id) const { return find<PaintedText>(id)->text(); }
    void chooseCodePage(const QString& value) {
        auto* box = find<QComboBox>("codePage");
        box->setCurrentIndex(box->findData(value));
    }
    // The row's metadata string is read from column 0 through FileListModel::MetaRole, as the file
    // list shows it.
    QString meta(int row) const {
        return wb.filePanel()->model()->index(row, 0).data(FileListModel::MetaRole).toString();
    }
    QString previewMsg() const { return find<InlineMessage>("previewMsg")->plainText(); }
};

} // namespace

// Each _data slot feeds rows to the slot of the same name; QTest runs that slot once per row.
class ProjectWindowTest final : public QObject {
    Q_OBJECT
private slots:
    void groupHint_underTheRefusal_data();
    void groupHint_underTheRefusal();
    void groups_oneSectionEach_data();
    void groups_oneSectionEach();
    void groups_errorInItsOwnSection();
    void groups_workerPlansAndMergeWritesWhatIsShown();
    void groups_closedSectionsBuildNoBars();
    void groups_firstFitAtOnceNoticeOnlyWhenLong();
    void merge_windowUsableAndOlderOutcomeDropped_data();
    void merge_windowUsableAndOlderOutcomeDropped();
    void codePage_choiceReadsTheFilesAgain_data();
    void codePage_choiceReadsTheFilesAgain();
    void result_totalsVerificationAndOneSectionPerGroup();
    void remnants_listedInTheResult_data();
    void remnants_listedInTheResult();
};

// The hint is expected whenever the profile strings differ at all. Letter case and an empty
// profile count as different profiles, so they also get the hint.
void ProjectWindowTest::groupHint_underTheRefusal_data() {
    QTest::addColumn<QStringList>("profiles");
    QTest::addColumn<bool>("hint");
    QTest::newRow("one profile") << QStringList{"IPE200", "IPE200"} << false;
    QTest::newRow("two profiles") << QStringList{"IPE200", "HEA200"} << true;
    QTest::newRow("letter case") << QStringList{"IPE200", "ipe200"} << true;
    QTest::newRow("empty profile") << QStringList{"IPE200", ""} << true;
}

void ProjectWindowTest::groupHint_underTheRefusal() {
    QFETCH(QStringList, profiles);
    QFETCH(bool, hint);
    Window w;
    // The project box starts unchecked, so every row checks the hint under the one-profile
    // preview.
    auto* box = w.find<QCheckBox>("groupByProfile");
    QCOMPARE(box->text(), QStringLiteral("Un groupe par profilé et nuance (projet entier)"));
    QVERIFY(!box->isChecked());
    std::vector<std::string> list;
    for (const QString& p : profiles)
        list.push_back(p.toStdString());
    w.load(list);
    auto* line = w.wb.previewPanel()->groupHint();
    QCOMPARE(line->isVisible(), hint);
    // The hint's wording is checked in every row, including rows where the line is hidden.
    QCOMPARE(
        line->text(),
        QStringLiteral("Cochez « Un groupe par profilé et nuance » pour traiter ces profilés ensemble."));
    // Everything else as without the box: the refusal stays the plan's own.
    QCOMPARE(w.previewMsg().startsWith(QStringLiteral("✕ Profilés différents (")), hint);
    // removeFile(1) is called until one file is left. The first file stays, so the project falls
    // back to a single profile.
    if (hint) {
        // The line stands under the refusal.
        QVERIFY(line->geometry().top() >= w.find<InlineMessage>("previewMsg")->geometry().bottom());
        // One profile again: the line goes with the refusal.
        while (w.wb.files().size() > 1)
            w.wb.removeFile(1);
        QVERIFY(!line->isVisible());
    }
}

using Pieces = std::vector<PieceText>;

// The length defaults to 1000, the value the code-page test expects in its "1000.00 mm" metadata.
PieceText piece(const char* profile, const char* material, const char* length = "1000") {
    PieceText p;
    p.profile = profile;
    p.material = material;
    p.length = length;
    return p;
}

void ProjectWindowTest::groups_oneSectionEach_data() {
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<bool>("refused"); // without the project mode
    // Groups keep the order in which they first appear. The first and fourth pieces share IPE200
    // S355, which gives 2 pieces in the first header; S235 makes a separate group even though the
    // profile is the same.
    QTest::newRow("profiles and grades")
        << Pieces{piece("IPE200", "S355"), piece("HEA200", "S355"), piece("IPE200", "S235"),
                  piece("IPE200", "S355")}
        << QStringList{"IPE200 S355 : 2 pièce(s), 1 barre(s)", "HEA200 S355 : 1 pièce(s), 1 barre(s)",
                       "IPE200 S235 : 1 pièce(s), 1 barre(s)"}
        << true;
    // "hea200" and "HEA200" stay two groups, and an empty profile is titled "(sans profilé)".
    QTest::newRow("letter case and no profile")
        << Pieces{piece("hea200", "S355"), piece("HEA200", "S355"), piece("", "S355")}
        << QStringList{"hea200 S355 : 1 pièce(s), 1 barre(s)", "HEA200 S355 : 1 pièce(s), 1 barre(s)",
                       "(sans profilé) S355 : 1 pièce(s), 1 barre(s)"}
        << true;
    // A single group is never refused without the project mode, so the hint stays hidden once the
    // box is off.
    QTest::newRow("one group") << Pieces{piece("IPE200", "S355"), piece("IPE200", "S355")}
                               << QStringList{"IPE200 S355 : 2 pièce(s), 1 barre(s)"} << false;
}

void ProjectWindowTest::groups_oneSectionEach() {
    QFETCH(Pieces, pieces);
    QFETCH(QStringList, headers);
    QFETCH(bool, refused);
    Window w;
    w.load(pieces);
    w.find<QCheckBox>("groupByProfile")->setChecked(true);
    QCOMPARE(w.sectionHeaders(), headers);
    QVERIFY(!w.wb.previewPanel()->groupHint()->isVisible());
    QCOMPARE(w.previewMsg(), QString());
    // In every row each group fits on one bar, so the bar count matches the number of headers.
    QCOMPARE(w.stat("stPieces"), QString::number(pieces.size()));
    QCOMPARE(w.stat("stBars"), QString::number(headers.size()));
    // Sections open on a click, with their bars; closed they draw nothing.
    ProjectView* view = w.wb.previewPanel()->projectView();
    // A closed section reports no bars, even though its header already gives the group's bar
    // count.
    QCOMPARE(view->sectionBarCount(0), 0);
    view->sectionHeader(0)->click();
    QVERIFY(view->sectionOpen(0));
    QCOMPARE(view->sectionBarCount(0), 1);
    // Open stays open through a redraw.
    w.find<NumberField>("kerf")->setText(QStringLiteral("3"));
    QVERIFY(view->sectionOpen(0));
    QCOMPARE(view->sectionBarCount(0), 1);
    view->sectionHeader(0)->click();
    QCOMPARE(view->sectionBarCount(0), 0);

    // Off again: the one-profile preview as it always was.
    w.find<QCheckBox>("groupByProfile")->setChecked(false);
    QVERIFY(!view->isVisible());
    QCOMPARE(w.previewMsg().startsWith(QStringLiteral("✕ Profilés différents (")), refused);
    QCOMPARE(w.wb.previewPanel()->groupHint()->isVisible(), refused);
}

// The 7000 mm HEA200 piece is longer than the 6000 mm stock. With autoSplit on, its group still
// ends on an error, while the 1000 mm IPE200 group does not.
void ProjectWindowTest::groups_errorInItsOwnSection() {
    Window w;
    w.load(Pieces{piece("IPE200", "S355", "1000"), piece("HEA200", "S355", "7000")});
    w.chooseStock("6000");
    w.find<QCheckBox>("autoSplit")->setChecked(true);
    w.find<QCheckBox>("groupByProfile")->setChecked(true);
    ProjectView* view = w.wb.previewPanel()->projectView();
    QCOMPARE(view->sectionCount(), 2);
    // The group at fault is open on its error; the other stays closed.
    QVERIFY(!view->sectionOpen(0));
    QVERIFY(view->sectionOpen(1));
    QCOMPARE(view->sectionMessages(1)->look(), InlineMessage::Look::Error);
    QVERIFY(view->sectionMessages(0)->isHidden());
    // The merge is refused and names the group.
    QVERIFY(korvane::test::runMergeAndWait(w.wb));
    const QString status = w.find<InlineMessage>("status")->plainText();
    QVERIFY2(status.startsWith(QStringLiteral("✕ HEA200 S355 : ")), qPrintable(status));
}

void ProjectWindowTest::groups_workerPlansAndMergeWritesWhatIsShown() {
    Window w;
    Pieces pieces;
    // Alternating profiles gives three 2500 mm pieces each of IPE200 and HEA200.
    for (int i = 0; i < 6; ++i)
        pieces.push_back(piece(i % 2 ? "HEA200" : "IPE200", "S355", "2500"));
    w.load(pieces);
    w.chooseStock("6000");
    w.find<QCheckBox>("autoSplit")->setChecked(true);
    w.find<QCheckBox>("optimise")->setChecked(true);
    w.find<QCheckBox>("groupByProfile")->setChecked(true);
    // The worker's plan replaces first fit's.
    QTRY_VERIFY(!w.wb.projectSource()->view().pending);
    QTRY_COMPARE(w.previewMsg(), QString());
    QCOMPARE(w.sectionHeaders(),
             (QStringList{"IPE200 S355 : 3 pièce(s), 2 barre(s) ; neuf 12000.0 mm ; chute 4487.3 mm",
                          "HEA200 S355 : 3 pièce(s), 2 barre(s) ; neuf 12000.0 mm ; chute 4487.3 mm"}));
    // Two groups with two bars each gives the 4 bars in the merge status.
    QVERIFY(korvane::test::runMergeAndWait(w.wb));
    const QString status = w.find<InlineMessage>("status")->plainText();
    QVERIFY2(status.startsWith(QStringLiteral("✓ Fusion réussie : 2 groupe(s), 4 barre(s), 6 pièce(s).")),
             qPrintable(status));
}

void ProjectWindowTest::groups_firstFitAtOnceNoticeOnlyWhenLong() {
    Window w;
    // The worker's planning is held until the test lets it go.
    auto gate = std::make_shared<QSemaphore>();
    ProjectSource* source = w.wb.projectSource();
    // The planner is replaced by one that waits on the gate and then calls planProject with the
    // same inputs. It passes {} where the default planner's extra argument would go.
    source->setPlanner([gate](const std::vector<FileEntry>& entries, const MergeParams& params, Unit unit,
                              const std::optional<StockRows>& stock, const std::atomic<bool>* cancel) {
        gate->acquire();
        return planProject(entries, params, unit, stock, {}, cancel);
    });
    Pieces pieces;
    for (int i = 0; i < 6; ++i)
        pieces.push_back(piece(i % 2 ? "HEA200" : "IPE200", "S355", "2500"));
    w.load(pieces);
    w.chooseStock("6000");
    w.find<QCheckBox>("autoSplit")->setChecked(true);
    w.find<QCheckBox>("optimise")->setChecked(true);
    w.find<QCheckBox>("groupByProfile")->setChecked(true);
    // First fit's groups at once, without a word while the worker may still be quick.
    QVERIFY(source->view().pending);
    QCOMPARE(w.sectionHeaders().size(), 2);
    QCOMPARE(w.previewMsg(), QString());
    // The notice is armed but not yet shown; the next line waits for it to appear while the worker
    // is still blocked.
    QVERIFY(w.wb.optimisingNotice().isActive());
    // A worker that takes long: the notice comes.
    QTRY_COMPARE(w.previewMsg(), QStringLiteral("Optimisation en cours…"));
    // "Fusionner" meanwhile waits for the worker's plan, without holding the window.
    QSignalSpy finished(&w.wb, &Workbench::mergeFinished);
    // The click returns without a finished merge, because the merge waits for the held plan.
    w.find<QPushButton>("btnMerge")->click();
    QCOMPARE(finished.count(), 0);
    // 100 permits cover the held call and any replans started after it, so none of them blocks
    // again.
    gate->release(100);
    QTRY_VERIFY(!source->view().pending);
    QTRY_COMPARE(finished.count(), 1);
    // Once the plan arrives, the notice text is gone and its pending state is cleared below.
    QCOMPARE(w.previewMsg(), QString());
    const QString status = w.find<InlineMessage>("status")->plainText();
    QVERIFY2(status.startsWith(QStringLiteral("✓ Fusion réussie : 2 groupe(s), 4 barre(s), 6 pièce(s).")),
             qPrintable(status));
    // The plan in view: no notice left waiting.
    QVERIFY(!w.wb.optimisingNotice().isActive());
}

void ProjectWindowTest::groups_closedSectionsBuildNoBars() {
    Window w;
    Pieces pieces;
    const char* profiles[] = {"IPE200", "HEA200", "UPN120", "L50X5"};
    // Four profiles repeated three times: each section holds three 2500 mm pieces, two bars on
    // 6000 mm stock.
    for (int i = 0; i < 12; ++i)
        pieces.push_back(piece(profiles[i % 4], "S355", "2500"));
    w.load(pieces);
    w.chooseStock("6000");
    w.find<QCheckBox>("autoSplit")->setChecked(true);
    w.find<QCheckBox>("groupByProfile")->setChecked(true);
    ProjectView* view = w.wb.previewPanel()->projectView();
    QCOMPARE(view->sectionCount(), 4);
    // Closed sections, edit after edit: not one bar box is made.
    for (const char* kerf : {"3", "4.5"}) {
        w.find<NumberField>("kerf")->setText(QLatin1String(kerf));
        // Every section is still closed after each kerf edit, so no DrawingView may exist anywhere
        // under the view.
        QVERIFY(view->findChildren<DrawingView*>().isEmpty());
    }
    // One section open: its bars only, and after closing it none is drawn.
    view->sectionHeader(2)->click();
    // Opening section 2 builds only its own two bars; the view then holds exactly two
    // DrawingViews.
    QCOMPARE(view->sectionBarCount(2), 2);
    QCOMPARE(view->findChildren<DrawingView*>().size(), 2);
    view->sectionHeader(2)->click();
    QCOMPARE(view->sectionBarCount(2), 0);
    // After closing, bars may still exist as children, but none of them may be visible.
    for (DrawingView* bar : view->findChildren<DrawingView*>())
        QVERIFY(!bar->isVisible());
}

// The run is held on the worker by the clock it asks for the date, until the test lets it go.
struct HeldClock {
    // Both members are shared_ptrs, so every clock returned by clock() shares the gate and the
    // counter with the test. Each call to a clock takes one permit.
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    std::shared_ptr<std::atomic<int>> asked = std::make_shared<std::atomic<int>>(0);
    Clock clock() const {
        // Each call counts itself, then blocks until a permit is released, then returns a default
        // time_point.
        return [gate = gate, asked = asked] {
            ++*asked;
            gate->acquire();
            return std::chrono::system_clock::time_point{};
        };
    }
};

// Once every run is over: an edit made during the run leaves an empty status line; a second click,
// or nothing at all, leaves one success message.
void ProjectWindowTest::merge_windowUsableAndOlderOutcomeDropped_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("status"); // the status line's start once every run is over
    QTest::newRow("an edit") << "edit" << QString();
    QTest::newRow("a second click") << "click"
                                    << QStringLiteral("✓ Fusion réussie : 2 groupe(s), 2 barre(s)");
    QTest::newRow("nothing") << "" << QStringLiteral("✓ Fusion réussie : 2 groupe(s), 2 barre(s)");
}

void ProjectWindowTest::merge_windowUsableAndOlderOutcomeDropped() {
    QFETCH(QString, meanwhile);
    QFETCH(QString, status);
    Window w;
    HeldClock held;
    w.wb.setClock(held.clock());
    w.load(Pieces{piece("IPE200", "S355"), piece("HEA200", "S355")});
    w.find<QCheckBox>("groupByProfile")->setChecked(true);
    QSignalSpy finished(&w.wb, &Workbench::mergeFinished);
    QSignalSpy previews(&w.wb, &Workbench::previewRendered);
    w.find<QPushButton>("btnMerge")->click();
    // The click returns with the run under way on the worker; the window goes on meanwhile.
    QTRY_COMPARE(held.asked->load(), 1);
    QCOMPARE(finished.count(), 0);
    int runs = 1;
    if (meanwhile == QLatin1String("edit")) {
        w.find<NumberField>("kerf")->setText(QStringLiteral("3"));
        // The kerf edit still redraws the preview once, and the project sections remain, while the
        // merge is held.
        QCOMPARE(previews.count(), 1);
        QCOMPARE(w.sectionHeaders().size(), 2);
    } else if (meanwhile == QLatin1String("click")) {
        // A second click starts a second run, which also blocks on the clock, so two permits must
        // be released.
        w.find<QPushButton>("btnMerge")->click();
        runs = 2;
    }
    // Nothing is written to the status line while runs are held.
    QCOMPARE(w.find<InlineMessage>("status")->plainText(), QString());
    held.gate->release(runs);
    // Waits up to 30 s for the pool's threads, then processes events so any outcomes queued back
    // to the window are handled before counting.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::processEvents();
    // Only the latest run's outcome is shown, once; an edit leaves none.
    QCOMPARE(finished.count(), status.isEmpty() ? 0 : 1);
    const QString shown = w.find<InlineMessage>("status")->plainText();
    QVERIFY2(status.isEmpty() ? shown.isEmpty() : shown.startsWith(status), qPrintable(shown));
}

// Each row says how the same Windows-1251 bytes read under one code page. The automatic choice is
// expected to read them as the windows-1251 row does.
void ProjectWindowTest::codePage_choiceReadsTheFilesAgain_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("profile"); // of the file in Windows-1251 once read
    QTest::newRow("automatique") << "automatique"
                                 << "Уголок50X4";
    QTest::newRow("windows-1252") << "windows-1252"
                                  << "Óãîëîê50X4";
    QTest::newRow("windows-1251") << "windows-1251"
                                  << "Уголок50X4";
    QTest::newRow("windows-1250") << "windows-1250"
                                  << "Óăîëîę50X4";
}

void ProjectWindowTest::codePage_choiceReadsTheFilesAgain() {
    QFETCH(QString, choice);
    QFETCH(QString, profile);
    const QString meta = QStringLiteral("Pièce P%1 | 1000.00 mm | ") + profile;
    {
        // Chosen after the files came: they are read again, and the merge result goes.
        Window w;
        // Two files with the same profile, read in the default code page, display the Cyrillic
        // text.
        w.load({CYRILLIC_1251, CYRILLIC_1251});
        QCOMPARE(w.meta(0), QStringLiteral("Pièce P1 | 1000.00 mm | Уголок50X4"));
        QVERIFY(korvane::test::runMergeAndWait(w.wb));
        QVERIFY(w.wb.result());
        // Another page is chosen first, so the final choice always changes the box's selection,
        // automatique included.
        w.chooseCodePage(choice == QLatin1String("automatique") ? QStringLiteral("windows-1252") : choice);
        w.chooseCodePage(choice);
        QCOMPARE(w.meta(0), meta.arg(1));
        QCOMPARE(w.meta(1), meta.arg(2));
        // The second file's parsed profile is checked as well as its list row, so the files
        // themselves were read again, not only relabelled.
        QCOMPARE(QString::fromStdString(w.wb.files()[1].parsed->profile), profile);
        // The earlier merge result is discarded by the code-page change.
        QVERIFY(!w.wb.result());
    }
    {
        // Chosen before: the files are read in it as they come.
        Window w;
        // Here the page is chosen on an empty window. The file must be read in it on arrival, and
        // its recorded encoding must be a code page.
        w.chooseCodePage(choice);
        w.load({CYRILLIC_1251});
        QCOMPARE(w.meta(0), meta.arg(1));
        QVERIFY(isCodePage(w.wb.files()[0].encoding));
    }
}

QTEST_MAIN(ProjectWindowTest)
#include "project_window_test.moc"

void ProjectWindowTest::result_totalsVerificationAndOneSectionPerGroup() {
    // Three IPE200 S355 pieces and one HEA200 S235 piece of 2500 mm on 6000 mm stock. That gives
    // two bars for the first group and one for the second: 3 bars, hence 3 .nc1 files to save.
    Window w;
    w.load(Pieces{piece("IPE200", "S355", "2500"), piece("HEA200", "S235", "2500"),
                  piece("IPE200", "S355", "2500"), piece("IPE200", "S355", "2500")});
    w.chooseStock("6000");
    w.find<QCheckBox>("autoSplit")->setChecked(true);
    w.find<QCheckBox>("groupByProfile")->setChecked(true);
    QVERIFY(korvane::test::runMergeAndWait(w.wb));
    // A project merge fills projectResult only; the one-profile result stays empty.
    QVERIFY(w.wb.projectResult());
    QVERIFY(!w.wb.result());
    QCOMPARE(w.find<QPushButton>("btnDownload")->text(), QStringLiteral("Enregistrer les 3 .nc1"));
    QVERIFY(w.find<QPushButton>("btnDownload")->isEnabled());

    ResultPanel* panel = w.wb.resultPanel();
    QVERIFY(panel->isVisible());
    // The one-profile bar list is hidden; the project view carries the result instead.
    QVERIFY(!panel->resultBars()->isVisible());
    ProjectResultView* view = panel->projectView();
    QCOMPARE(view->totals()->text(), QStringLiteral("2 groupe(s), 3 barre(s), 4 pièce(s)"));
    QCOMPARE(view->check()->look(), InlineMessage::Look::Ok);
    QCOMPARE(view->check()->plainText(),
             QStringLiteral("✓ Vérification : 3 barre(s) relue(s), toutes conformes."));
    QCOMPARE(view->sectionCount(), 2);
    QCOMPARE(view->sectionTitle(0)->text(),
             QStringLiteral("IPE200 S355 : 3 pièce(s), 2 barre(s) ; neuf 12000.0 mm ; chute 4487.3 mm"));
    // One 2500 mm piece on one 6000 mm bar: 6000.0 mm new and 3500.0 mm of scrap.
    QCOMPARE(view->sectionTitle(1)->text(),
             QStringLiteral("HEA200 S235 : 1 pièce(s), 1 barre(s) ; neuf 6000.0 mm ; chute 3500.0 mm"));
    // Closed sections build nothing; an open one shows its run and its bars as a one-profile
    // result does.
    QVERIFY(!view->sectionOpen(0) && !view->sectionBars(0));
    view->sectionHeader(0)->click();
    QVERIFY(view->sectionOpen(0));
    ResultBars* bars = view->sectionBars(0);
    QVERIFY(bars);
    QCOMPARE(bars->barCount(), 2);
    // The bar headers are polled for because they are not yet there when the section opens.
    QTRY_VERIFY(bars->barHeader(0));
    QCOMPARE(view->sectionMessages(0)->look(), InlineMessage::Look::Ok);
    QVERIFY(view->sectionMessages(0)->plainText().startsWith(QStringLiteral("✓ Fusion réussie")));
    QVERIFY(view->sectionRemnants(0)->isHidden());
    // A unit change redraws the open section in feet-inches; it stays open.
    auto* unit = w.find<QComboBox>("unit");
    // The "imp" unit redraws the open section in feet-inches. Its title must then contain a foot
    // mark, and the section must stay open.
    unit->setCurrentIndex(unit->findData(QStringLiteral("imp")));
    QVERIFY(view->sectionOpen(0));
    QVERIFY2(view->sectionTitle(0)->text().contains(QStringLiteral("'")),
             qPrintable(view->sectionTitle(0)->text()));
    view->sectionHeader(0)->click();
    // Closing the section drops its ResultBars again.
    QVERIFY(!view->sectionBars(0));

    // An edit discards the result; with the box off, a one-profile result as always.
    w.find<QCheckBox>("groupByProfile")->setChecked(false);
    QVERIFY(!w.wb.projectResult());
    QVERIFY(!panel->isVisible());
    QCOMPARE(view->sectionCount(), 0);
}

void ProjectWindowTest::remnants_listedInTheResult_data() {
    QTest::addColumn<bool>("project");
    QTest::addColumn<QString>("minRemnant");
    QTest::addColumn<QString>("listed"); // "" : no list
    // Two 2500 mm pieces on a 6000 mm bar: 6000 − 5012.7 − 12.7 leaves 974 mm.
    for (bool project : {false, true}) {
        const char* mode = project ? "project" : "one profile";
        QTest::addRow("%s, off", mode) << project << QString() << QString();
        QTest::addRow("%s, too short", mode)
            << project << QStringLiteral("1000")
            << QStringLiteral("Aucune chute réutilisable à partir de 1000.0 mm.");
        // %1 is replaced by the first bar's file name when the test compares the list.
        QTest::addRow("%s, listed", mode)
            << project << QStringLiteral("974")
            << QStringLiteral("Chutes réutilisables à partir de 974.0 mm : 1\nBarre 1 (%1) : 974.0 mm");
    }
}

void ProjectWindowTest::remnants_listedInTheResult() {
    QFETCH(bool, project);
    QFETCH(QString, minRemnant);
    QFETCH(QString, listed);
    Window w;
    // The field starts empty, which is the "off" row's input.
    QCOMPARE(w.find<NumberField>("minRemnant")->text(), QString());
    QCOMPARE(w.find<NumberField>("minRemnant")->accessibleName(),
             QStringLiteral("Chute réutilisable à partir de (mm)"));
    w.load(Pieces{piece("IPE200", "S355", "2500"), piece("IPE200", "S355", "2500")});
    w.chooseStock("6000");
    w.find<QCheckBox>("groupByProfile")->setChecked(project);
    QVERIFY(korvane::test::runMergeAndWait(w.wb));
    // The field changes the list only: the result stays.
    w.find<NumberField>("minRemnant")->setText(minRemnant);
    QVERIFY(w.wb.result() || w.wb.projectResult());
    QLabel* list = w.wb.resultPanel()->remnantList();
    std::string fileName;
    // In project mode the list sits inside group 0's section, which is opened first so the list
    // can be visible.
    if (project) {
        ProjectResultView* view = w.wb.resultPanel()->projectView();
        view->setSectionOpen(0, true);
        list = view->sectionRemnants(0);
        fileName = w.wb.projectResult()->groups[0].result.bars[0].fileName;
    } else {
        fileName = w.wb.result()->bars[0].fileName;
    }
    // The list is shown only when the row expects text.
    QCOMPARE(list->isVisible(), !listed.isEmpty());
    if (!listed.isEmpty())
        QCOMPARE(list->text(), listed.contains(QStringLiteral("%1"))
                                   ? listed.arg(QString::fromStdString(fileName))
                                   : listed);
    // The remnants button shows only when a minimum is set, while the purchase button is visible
    // in every row.
    QCOMPARE(w.find<QPushButton>("btnRemnants")->isVisible(), !minRemnant.isEmpty());
    QVERIFY(w.find<QPushButton>("btnPurchase")->isVisible());
}
