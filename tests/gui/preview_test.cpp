// The plan preview: figures, waste box, bar drawings as shown, tooltips and the piece table.

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <string>
#include <vector>

#include <core/plan/plan.h>
#include <report/bar_layout.h>
#include <report/preview_stats.h>
#include <workbench/workbench.h>
#include "drawing/bar_header.h"
#include "drawing/drawing_view.h"
#include "gui_support.h"
#include "kit/inline_message.h"
#include "kit/number_field.h"
#include "kit/painted_text.h"
#include "preview/piece_table.h"
#include "preview/piece_table_model.h"
#include "preview/plan_bars.h"
#include "preview/preview_panel.h"
#include "preview/stat_box.h"

using namespace korvane;
using korvane::test::FakeServices;
using korvane::test::PieceText;
using korvane::test::pieceText;
using korvane::test::TextReader;

namespace {

struct Spec {
    std::string pos;
    std::string length;
    int qty = 1;
    std::string profile = "IPE200";
};

// Builds one FileEntry per spec, in order, each named after its position with ".nc1" added and
// holding the text that pieceText makes from the spec. For example, {{"A1", "5000"}, {"B1",
// "1000"}} gives entry 1 "A1.nc1" and entry 2 "B1.nc1", each one piece of quantity 1 on IPE200.
std::vector<FileEntry> entries(const std::vector<Spec>& specs) {
    std::vector<FileEntry> list;
    for (const Spec& s : specs) {
        PieceText p;
        p.pos = s.pos;
        p.length = s.length;
        p.qty = std::to_string(s.qty);
        p.profile = s.profile;
        // The size is read before push_back runs, so the entries are numbered from 1, not 0.
        list.push_back(makeFileEntry(static_cast<int>(list.size()) + 1, s.pos + ".nc1", pieceText(p)));
    }
    return list;
}

// A stock of 0 stands for no stock bar. Automatic splitting is switched on only when a stock is
// given, so params(0, true) still yields autoSplit false.
MergeParams params(double stock = 0, bool autoSplit = false) {
    MergeParams p;
    p.stock = stock;
    p.autoSplit = autoSplit && stock > 0;
    return p;
}

// Looks the figure up by object name. A missing name stops the whole run with qFatal instead of
// failing a single case.
QString statText(const PreviewPanel& panel, const char* id) {
    auto* text = panel.findChild<PaintedText*>(QLatin1String(id));
    if (!text)
        qFatal("no statistic %s", id);
    return text->text();
}

// Collects the horizontal header labels in column order, so whole header rows can be compared as
// lists.
QStringList headers(const QAbstractItemModel& model) {
    QStringList list;
    for (int c = 0; c < model.columnCount(); ++c)
        list.append(model.headerData(c, Qt::Horizontal).toString());
    return list;
}

// Hosts a PreviewPanel. show() plans the files and hands the plan to the panel. It then flushes
// the posted LayoutRequest events of every object, so that geometry-driven state, such as which
// bar views exist and the table's height, is settled before the checks run.
struct ShownPanel : korvane::test::PanelHost<PreviewPanel> {
    void show(const std::vector<FileEntry>& files, const MergeParams& p, Unit unit = Unit::Mm) {
        panel.showPlan(plan(files, p, unit), files, unit);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
};

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT
private slots:
    void stats_data();
    void stats();
    void allUnreadable_headerAlone();
    void planErrors_barsStillDrawn();
    void table_data();
    void table();
    void table_modelTester();
    void table_heightCapped();
    void drawing_onlyVisiblePartPainted();
    void drawing_remnantHatchShows();
    void drawing_viewShowsTheLayoutPainted();
    void tooltips_fromDrawnGeometry();
    void baseWidth_followsBarArea();
    void manyBars_buildOnlyThoseInView();
};

// Each row plans two pieces of 5000 and 1000 mm. Without stock, both sit on one bar with a 12.7 mm
// kerf between them: 5000 + 12.7 + 1000 = 6012.7 mm, and 6012.7 / 25.4 gives 236.72 in. On a 6096
// mm stock bar, the waste is 6096 − 6012.7 = 83.3 mm, and 83.3 / 6096 rounds to 1.4 %. Split over
// 5000 mm bars, there is no kerf between the pieces: 6000 mm in all, with 2 × 5000 − 6000 = 4000
// mm of waste, 40 %.
void PreviewTest::stats_data() {
    QTest::addColumn<double>("stock");
    QTest::addColumn<bool>("autoSplit");
    QTest::addColumn<bool>("feet");
    QTest::addColumn<QStringList>("want");  // pieces, bars, caption, length, length caption
    QTest::addColumn<QStringList>("waste"); // empty: no waste box

    QTest::addRow("no stock") << 0.0 << false << false
                              << QStringList{"2", "1", "barre", "6012.7 mm",
                                             "de barre, kerf inclus (236.72 po)"}
                              << QStringList{};
    QTest::addRow("stock, one bar") << 6096.0 << false << false
                                    << QStringList{"2", "1", "barre", "6012.7 mm",
                                                   "de barre, kerf inclus (236.72 po)"}
                                    << QStringList{"83.3 mm", "de chute, 1.4 % de perte"};
    QTest::addRow("stock, two bars") << 5000.0 << true << false
                                     << QStringList{"2", "2", "barres", "6000.0 mm",
                                                    "de barre, kerf inclus (236.22 po)"}
                                     << QStringList{"4000.0 mm", "de chute, 40.0 % de perte"};
    QTest::addRow("feet-inches") << 6096.0 << false << true
                                 << QStringList{"2", "1", "barre", "19' 8-3/4\"", "de barre, kerf inclus"}
                                 << QStringList{"0' 3-1/4\"", "de chute, 1.4 % de perte"};
}

// Checks every figure and the waste box against one row. The file count is 2 in every row, and the
// number of bar drawings must equal the bar figure.
void PreviewTest::stats() {
    QFETCH(double, stock);
    QFETCH(bool, autoSplit);
    QFETCH(bool, feet);
    QFETCH(QStringList, want);
    QFETCH(QStringList, waste);
    PreviewPanel panel;
    const auto files = entries({{"A1", "5000"}, {"B1", "1000"}});
    const Unit unit = feet ? Unit::Imp : Unit::Mm;
    panel.showPlan(plan(files, params(stock, autoSplit), unit), files, unit);
    QCOMPARE(statText(panel, "stPieces"), want[0]);
    QCOMPARE(statText(panel, "stFiles"), QStringLiteral("2"));
    QCOMPARE(statText(panel, "stBars"), want[1]);
    QCOMPARE(statText(panel, "stBarsSub"), want[2]);
    QCOMPARE(statText(panel, "stLen"), want[3]);
    QCOMPARE(statText(panel, "stLenSub"), want[4]);
    auto* box = panel.findChild<StatBox*>(QStringLiteral("stWasteBox"));
    QVERIFY(box);
    // The waste box is shown exactly when the row expects waste figures.
    QCOMPARE(!box->isHidden(), !waste.isEmpty());
    if (!waste.isEmpty()) {
        QCOMPARE(statText(panel, "stWaste"), waste[0]);
        QCOMPARE(statText(panel, "stWasteSub"), waste[1]);
    }
    QCOMPARE(panel.barCount(), want[1].toInt());
}

// Three files count as unreadable: two are marked so, and the third holds text that is not a piece
// file. The figures count all three files but no pieces. The waste box stays hidden even though a
// stock is given, because there are no bars.
void PreviewTest::allUnreadable_headerAlone() {
    ShownPanel shown;
    PreviewPanel& panel = shown.panel;
    std::vector<FileEntry> files{makeUnreadableEntry(1, "a.nc1"), makeFileEntry(2, "b.nc1", "pas un fichier"),
                                 makeUnreadableEntry(3, "c.nc1")};
    shown.show(files, params(6096));
    QCOMPARE(statText(panel, "stPieces"), QStringLiteral("0"));
    QCOMPARE(statText(panel, "stFiles"), QStringLiteral("3"));
    QCOMPARE(statText(panel, "stBars"), QStringLiteral("0"));
    QCOMPARE(statText(panel, "stBarsSub"), QStringLiteral("barre"));
    QCOMPARE(statText(panel, "stLen"), QStringLiteral("0.0 mm"));
    QVERIFY(panel.wasteBox()->isHidden());
    QCOMPARE(panel.previewMsg()->look(), InlineMessage::Look::Warning);
    QVERIFY(panel.previewMsg()->lead().startsWith(QStringLiteral("⚠ 3 fichier(s) illisible(s)")));
    QCOMPARE(panel.barCount(), 0);
    // Covers every DrawingView child, including any left over from an earlier plan.
    for (const DrawingView* view : panel.findChildren<DrawingView*>())
        QVERIFY(!view->isVisible());
    QCOMPARE(panel.pieceModel()->rowCount(), 0);
    QCOMPARE(headers(*panel.pieceModel()),
             (QStringList{"N°", "Pièce", "Longueur (mm)", "Début (mm)", "Fin (mm)"}));
    // The header alone: nothing to scroll.
    QCOMPARE(panel.pieceTable()->height(), panel.pieceTable()->headerHeightPx());

    // Readable again: the drawing comes back, and goes when the list is unreadable once more.
    shown.show(entries({{"A1", "1000"}}), params(6096));
    QCOMPARE(panel.barCount(), 1);
    QVERIFY(panel.barView(0)->isVisible());
    shown.show(files, params(6096));
    QCOMPARE(panel.barCount(), 0);
    for (const DrawingView* view : panel.findChildren<DrawingView*>())
        QVERIFY(!view->isVisible());
}

// Two pieces of different profiles give a plan with errors. The panel shows the error look, yet
// still builds one drawing per planned bar, and the first header carries the bar's title and its
// barMeta text.
void PreviewTest::planErrors_barsStillDrawn() {
    ShownPanel shown; // bars are built where they are seen
    PreviewPanel& panel = shown.panel;
    const auto files = entries({{"A1", "1000", 1, "IPE200"}, {"B1", "1000", 1, "HEA200"}});
    const Plan p = plan(files, params(), Unit::Mm);
    QVERIFY(!p.errors.empty());
    panel.showPlan(p, files, Unit::Mm);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(panel.previewMsg()->look(), InlineMessage::Look::Error);
    QCOMPARE(panel.barCount(), static_cast<int>(p.bars.size()));
    QVERIFY(panel.barCount() > 0);
    QVERIFY(panel.barView(0)->drawing());
    QCOMPARE(panel.barHeader(0)->texts(),
             (QStringList{"Barre 1", QString::fromStdString(barMeta(p.bars[0], 0, Unit::Mm))}));
}

// Pieces of 4000 mm and twice 1000 mm, with a 12.7 mm kerf. On one bar: B1 starts at 4000 + 12.7 =
// 4012.70 and ends at 5012.70, and its copy starts at 5012.70 + 12.7 = 5025.40. With 5000 mm
// stock, 4000 + 12.7 + 1000 is more than 5000, so both B1 pieces go to bar 2, and the second
// starts at 1000 + 12.7. With more than one bar, a leading "Barre" column appears.
void PreviewTest::table_data() {
    QTest::addColumn<double>("stock");
    QTest::addColumn<bool>("feet");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<QStringList>>("rows");

    QTest::addRow("one bar") << 0.0 << false
                             << QStringList{"N°", "Pièce", "Longueur (mm)", "Début (mm)", "Fin (mm)"}
                             << QList<QStringList>{{"1", "A1", "4000.00", "0.00", "4000.00"},
                                                   {"2", "B1", "1000.00", "4012.70", "5012.70"},
                                                   {"3", "B1 (copie 2)", "1000.00", "5025.40", "6025.40"}};
    // Longest first over 5000 mm stock bars; numbers continue from one bar to the next.
    QTest::addRow("two bars") << 5000.0 << false << QStringList{"Barre",         "N°",         "Pièce",
                                                                "Longueur (mm)", "Début (mm)", "Fin (mm)"}
                              << QList<QStringList>{
                                     {"1", "1", "A1", "4000.00", "0.00", "4000.00"},
                                     {"2", "2", "B1", "1000.00", "0.00", "1000.00"},
                                     {"2", "3", "B1 (copie 2)", "1000.00", "1012.70", "2012.70"}};
    QTest::addRow("feet-inches") << 0.0 << true << QStringList{"N°", "Pièce", "Longueur", "Début", "Fin"}
                                 << QList<QStringList>{
                                        {"1", "A1", "13' 1-1/2\"", "0' 0\"", "13' 1-1/2\""},
                                        {"2", "B1", "3' 3-3/8\"", "13' 2\"", "16' 5-3/8\""},
                                        {"3", "B1 (copie 2)", "3' 3-3/8\"", "16' 5-7/8\"", "19' 9-1/4\""}};
}

void PreviewTest::table() {
    QFETCH(double, stock);
    QFETCH(bool, feet);
    QFETCH(QStringList, headers);
    QFETCH(QList<QStringList>, rows);
    PreviewPanel panel;
    const auto files = entries({{"A1", "4000"}, {"B1", "1000", 2}});
    const Unit unit = feet ? Unit::Imp : Unit::Mm;
    // Splitting is asked for whenever a stock is given, so only the 5000 mm row gets several bars.
    panel.showPlan(plan(files, params(stock, stock > 0), unit), files, unit);
    const PieceTableModel& model = *panel.pieceModel();
    QCOMPARE(::headers(model), headers);
    QCOMPARE(model.rowCount(), static_cast<int>(rows.size()));
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList got;
        for (int c = 0; c < model.columnCount(); ++c)
            got.append(model.index(r, c).data().toString());
        QCOMPARE(got, rows[r]);
    }
    // The name and its muted copy mark are drawn apart; the swatch takes the file's colour;
    // the number is bold.
    const int piece = headers.indexOf(QStringLiteral("Pièce"));
    const int num = headers.indexOf(QStringLiteral("N°"));
    // Row 2 is the second copy of B1, so it holds the copy mark in its own role. Row 0 has none.
    const QModelIndex copy = model.index(2, piece);
    QCOMPARE(copy.data(PieceTableModel::NameRole).toString(), QStringLiteral("B1"));
    QCOMPARE(copy.data(PieceTableModel::CopyRole).toString(), QStringLiteral(" (copie 2)"));
    QCOMPARE(model.index(0, piece).data(PieceTableModel::CopyRole).toString(), QString());
    QCOMPARE(copy.data(PieceTableModel::ColorRole).value<QColor>(), QColor(QStringLiteral("#3ecf8e")));
    QCOMPARE(model.index(0, piece).data(PieceTableModel::ColorRole).value<QColor>(),
             QColor(QStringLiteral("#4f8cff")));
    QVERIFY(model.index(0, num).data(Qt::FontRole).value<QFont>().bold());
}

