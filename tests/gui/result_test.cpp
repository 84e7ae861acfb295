// The result panel: per bar its header, summary, verification box and face drawing, the zoom,
// the per-bar save request and the holes' tooltips.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <string>
#include <vector>

#include <core/merge/merge.h>
#include <report/check_svg.h>
#include <report/preview_stats.h>
#include <report/result_texts.h>
#include <workbench/workbench.h>
#include "drawing/bar_header.h"
#include "drawing/drawing_view.h"
#include "gui_support.h"
#include "kit/inline_message.h"
#include "kit/number_field.h"
#include "kit/painted_text.h"
#include "kit/row_button.h"
#include "result/result_bars.h"
#include "result/result_panel.h"

using namespace korvane;
using korvane::test::FakeServices;
using korvane::test::PieceText;
using korvane::test::pieceText;
using korvane::test::TextReader;

namespace {

const std::string STOCK_HOLE = "BO\r\n  v  50.00  40.00  22.00\r\n";

// A piece with contours on faces o and v, an inner contour on v, and the holes given
// (the standard hole 50 mm from the start unless replaced).
std::string faces(const std::string& pos, const std::string& holes = STOCK_HOLE) {
    PieceText p;
    p.pos = pos;
    p.extraBlocks =
        "AK\r\n  o  0.00  0.00  0.00\r\n     1000.00  0.00  0.00\r\n     1000.00  100.00  0.00\r\n"
        "AK\r\n  v  0.00  0.00  0.00\r\n     1000.00  0.00  0.00\r\n     1000.00  200.00  0.00\r\n"
        "IK\r\n  v  300.00  50.00  0.00\r\n     400.00  50.00  0.00\r\n     400.00  90.00  0.00\r\n";
    std::string text = pieceText(p);
    text.replace(text.find(STOCK_HOLE), STOCK_HOLE.size(), holes);
    return text;
}

MergeResult merge(const std::vector<std::string>& texts, double stock = 0) {
    std::vector<FileEntry> files;
    for (const std::string& t : texts)
        files.push_back(makeFileEntry(static_cast<int>(files.size()) + 1,
                                      "f" + std::to_string(files.size()) + ".nc1", t));
    MergeParams params;
    params.stock = stock;
    params.autoSplit = stock > 0;
    const auto clock = [] { return std::chrono::system_clock::time_point{}; };
    MergeOutcome outcome = runMerge(files, params, "", Unit::Mm, clock);
    if (!outcome.ok())
        qFatal("merge failed: %s", outcome.error.c_str());
    return *outcome.result;
}

QStringList toQt(const std::vector<std::string>& list) {
    QStringList out;
    for (const auto& s : list)
        out.append(QString::fromStdString(s));
    return out;
}

struct ShownPanel : korvane::test::PanelHost<ResultPanel> {
    void show(const MergeResult& r, Unit unit = Unit::Mm) {
        panel.showResult(r, unit);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
};

} // namespace

class ResultTest : public QObject {
    Q_OBJECT
private slots:
    void blocks_headerSummaryAndOkBox();
    void verification_warningLookWithList();
    void noContourNorHole_paragraph();
    void zoom_widensDrawingNotPixels();
    void holeTooltip_fromDrawnGeometry();
    void saveButton_requestsItsBar();
    void oddBlocks_drawWithoutError();
    void workbench_redrawsAtAreaWidthAndZoom();
    void manyBars_buildOnlyThoseInView();
};

void ResultTest::blocks_headerSummaryAndOkBox() {
    ShownPanel shown;
    const MergeResult r = merge({faces("A1"), faces("B1")}, 1500);
    QCOMPARE(r.bars.size(), std::size_t{2});
    shown.show(r);
    ResultPanel& panel = shown.panel;
    QCOMPARE(panel.barCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const MergedBar& bar = r.bars[static_cast<std::size_t>(i)];
        QCOMPARE(panel.barHeader(i)->texts(),
                 (QStringList{QString::fromStdString(bar.fileName),
                              QString::fromStdString(barMeta(bar, 1500, Unit::Mm))}));
        QCOMPARE(panel.saveButton(i)->text(), QStringLiteral("Enregistrer"));
        QCOMPARE(panel.summary(i)->text(), QString::fromStdString(barSummary(bar, r.kerf, Unit::Mm)));
        QCOMPARE(panel.verification(i)->look(), InlineMessage::Look::Ok);
        QCOMPARE(panel.verification(i)->lead(), QString::fromStdString(bar.check.ok));
        QVERIFY(panel.verification(i)->items().isEmpty());
        QVERIFY(panel.faceView(i)->drawing());
    }
    // The summary keeps its line breaks: two lines, a blank one, one line per piece.
    QCOMPARE(panel.summary(0)->lineCount(4000), 4);
    // Feet-inches: the piece lines follow the unit, the header too.
    shown.show(r, Unit::Imp);
    QCOMPARE(panel.summary(0)->text(), QString::fromStdString(barSummary(r.bars[0], r.kerf, Unit::Imp)));
    QVERIFY(panel.barHeader(0)->texts().at(1).contains(QStringLiteral("'")));
}

void ResultTest::verification_warningLookWithList() {
    MergeResult r = merge({faces("A1", STOCK_HOLE + "BO\r\n  v  -20.00  40.00  22.00\r\n")});
    QCOMPARE(r.bars[0].check.warns.size(), std::size_t{2}); // its piece misses a hole; one hole in no piece
    ShownPanel shown;
    shown.show(r);
    InlineMessage* box = shown.panel.verification(0);
    QCOMPARE(box->look(), InlineMessage::Look::Warning);
    QCOMPARE(box->lead(), QStringLiteral("⚠ Vérification :"));
    QCOMPARE(box->items(), toQt(r.bars[0].check.warns));
    // A single finding is still a list item under the heading.
    r.bars[0].check.warns.resize(1);
    shown.show(r);
    QCOMPARE(box->lead(), QStringLiteral("⚠ Vérification :"));
    QCOMPARE(box->items(), toQt(r.bars[0].check.warns));
}

void ResultTest::noContourNorHole_paragraph() {
    std::string text = pieceText("A1");
    text.replace(text.find(STOCK_HOLE), STOCK_HOLE.size(), "");
    ShownPanel shown;
    ResultPanel& panel = shown.panel;
    shown.show(merge({text}));
    QVERIFY(!panel.faceView(0)->drawing());
    QCOMPARE(panel.faceView(0)->paragraph(), QStringLiteral("Aucun contour ni trou à dessiner."));
    // A later result with holes brings the drawing back into the same box.
    shown.show(merge({faces("A1")}));
    QVERIFY(panel.faceView(0)->drawing());
    QVERIFY(panel.faceView(0)->paragraph().isEmpty());
}

void ResultTest::zoom_widensDrawingNotPixels() {
    ShownPanel shown;
    const MergeResult r = merge({faces("A1")});
    struct Case {
        int index;
        int width;
    };
    // Base width 816 (860 less the panel's padding and border, less 2).
    for (const Case c : {Case{0, 816}, Case{1, 1632}, Case{3, 6528}}) {
        shown.panel.zoomChoice()->setCurrentIndex(c.index);
        shown.show(r);
        DrawingView* view = shown.panel.faceView(0);
        QCOMPARE(view->drawing()->size().width(), c.width);
        // Lanes o and v: 26 + 2 × 94 + 4.
        QCOMPARE(view->drawing()->size().height(), 218);
        view->setScrollX(view->maxScrollX());
        view->grab();
        // Whatever the zoom, the paint covers the box's columns, at the far end.
        QCOMPARE(view->lastPainted().left(), c.width - 816.0);
        QCOMPARE(view->lastPainted().width(), 816.0);
        QCOMPARE(view->scrollBar() != nullptr && view->scrollBar()->isVisible(), c.width > 816);
    }
}

void ResultTest::holeTooltip_fromDrawnGeometry() {
    ShownPanel shown;
    const MergeResult r = merge({faces("A1"), faces("B1")});
    shown.panel.zoomChoice()->setCurrentIndex(1);
    shown.show(r);
    DrawingView* view = shown.panel.faceView(0);
    const CheckLayout layout = checkLayout(r.bars[0], shown.panel.baseWidth(), 2);
    const CheckLane* lane = nullptr;
    for (const CheckLane& l : layout.lanes) {
        if (l.face == "v")
            lane = &l;
    }
    QVERIFY(lane && lane->holes.size() == 2);
    const QPoint origin = view->canvasRect().topLeft();
    const auto at = [&](const CheckHole& h) {
        return origin + QPoint(static_cast<int>(h.cx) - view->scrollX(), static_cast<int>(h.cy));
    };
    QCOMPARE(view->toolTipAt(at(lane->holes[0])), QStringLiteral("Trou Ø22 à X 50.00, Y 40.00"));
    // The second piece's hole, scrolled into view.
    view->setScrollX(static_cast<int>(lane->holes[1].cx) - 100);
    QCOMPARE(view->toolTipAt(at(lane->holes[1])), QString::fromStdString(lane->holes[1].title));
    QVERIFY(view->toolTipAt(at(lane->holes[1])).startsWith(QStringLiteral("Trou Ø22 à X 1062.70")));
    // Away from any hole: no tooltip.
    QCOMPARE(view->toolTipAt(origin + QPoint(2, 2)), QString());
}

void ResultTest::saveButton_requestsItsBar() {
    ShownPanel shown;
    ResultPanel& panel = shown.panel;
    const MergeResult r = merge({faces("A1"), faces("B1")}, 1500);
    // Nobody to save a bar yet: the buttons wait.
    shown.show(r);
    QVERIFY(!panel.saveButton(0)->isEnabled());
    QSignalSpy spy(&panel, &ResultPanel::saveBarRequested);
    shown.show(r);
    QVERIFY(panel.saveButton(1)->isEnabled());
    panel.saveButton(1)->click();
    panel.saveButton(0)->click();
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy[0][0].toInt(), 1);
    QCOMPARE(spy[1][0].toInt(), 0);
}

