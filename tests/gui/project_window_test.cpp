// The window with the files of a whole project: the project mode's box and the hint towards
// it, and the code page the older files (not UTF-8) are read in.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <string>

#include <workbench/workbench.h>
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
            p.pos = "P" + std::to_string(wb.files().size() + static_cast<std::size_t>(paths.size()) + 1);
            const QString name = QString::fromStdString(p.pos) + QStringLiteral(".nc1");
            reader.add(name, pieceText(p));
            paths.append(QStringLiteral("/projet/") + name);
        }
        const std::size_t before = wb.files().size();
        wb.handleFiles(paths);
        QTRY_COMPARE(wb.files().size(), before + pieces.size());
    }
    void load(const std::vector<std::string>& profiles) {
        std::vector<PieceText> pieces;
        for (const std::string& profile : profiles) {
            PieceText p;
            p.profile = profile;
            pieces.push_back(p);
        }
        load(pieces);
    }
    void chooseStock(const char* value) {
        auto* sel = find<QComboBox>("stockSel");
        sel->setCurrentIndex(sel->findData(QLatin1String(value)));
    }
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
    QString meta(int row) const {
        return wb.filePanel()->model()->index(row, 0).data(FileListModel::MetaRole).toString();
    }
    QString previewMsg() const { return find<InlineMessage>("previewMsg")->plainText(); }
};

} // namespace

class ProjectWindowTest final : public QObject {
    Q_OBJECT
private slots:
    void groupHint_underTheRefusal_data();
    void groupHint_underTheRefusal();
    void groups_oneSectionEach_data();
    void groups_oneSectionEach();
    void groups_errorInItsOwnSection();
    void groups_workerPlansAndMergeWritesWhatIsShown();
    void codePage_choiceReadsTheFilesAgain_data();
    void codePage_choiceReadsTheFilesAgain();
};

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
    auto* box = w.find<QCheckBox>("groupByProfile");
    QCOMPARE(box->text(), QStringLiteral("Un groupe par profilé et nuance (projet entier)"));
    QVERIFY(!box->isChecked());
    std::vector<std::string> list;
    for (const QString& p : profiles)
        list.push_back(p.toStdString());
    w.load(list);
    auto* line = w.wb.previewPanel()->groupHint();
    QCOMPARE(line->isVisible(), hint);
    QCOMPARE(
        line->text(),
        QStringLiteral("Cochez « Un groupe par profilé et nuance » pour traiter ces profilés ensemble."));
    // Everything else as without the box: the refusal stays the plan's own.
    QCOMPARE(w.previewMsg().startsWith(QStringLiteral("✕ Profilés différents (")), hint);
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
    QTest::newRow("profiles and grades")
        << Pieces{piece("IPE200", "S355"), piece("HEA200", "S355"), piece("IPE200", "S235"),
                  piece("IPE200", "S355")}
        << QStringList{"IPE200 S355 : 2 pièce(s), 1 barre(s)", "HEA200 S355 : 1 pièce(s), 1 barre(s)",
                       "IPE200 S235 : 1 pièce(s), 1 barre(s)"}
        << true;
    QTest::newRow("letter case and no profile")
        << Pieces{piece("hea200", "S355"), piece("HEA200", "S355"), piece("", "S355")}
        << QStringList{"hea200 S355 : 1 pièce(s), 1 barre(s)", "HEA200 S355 : 1 pièce(s), 1 barre(s)",
                       "(sans profilé) S355 : 1 pièce(s), 1 barre(s)"}
        << true;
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
    QCOMPARE(w.stat("stPieces"), QString::number(pieces.size()));
    QCOMPARE(w.stat("stBars"), QString::number(headers.size()));
    // Sections open on a click, with their bars; closed they draw nothing.
    ProjectView* view = w.wb.previewPanel()->projectView();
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
    w.wb.projectSource()->setWait(std::chrono::milliseconds(0));
    Pieces pieces;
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
    QVERIFY(korvane::test::runMergeAndWait(w.wb));
    const QString status = w.find<InlineMessage>("status")->plainText();
    QVERIFY2(status.startsWith(QStringLiteral("✓ Fusion réussie : 2 groupe(s), 4 barre(s), 6 pièce(s).")),
             qPrintable(status));
}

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
        w.load({CYRILLIC_1251, CYRILLIC_1251});
        QCOMPARE(w.meta(0), QStringLiteral("Pièce P1 | 1000.00 mm | Уголок50X4"));
        QVERIFY(korvane::test::runMergeAndWait(w.wb));
        QVERIFY(w.wb.result());
        w.chooseCodePage(choice == QLatin1String("automatique") ? QStringLiteral("windows-1252") : choice);
        w.chooseCodePage(choice);
        QCOMPARE(w.meta(0), meta.arg(1));
        QCOMPARE(w.meta(1), meta.arg(2));
        QCOMPARE(QString::fromStdString(w.wb.files()[1].parsed->profile), profile);
        QVERIFY(!w.wb.result());
    }
    {
        // Chosen before: the files are read in it as they come.
        Window w;
        w.chooseCodePage(choice);
        w.load({CYRILLIC_1251});
        QCOMPARE(w.meta(0), meta.arg(1));
        QVERIFY(isCodePage(w.wb.files()[0].encoding));
    }
}

QTEST_MAIN(ProjectWindowTest)
#include "project_window_test.moc"