// QAbstractItemModelTester checks the model's signals and structure on every change and reports
// problems as QtTest failures. The column count goes 5, 6, 5 as setBars switches between one bar,
// several 2000 mm bars on 2500 mm stock, and no bars, changing unit along the way.
void PreviewTest::table_modelTester() {
    PieceTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto one = entries({{"A1", "1000"}, {"B1", "2000", 3}});
    const Plan onePlan = plan(one, params(), Unit::Mm);
    model.setBars(onePlan.bars, Unit::Mm);
    QCOMPARE(model.columnCount(), 5);
    const Plan twoPlan = plan(one, params(2500, true), Unit::Mm);
    model.setBars(twoPlan.bars, Unit::Imp);
    QCOMPARE(model.columnCount(), 6);
    model.setBars({}, Unit::Mm);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 5);
}

// Ten thousand rows cap the table at 280 px, and it scrolls inside that height. With two rows, the
// table shrinks back to its header plus two row heights, so the cap is not a fixed height.
void PreviewTest::table_heightCapped() {
    ShownPanel shown;
    const auto files = entries({{"A1", "100", 10000}});
    shown.show(files, params());
    PieceTable* table = shown.panel.pieceTable();
    QCOMPARE(shown.panel.pieceModel()->rowCount(), 10000);
    QCOMPARE(table->height(), 280);
    // The header stays at the top while the rows scroll under it.
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    QVERIFY(table->horizontalHeader()->isVisible());
    QCOMPARE(table->horizontalHeader()->geometry().top(), 0);
    shown.show(entries({{"A1", "100", 2}}), params());
    QCOMPARE(table->height(), table->headerHeightPx() + 2 * table->rowHeightPx());
}