void ResultTest::oddBlocks_drawWithoutError() {
    // A face outside o, v, u, h, a hole without diameter nor Y, an inner contour of one point,
    // and a bar of three hundred pieces.
    const std::string odd =
        faces("A1", STOCK_HOLE + "BO\r\n  x  70.00\r\n  x  80.00  10.00\r\nIK\r\n  u  5.00  5.00\r\n");
    PieceText many;
    many.pos = "M1";
    many.length = "50";
    many.qty = "300";
    const MergeResult r = merge({odd, pieceText(many)});
    ShownPanel shown;
    shown.show(r);
    DrawingView* view = shown.panel.faceView(0);
    QVERIFY(view->drawing());
    const CheckLayout layout = checkLayout(r.bars[0], shown.panel.baseWidth(), 1);
    QStringList lanes;
    for (const CheckLane& lane : layout.lanes)
        lanes.append(QString::fromStdString(lane.face));
    QCOMPARE(lanes, (QStringList{"o", "v", "u", "x"}));
    QVERIFY(!view->grab().isNull());
    QVERIFY(view->lastPaintCount().shapes > 300); // bands, contours, holes and separators
    QCOMPARE(shown.panel.summary(0)->lineCount(4000), 3 + 301);
}

void ResultTest::workbench_redrawsAtAreaWidthAndZoom() {
    FakeServices services;
    Workbench wb(services);
    TextReader reader;
    reader.add(QStringLiteral("A.nc1"), faces("A1"));
    wb.loader()->setReader(reader.fn());
    wb.resize(1000, 860);
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    wb.handleFiles({QStringLiteral("/x/A.nc1")});
    QTRY_COMPARE(wb.files().size(), std::size_t{1});
    QVERIFY(korvane::test::runMergeAndWait(wb));
    ResultPanel* panel = wb.resultPanel();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->baseWidth(), 816);
    QTRY_COMPARE(panel->resultBars()->width() - 2, 816);
    panel->zoomChoice()->setCurrentIndex(1); // the window redraws at once
    QCOMPARE(panel->faceView(0)->drawing()->size().width(), 1632);
    wb.resize(700, 860);
    QTRY_COMPARE(panel->baseWidth(), panel->resultBars()->width() - 2);
    QCOMPARE(panel->faceView(0)->drawing()->size().width(), 2 * panel->baseWidth());
}