// Forty 500 mm pieces make a drawing 34 units per piece plus 28 wide: 34 × 40 + 28 = 1388. The
// view shows 816 of them, so the scroll range is 1388 − 816 = 572. The shape count painted at
// scroll 0 is the reference for the large bar below.
void PreviewTest::drawing_onlyVisiblePartPainted() {
    ShownPanel shown;
    PreviewPanel& panel = shown.panel;
    shown.show(entries({{"A1", "500", 40}}), params());
    QCOMPARE(panel.baseWidth(), 816); // 860 less the panel's padding and border, less 2
    DrawingView* view = panel.barView(0);
    QCOMPARE(view->drawing()->size(), QSize(34 * 40 + 28, 128));
    QCOMPARE(view->canvasRect().width(), 816);
    QVERIFY(view->scrollBar() && view->scrollBar()->isVisible());
    QCOMPARE(view->maxScrollX(), 1388 - 816);
    view->grab();
    QCOMPARE(view->lastPainted(), QRectF(0, 0, 816, 128));
    const int fewPieces = view->lastPaintCount().shapes;

    // Two thousand pieces: a drawing 68 028 units wide still paints only the columns in view,
    // no more shapes than the forty-piece bar.
    shown.show(entries({{"A1", "500", 2000}}), params());
    view = panel.barView(0);
    // 34 × 2000 + 28 = 68028.
    QCOMPARE(view->drawing()->size().width(), 68028);
    view->setScrollX(40000);
    view->grab();
    // The painted rectangle follows the scroll offset, so only the 816 columns from x = 40000 are
    // drawn.
    QCOMPARE(view->lastPainted(), QRectF(40000, 0, 816, 128));
    QVERIFY2(view->lastPaintCount().shapes <= fewPieces + 2,
             qPrintable(QString::number(view->lastPaintCount().shapes)));
    QVERIFY(view->lastPaintCount().texts > 20); // numbers and names of the pieces in view
}

// Samples one device-pixel row, 30 px below the canvas top, from 300 px in to 20 px before the
// right edge, scaling by the image's device pixel ratio. Each pixel within 8 per channel of the
// hatch colour or of the ground colour is counted. Both counts must pass 20, so both the lines and
// the gaps between them show.
void PreviewTest::drawing_remnantHatchShows() {
    ShownPanel shown;
    shown.show(entries({{"A1", "1000"}}), params(6096));
    DrawingView* view = shown.panel.barView(0);
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double dpr = image.devicePixelRatio();
    // A row of the remnant, above its "chute" text: the hatch lines (#3a3f4b) on the stock
    // ground (#0d0f14). A renderer that drops patterns leaves the remnant empty.
    const QRect canvas = view->canvasRect();
    const int y = static_cast<int>((canvas.top() + 30) * dpr);
    int hatch = 0;
    int ground = 0;
    for (int x = static_cast<int>((canvas.left() + 300) * dpr);
         x < static_cast<int>((canvas.right() - 20) * dpr); ++x) {
        const QColor c = image.pixelColor(x, y);
        hatch +=
            std::abs(c.red() - 0x3a) < 8 && std::abs(c.green() - 0x3f) < 8 && std::abs(c.blue() - 0x4b) < 8;
        ground +=
            std::abs(c.red() - 0x0d) < 8 && std::abs(c.green() - 0x0f) < 8 && std::abs(c.blue() - 0x14) < 8;
    }
    QVERIFY2(hatch > 20, qPrintable(QStringLiteral("hatch pixels: %1").arg(hatch)));
    QVERIFY2(ground > 20, qPrintable(QStringLiteral("ground pixels: %1").arg(ground)));
}