// Forty bars: only the blocks in and around the view are built, each where its bar's height
// puts it; scrolling builds the next ones; the page ends with the last bar.
void ResultTest::manyBars_buildOnlyThoseInView() {
    FakeServices services;
    Workbench wb(services);
    TextReader reader;
    QStringList paths;
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("P%1.nc1").arg(i);
        reader.add(name, faces("P" + std::to_string(i)));
        paths.append(QStringLiteral("/x/") + name);
    }
    wb.loader()->setReader(reader.fn());
    wb.resize(1000, 860);
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    wb.handleFiles(paths);
    QTRY_COMPARE(wb.files().size(), std::size_t{40});
    auto* stock = wb.findChild<QComboBox*>(QStringLiteral("stockSel"));
    stock->setCurrentIndex(stock->findData(QStringLiteral("custom"))); // one piece a bar
    wb.findChild<NumberField*>(QStringLiteral("stockCustom"))->setText(QStringLiteral("1500"));
    wb.findChild<QCheckBox*>(QStringLiteral("autoSplit"))->setChecked(true);
    QVERIFY(korvane::test::runMergeAndWait(wb));
    ResultPanel* panel = wb.resultPanel();
    ResultBars* bars = panel->resultBars();
    QCOMPARE(panel->barCount(), 40);
    const auto blocksMatch = [&] {
        for (int i = 0; i < panel->barCount(); ++i) {
            if (i > 0 && bars->barRect(i).top() != bars->barRect(i - 1).bottom() + 1)
                return false;
            if (BarHeader* header = panel->barHeader(i)) {
                if (header->parentWidget()->geometry() != bars->barRect(i))
                    return false;
            }
        }
        return bars->height() == bars->barRect(panel->barCount() - 1).bottom() + 1;
    };
    // Scrolls to the bar, again at each try: the page above the result (the preview's bars,
    // built as they come into view, their estimated heights put right) may still move it on a
    // loaded machine. The blocks around the view come one per turn of the event loop.
    const auto showsOnly = [&](int bar, int other) {
        wb.verticalScrollBar()->setValue(bars->mapTo(wb.widget(), bars->barRect(bar).topLeft()).y());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return blocksMatch() && panel->faceView(bar) && !panel->faceView(other);
    };
    const int last = panel->barCount() - 1;
    QTRY_VERIFY_WITH_TIMEOUT(showsOnly(0, last), 10000);
    QVERIFY(bars->builtBlocks() < 15);
    QTRY_VERIFY_WITH_TIMEOUT(showsOnly(last, 0), 10000);
    QVERIFY(bars->builtBlocks() < 15);
    // No blank page under the result: the column ends with the panel and the page's margin.
    wb.verticalScrollBar()->setValue(wb.verticalScrollBar()->maximum());
    QTRY_COMPARE(wb.widget()->height() - panel->mapTo(wb.widget(), QPoint(0, panel->height())).y(), 32 + 16);
    // A narrower window: the same, without building every block.
    wb.resize(700, 860);
    QTRY_VERIFY(!wb.resizeTimer().isActive());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTRY_VERIFY_WITH_TIMEOUT(blocksMatch(), 10000);
    QVERIFY(bars->builtBlocks() < 15);
}

QTEST_MAIN(ResultTest)
#include "result_test.moc"