// Scrolls to 300, then changes the kerf to 3.2, setting both kerf fields. The redraw must keep the
// offset and match, pixel for pixel, what the new layout paints when drawn directly.
void PreviewTest::drawing_viewShowsTheLayoutPainted() {
    ShownPanel shown;
    const auto files = entries({{"A1", "500", 30}, {"B1", "700", 5}});
    shown.show(files, params(25000));
    DrawingView* view = shown.panel.barView(0);
    view->setScrollX(300);
    MergeParams next = params(25000);
    next.kerf = next.kerfRaw = 3.2;
    // The next redraw keeps the scroll position and shows the new layout there.
    shown.panel.showPlan(plan(files, next, Unit::Mm), files, Unit::Mm);
    QCOMPARE(view->scrollX(), 300);
    const QImage shownImage = view->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);

    // The same columns painted straight from the layout, over the box's ground.
    const double dpr = shownImage.devicePixelRatio();
    const QRect canvas = view->canvasRect();
    const BarLayout layout =
        barLayout(plan(files, next, Unit::Mm).bars[0], 25000, "p0", shown.panel.baseWidth(), Unit::Mm);
    QImage expected(qRound(canvas.width() * dpr), qRound(canvas.height() * dpr),
                    QImage::Format_ARGB32_Premultiplied);
    expected.setDevicePixelRatio(dpr);
    // The expected image starts on the box's ground colour, so that antialiased edges blend
    // against the same background as in the view.
    expected.fill(QColor(QStringLiteral("#15181f")));
    {
        QPainter p(&expected);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // Shifting by −300 puts layout x = 300 at the image's left edge, matching the view
        // scrolled by 300.
        p.translate(-300, 0);
        barDrawing(layout)->paint(p, QRectF(300, 0, canvas.width(), canvas.height()));
    }
    int worst = 0;
    const QPoint origin(qRound(canvas.left() * dpr), qRound(canvas.top() * dpr));
    // The first row is left out: the box's rounded corners reach into its two end pixels.
    for (int y = 1; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            // The view image is read at the canvas origin in device pixels. The comparison keeps
            // the largest difference in any channel, and at most 1 is allowed for rounding.
            const QRgb a = shownImage.pixel(origin + QPoint(x, y));
            const QRgb b = expected.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            worst = std::max(worst, d);
        }
    }
    QVERIFY2(worst <= 1, qPrintable(QStringLiteral("largest difference %1").arg(worst)));
}

// The tooltips come from the same layout as the drawing. The centre of each piece box, shifted by
// the canvas origin and minus the scroll offset, must give that piece's title.
void PreviewTest::tooltips_fromDrawnGeometry() {
    ShownPanel shown;
    const auto files = entries({{"A1", "500", 40}});
    const Plan p = plan(files, params(), Unit::Mm);
    shown.show(files, params());
    DrawingView* view = shown.panel.barView(0);
    const BarLayout layout = barLayout(p.bars[0], 0, "p0", shown.panel.baseWidth(), Unit::Mm);
    const QPoint origin = view->canvasRect().topLeft();
    const auto centre = [&](const PieceBox& b) {
        return origin +
               QPoint(static_cast<int>(b.x + b.w / 2) - view->scrollX(), static_cast<int>(b.y + b.h / 2));
    };
    QCOMPARE(view->toolTipAt(centre(layout.pieces[0])),
             QStringLiteral("N° 1 — A1 — 500.00 mm, de 0.00 mm à 500.00 mm"));
    // A point 5 px into the canvas falls on no piece and gives an empty text.
    QCOMPARE(view->toolTipAt(origin + QPoint(5, 5)), QString()); // above the bar, left of the ruler
    // Scrolled to the end, the pointer finds the last piece where it is drawn.
    view->setScrollX(view->maxScrollX());
    const PieceBox& last = layout.pieces.back();
    QCOMPARE(view->toolTipAt(centre(last)), QString::fromStdString(last.title));
    QVERIFY(view->toolTipAt(centre(last)).startsWith(QStringLiteral("N° 40 — A1 (copie 40) — ")));

    // The tooltip event shows it.
    QHelpEvent help(QEvent::ToolTip, centre(last), view->mapToGlobal(centre(last)));
    QApplication::sendEvent(view, &help);
    QTRY_COMPARE(QToolTip::text(), QString::fromStdString(last.title));
}

// Before the window is shown, the panel falls back to a base width of 720. Once shown, the base
// width tracks the bar area's width minus 2, both at 1000 px and after narrowing to 620 px. A
// single unsplit piece is drawn exactly at the base width.
void PreviewTest::baseWidth_followsBarArea() {
    FakeServices services;
    Workbench wb(services);
    TextReader reader;
    reader.add(QStringLiteral("A.nc1"), pieceText("A1", "1000"));
    wb.loader()->setReader(reader.fn());
    // Not shown yet: the bar area has no width.
    wb.handleFiles({QStringLiteral("/x/A.nc1")});
    QTRY_COMPARE(wb.files().size(), std::size_t{1});
    QCOMPARE(wb.previewPanel()->baseWidth(), 720);

    wb.resize(1000, 860);
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    QTRY_COMPARE(wb.previewPanel()->baseWidth(), wb.previewPanel()->barsPreview()->width() - 2);
    QCOMPARE(wb.previewPanel()->baseWidth(), 816);
    wb.resize(620, 860);
    QTRY_COMPARE(wb.previewPanel()->baseWidth(), wb.previewPanel()->barsPreview()->width() - 2);
    QVERIFY(wb.previewPanel()->baseWidth() < 600);
    QCOMPARE(wb.previewPanel()->barView(0)->drawing()->size().width(), wb.previewPanel()->baseWidth());
}

// Sixty bars: only the blocks in view (and a few around) are built; the others are counted by
// their heights, which meet end to end; a keystroke and a resize refill only what is in view.
void PreviewTest::manyBars_buildOnlyThoseInView() {
    FakeServices services;
    Workbench wb(services);
    TextReader reader;
    QStringList paths;
    // Sixty files of one 1000 mm piece each.
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("P%1.nc1").arg(i);
        reader.add(name, pieceText("P" + std::to_string(i), "1000"));
        paths.append(QStringLiteral("/x/") + name);
    }
    wb.loader()->setReader(reader.fn());
    wb.resize(1000, 860);
    wb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wb));
    wb.handleFiles(paths);
    QTRY_COMPARE(wb.files().size(), std::size_t{60});
    auto* stock = wb.findChild<QComboBox*>(QStringLiteral("stockSel"));
    // Two pieces plus a kerf exceed a 1500 mm custom stock, so with splitting on, each piece gets
    // its own bar: 60 bars.
    stock->setCurrentIndex(stock->findData(QStringLiteral("custom"))); // one piece a bar
    wb.findChild<NumberField*>(QStringLiteral("stockCustom"))->setText(QStringLiteral("1500"));
    wb.findChild<QCheckBox*>(QStringLiteral("autoSplit"))->setChecked(true);
    PreviewPanel* panel = wb.previewPanel();
    PlanBars* bars = panel->barsPreview();
    QTRY_COMPARE(panel->barCount(), 60);
    // The blocks must tile the area with no gap or overlap: each top is one past the previous
    // bottom, and the area ends one past the last bottom. Every block that is built must have its
    // header's container exactly on its rectangle and its drawing at the base width. Blocks that
    // are not built are skipped.
    const auto blocksMatch = [&] {
        for (int i = 0; i < panel->barCount(); ++i) {
            if (i > 0 && bars->blockRect(i).top() != bars->blockRect(i - 1).bottom() + 1)
                return false;
            if (BarHeader* header = panel->barHeader(i)) {
                if (header->parentWidget()->geometry() != bars->blockRect(i) ||
                    panel->barView(i)->drawing()->size().width() != panel->baseWidth())
                    return false;
            }
        }
        return bars->height() == bars->blockRect(panel->barCount() - 1).bottom() + 1;
    };
    const auto scrollTo = [&](int bar) {
        // Maps the block's top-left into the scrolled widget's coordinates and scrolls there, so
        // that the block sits at the top of the viewport.
        wb.verticalScrollBar()->setValue(bars->mapTo(wb.widget(), bars->blockRect(bar).topLeft()).y());
        QTest::qWait(50); // the blocks around the view come one per turn of the event loop
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };
    // (the page may still be settling from the plan's last change: scrolled again until it has)
    QTRY_VERIFY((scrollTo(0), blocksMatch() && panel->barView(0)));
    QCOMPARE(panel->barHeader(0)->texts().front(), QStringLiteral("Barre 1"));
    // At the top, the last bar has no view, and fewer than 20 of the 60 blocks are built.
    QVERIFY(!panel->barView(panel->barCount() - 1));
    QVERIFY(bars->builtBlocks() < 20);
    QTRY_VERIFY((scrollTo(59), blocksMatch() && panel->barView(59)));
    QCOMPARE(panel->barHeader(59)->texts().front(), QStringLiteral("Barre 60"));
    QVERIFY(!panel->barView(0));
    QVERIFY(bars->builtBlocks() < 20);
    // A keystroke: the bars in view show the new plan, still without building every block.
    const int shownBefore = panel->barView(59)->drawing()->size().width();
    // With 2500 mm stock, 1000 + 12.7 + 1000 fits, so the pieces pair up into 30 bars.
    wb.findChild<NumberField*>(QStringLiteral("stockCustom"))->setText(QStringLiteral("2500"));
    QTRY_COMPARE(panel->barCount(), 30);
    QTRY_VERIFY((scrollTo(29), blocksMatch() && panel->barView(29)));
    QCOMPARE(panel->barHeader(29)->texts().front(), QStringLiteral("Barre 30"));
    QVERIFY(bars->builtBlocks() < 20);
    // A narrower window: the same, the drawings at the new width.
    wb.resize(700, 860);
    // Waits for the resize timer to run out, which is when the resize is acted on, then flushes
    // the layout before checking the blocks.
    QTRY_VERIFY(!wb.resizeTimer().isActive());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTRY_VERIFY(blocksMatch());
    QVERIFY(panel->baseWidth() < shownBefore);
    QVERIFY(bars->builtBlocks() < 20);
}

// QTEST_MAIN creates the QApplication and runs every private slot in declaration order, each _data
// slot feeding the slot of the same name.
QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
