// The drawings painted from their layouts: what shows where, the same pixels whatever part is
// painted, drawing units that follow the painter's transform (the printed report), plain-text
// tooltips, and bad input that still paints.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <report/bar_layout.h>
#include <report/check_svg.h>
#include <report/preview_svg.h>
#include <report/theme.h>
#include "drawing/bar_header.h"
#include "drawing/drawing.h"
#include "drawing/drawing_view.h"
#include "drawing/rounded_box.h"
#include "gui_support.h"
#include "kit/number_field.h"
#include "kit/qt_text.h"
#include "preview/plan_bars.h"
#include "preview/preview_panel.h"
#include "result/result_panel.h"
#include "support/drawing_fixtures.h"

using namespace korvane;

namespace {

const QColor BOX_BG(0x15, 0x18, 0x1f);

// Pieces 10 mm apart.
Bar makeBar(const std::vector<double>& lengths, double kerf = 10) {
    return test::drawnBar(lengths, kerf);
}
using test::drawnMergedBar;

// The part `visible` of a drawing painted at `scale` device pixels per unit, over the box's ground.
QImage painted(const Drawing& drawing, const QRectF& visible, double scale = 1, PaintCount* count = nullptr) {
    QImage image(qCeil(visible.width() * scale), qCeil(visible.height() * scale), QImage::Format_RGB32);
    image.fill(BOX_BG);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.scale(scale, scale);
    p.translate(-visible.left(), -visible.top());
    const PaintCount c = drawing.paint(p, visible);
    if (count)
        *count = c;
    return image;
}

// A colour at `opacity` over another.
QColor over(const QColor& top, double opacity, const QColor& under) {
    const auto mix = [&](int a, int b) { return qRound(a * opacity + b * (1 - opacity)); };
    return QColor(mix(top.red(), under.red()), mix(top.green(), under.green()),
                  mix(top.blue(), under.blue()));
}

bool near(const QColor& a, const QColor& b, int tol) {
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

int largestDifference(const QImage& a, const QImage& b, const QPoint& at) {
    int worst = 0;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            const QRgb p = a.pixel(at + QPoint(x, y));
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return worst;
}

// A pixel that an outline of the face drawing (#7fa9ff) covers for the most part.
bool bluish(const QColor& c) {
    return c.blue() > 150 && c.blue() > c.red() + 60;
}

// Hatch pixels on a row of the remnant, and how often the row passes from ground to line.
struct Hatch {
    int lines = 0;
    int ground = 0;
    int changes = 0;
};

Hatch hatchOnRow(const QImage& image, int y, int from, int to) {
    Hatch h;
    bool last = false;
    for (int x = from; x < to; ++x) {
        const QColor c = image.pixelColor(x, y);
        // Lines one unit wide at 45° cover their pixels only in part: close to the line colour.
        const bool line = near(c, QColor(0x3a, 0x3f, 0x4b), 24);
        h.lines += line;
        h.ground += near(c, QColor(0x0d, 0x0f, 0x14), 2);
        h.changes += x > from && line != last;
        last = line;
    }
    return h;
}

// What a tooltip shows of its text: rich text as laid out, plain text as it is.
QString shownOf(const QString& tip) {
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

} // namespace

class DrawingTest final : public QObject {
    Q_OBJECT
private slots:
    void drawingText_data();
    void drawingText();
    void plainToolTip_data();
    void plainToolTip();
    void roundedBox_matchesItsPath_data();
    void roundedBox_matchesItsPath();
    void bar_remnantPiecesAndRuler();
    void bar_overflowAndStockEnd();
    void bar_anyPartPaintsLikeTheWhole();
    void bar_unitsFollowThePainterScale();
    void check_bandsLanesHolesAndDashedSeparators();
    void view_tooltipShowsMarkupAsText();
    void view_boxAndPiecesAtAnOffsetInTheWindow();
    void badInput_paintsItsVisiblePartOnly_data();
    void badInput_paintsItsVisiblePartOnly();
    void badInput_farCoordinatesKeepTheirVisiblePart();
    void window_badInputPaintsWithoutADialog();
    void barHeader_saveButtonAtTheRightEnd();
    void labels_widthCoversTheFace_data();
    void labels_widthCoversTheFace();
};

void DrawingTest::drawingText_data() {
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QString>("want");
    QTest::addRow("plain") << QByteArray("POS-12 é N°") << QStringLiteral("POS-12 é N°");
    QTest::addRow("markup kept") << QByteArray("<b>x</b> & y") << QStringLiteral("<b>x</b> & y");
    QTest::addRow("line breaks dropped") << QByteArray("a\r\nb\nc\rd") << QStringLiteral("abcd");
    QTest::addRow("tab is a space") << QByteArray("a\tb") << QStringLiteral("a b");
    QTest::addRow("spaces trimmed, runs made one") << QByteArray("  a   b \t ") << QStringLiteral("a b");
    QTest::addRow("other controls") << QByteArray("a\x01z\x1f", 4) << QStringLiteral("a\uFFFDz\uFFFD");
    QTest::addRow("nul") << QByteArray("a\0b", 3) << QStringLiteral("a\uFFFDb");
    QTest::addRow("only breaks") << QByteArray("\r\n") << QString();
}

void DrawingTest::drawingText() {
    QFETCH(QByteArray, in);
    QFETCH(QString, want);
    QCOMPARE(korvane::drawingText(std::string_view(in.constData(), std::size_t(in.size()))), want);
}

void DrawingTest::plainToolTip_data() {
    QTest::addColumn<QString>("text");
    QTest::addRow("plain") << QStringLiteral("N° 1 — P1 — 500.00 mm, de 0.00 mm à 500.00 mm");
    QTest::addRow("bold tags") << QStringLiteral("N° 1 — <b>x</b> — 500.00 mm");
    QTest::addRow("tags at the start") << QStringLiteral("<i>a</i>");
    QTest::addRow("markup and spaces") << QStringLiteral("<p>a</p>   b  &amp; c");
    QTest::addRow("entity alone") << QStringLiteral("A &amp; B");
    QTest::addRow("comparison") << QStringLiteral("L < 300 > 200");
}

void DrawingTest::plainToolTip() {
    QFETCH(QString, text);
    QCOMPARE(shownOf(korvane::plainToolTip(text)), text);
    if (!Qt::mightBeRichText(text))
        QCOMPARE(korvane::plainToolTip(text), text); // nothing to protect: left as it is
}

void DrawingTest::roundedBox_matchesItsPath_data() {
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("stroke");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRect>("clip");
    const QRect none;
    // Pieces: fractional edges on every side, wide enough for several middle parts, and one
    // narrower than its two rounded ends together (painted as a path).
    QTest::newRow("piece") << QRectF(10.37, 22, 17.1, 50) << 2.0 << 1.2 << 1.0 << none;
    QTest::newRow("piece, other phases") << QRectF(3.91, 21.55, 40.02, 49.3) << 2.0 << 1.2 << 1.0 << none;
    QTest::newRow("wide piece") << QRectF(5.5, 22, 300.25, 50) << 2.0 << 1.2 << 1.0 << none;
    QTest::newRow("narrow piece") << QRectF(7.2, 22, 3.1, 50) << 2.0 << 1.2 << 1.0 << none;
    QTest::newRow("stock ground, no outline") << QRectF(12, 22, 200.6, 50) << 2.0 << 0.0 << 1.0 << none;
    QTest::newRow("drawing box") << QRectF(0.5, 0.5, 299, 139) << 8.0 << 1.0 << 1.0 << none;
    QTest::newRow("cut by a clip") << QRectF(5.3, 22, 300, 50) << 2.0 << 1.2 << 1.0 << QRect(100, 0, 90, 100);
    QTest::newRow("on paper (scaled)") << QRectF(10.37, 22, 17.1, 50) << 2.0 << 1.2 << 2.5 << none;
}

void DrawingTest::roundedBox_matchesItsPath() {
    QFETCH(QRectF, box);
    QFETCH(double, radius);
    QFETCH(double, stroke);
    QFETCH(double, scale);
    QFETCH(QRect, clip);
    const RoundedBoxStyle style{radius, stroke, QColor(79, 140, 255, 71), QColor(0x4f, 0x8c, 0xff)};
    const auto paint = [&](bool kept) {
        QImage image(qCeil(340 * scale), qCeil(160 * scale), QImage::Format_RGB32);
        image.fill(QColor(0x0d, 0x0f, 0x14));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        if (!clip.isNull())
            p.setClipRect(clip);
        p.scale(scale, scale);
        if (kept)
            paintRoundedBox(p, box, style);
        else
            paintRoundedBoxPath(p, box, style);
        return image;
    };
    const QImage path = paint(false);
    const QImage kept = paint(true);
    // Kept parts place the edges on a grid of 1/64 pixel, as fine as the raster engine's own: an
    // edge pixel may come out a few levels apart, never more.
    const int difference = largestDifference(path, kept, QPoint());
    QVERIFY2(difference <= 10, qPrintable(QStringLiteral("largest difference %1").arg(difference)));
    const QPoint inside = (QPointF(box.center().x(), box.top() + box.height() / 2) * scale).toPoint();
    if (clip.isNull() || clip.contains(inside))
        QVERIFY(kept.pixelColor(inside) != QColor(0x0d, 0x0f, 0x14));
}

void DrawingTest::bar_remnantPiecesAndRuler() {
    // 5000 mm on a 6096 mm stock bar at base width 816: the remnant runs from x 660.3 to 802.
    const auto drawing = barDrawing(barLayout(makeBar({5000}), 6096, "p0", 816, Unit::Mm));
    QCOMPARE(drawing->size(), QSize(816, 128));
    const QImage image = painted(*drawing, QRectF(0, 0, 816, 128));

    const Hatch hatch = hatchOnRow(image, 30, 670, 795);
    QVERIFY2(hatch.lines > 15, qPrintable(QString::number(hatch.lines)));
    QVERIFY2(hatch.ground > 60, qPrintable(QString::number(hatch.ground)));
    QVERIFY2(hatch.changes >= 16, qPrintable(QString::number(hatch.changes))); // a line about every 10 px
    QCOMPARE(hatchOnRow(image, 30, 20, 650).lines, 0);

    // The piece: its file's colour at 0.28 over the stock ground, its stroke opaque.
    const QColor blue(0x4f, 0x8c, 0xff);
    QVERIFY(near(image.pixelColor(200, 30), over(blue, 0.28, QColor(0x0d, 0x0f, 0x14)), 2));
    // The stroke, 1.2 units on the rectangle's top edge at y 22, over the two rows it covers.
    QVERIFY(image.pixelColor(200, 21).blue() > 150 && image.pixelColor(200, 22).blue() > 150);
    // Its number and name, white and light grey, centred on the piece (x 337).
    int number = 0;
    int name = 0;
    for (int x = 300; x < 375; ++x) {
        for (int y = 30; y < 46; ++y)
            number += image.pixelColor(x, y).lightness() > 200;
        for (int y = 52; y < 64; ++y)
            name += image.pixelColor(x, y).lightness() > 150;
    }
    QVERIFY(number > 5);
    QVERIFY(name > 5);
    // Outside the pieces and texts, the box's ground is left as it was.
    QCOMPARE(image.pixelColor(5, 5), BOX_BG);
    QCOMPARE(image.pixelColor(400, 120), BOX_BG);
    // The ruler's line under the bar and the end label at the right.
    QVERIFY(!near(image.pixelColor(300, 83), BOX_BG, 3) || !near(image.pixelColor(300, 84), BOX_BG, 3));
    int endLabel = 0;
    for (int x = 740; x < 802; ++x) {
        for (int y = 104; y < 116; ++y)
            endLabel += image.pixelColor(x, y).lightness() > 200;
    }
    QVERIFY(endLabel > 10);
}

void DrawingTest::bar_overflowAndStockEnd() {
    // 7000 mm on 6096 mm: the part beyond the stock bar is tinted red, its end marked.
    const BarLayout layout = barLayout(makeBar({4000, 3000}, 0), 6096, "p0", 816, Unit::Mm);
    const QImage image = painted(*barDrawing(layout), QRectF(0, 0, 816, 128));
    const QColor red(0xe0, 0x67, 0x67);
    QVERIFY(
        near(image.pixelColor(int(layout.overflowX + layout.overflowW / 2), 20), over(red, 0.18, BOX_BG), 2));
    // The marker is 2 units wide: the pixel column starting at its x lies wholly inside it.
    QVERIFY(near(image.pixelColor(int(std::floor(layout.stockEndX)), 76), red, 2));
    int text = 0; // "fin de la barre en stock", ending 4 units left of the marker
    for (int x = int(layout.stockEndX) - 60; x < int(layout.stockEndX) - 4; ++x) {
        for (int y = 3; y < 13; ++y)
            text += near(image.pixelColor(x, y), red, 60);
    }
    QVERIFY(text > 10);
}

void DrawingTest::bar_anyPartPaintsLikeTheWhole() {
    // Sixty pieces over a 25 m stock bar; the long names reach far beyond their pieces, one of
    // them long enough to be drawn in parts.
    Bar bar = makeBar(std::vector<double>(60, 300));
    bar.items[20].name = "A much longer piece name";
    bar.items[30].name = std::string(600, 'N');
    const BarLayout layout = barLayout(bar, 25000, "p0", 816, Unit::Mm);
    const auto drawing = barDrawing(layout);
    const QImage whole = painted(*drawing, QRectF(0, 0, layout.width, layout.height));
    for (const double from : {0.0, 700.0, 1013.0, 1500.0, layout.width - 400}) {
        const QImage part = painted(*drawing, QRectF(from, 0, 400, layout.height));
        // Glyphs drawn from a part of a long text may round their coverage a shade apart.
        const int worst = largestDifference(whole, part, QPoint(int(from), 0));
        QVERIFY2(worst <= 3,
                 qPrintable(QStringLiteral("from %1: largest difference %2").arg(from).arg(worst)));
    }
}

void DrawingTest::bar_unitsFollowThePainterScale() {
    // On paper the drawing is scaled: the hatch, the strokes and the texts grow with it.
    const auto drawing = barDrawing(barLayout(makeBar({5000}), 6096, "p0", 816, Unit::Mm));
    const QImage one = painted(*drawing, QRectF(0, 0, 816, 128));
    const QImage three = painted(*drawing, QRectF(0, 0, 816, 128), 3);
    const Hatch a = hatchOnRow(one, 30, 670, 795);
    const Hatch b = hatchOnRow(three, 90, 3 * 670, 3 * 795);
    QVERIFY2(std::abs(a.changes - b.changes) <= 2,
             qPrintable(QStringLiteral("%1 %2").arg(a.changes).arg(b.changes)));
    QVERIFY(b.lines > 2 * a.lines);
    const auto inkWidth = [](const QImage& image, QRect box) {
        int left = box.right();
        int right = box.left();
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                if (image.pixelColor(x, y).lightness() > 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return right - left;
    };
    // The end label "6096.0 mm", ending at x 802.
    const int w1 = inkWidth(one, QRect(700, 104, 110, 12));
    const int w3 = inkWidth(three, QRect(2100, 312, 330, 36));
    QVERIFY2(w1 > 30 && std::abs(w3 - 3 * w1) <= 6, qPrintable(QStringLiteral("%1 %2").arg(w1).arg(w3)));
}

void DrawingTest::check_bandsLanesHolesAndDashedSeparators() {
    // Three pieces over 392 mm at base width 816: two units per millimetre along the bar.
    const MergedBar bar = drawnMergedBar(
        {98, 196, 98}, {{"AK", {"  v  0.00  0", "  392.00  0", "  392.00  200", "  0.00  200"}},
                        {"IK", {"  v  150.00  50", "  250.00  50", "  250.00  150"}},
                        {"BO", {"  v  50.00  100  20", "  v  340.00  100  40"}}});
    const CheckLayout layout = checkLayout(bar, 816, 1);
    QCOMPARE(layout.lanes.size(), std::size_t{1});
    const QImage image = painted(*checkDrawing(layout), QRectF(0, 0, layout.width, layout.height));
    const CheckLane& lane = layout.lanes[0];
    // A hole's ring on its right edge, its inside the drawing box's ground.
    for (const CheckHole& h : lane.holes) {
        bool ring = false;
        for (int dx = -1; dx <= 1; ++dx) {
            const QColor c = image.pixelColor(int(h.cx + h.r) + dx, int(h.cy));
            ring = ring || (c.green() - c.red() > 60 && c.green() > c.blue());
        }
        QVERIFY(ring);
        QVERIFY(near(image.pixelColor(int(h.cx), int(h.cy)), BOX_BG, 2));
    }
    // The contour's outline along the lane's top (y 40, over the rows 39 and 40 it covers),
    // the inner contour's in amber.
    int outline = 0;
    for (int x = 100; x < 700; ++x)
        outline += bluish(image.pixelColor(x, int(lane.y0) - 1)) && bluish(image.pixelColor(x, int(lane.y0)));
    QVERIFY2(outline > 500, qPrintable(QString::number(outline)));
    // The inner contour's right side at x 516, over the columns 515 and 516, in amber (#e0a940).
    for (const int x : {515, 516}) {
        const QColor c = image.pixelColor(x, int(lane.y0 + 64 - 100 * lane.ys));
        QVERIFY2(c.red() > 120 && c.blue() < 90, qPrintable(c.name()));
    }
    // Dashed separators at x 212 and 604, from y 22 to the bottom: three units on, three off.
    for (const double x : layout.separators) {
        int changes = 0;
        bool last = false;
        for (int y = 23; y < int(layout.height) - 1; ++y) {
            // The column left of the line, half covered, against the same band further left.
            const bool on = !near(image.pixelColor(int(x) - 1, y), image.pixelColor(int(x) - 6, y), 3);
            changes += y > 23 && on != last;
            last = on;
        }
        QVERIFY2(changes > (layout.height - 24) / 3 - 4, qPrintable(QString::number(changes)));
    }
    // The number of each piece above its band.
    int numbers = 0;
    for (int x = 100; x < 130; ++x) {
        for (int y = 3; y < 15; ++y)
            numbers += image.pixelColor(x, y).lightness() > 200;
    }
    QVERIFY(numbers > 5);
}

void DrawingTest::view_tooltipShowsMarkupAsText() {
    Bar bar = makeBar({400, 388});
    bar.items[0].name = "<b>x</b>";
    DrawingView view;
    view.resize(818, 200);
    view.setDrawing(barDrawing(barLayout(bar, 0, "p0", 816, Unit::Mm)));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPoint at = view.canvasRect().topLeft() + QPoint(100, 40);
    const QString title = QStringLiteral("N° 1 — <b>x</b> — 400.00 mm, de 0.00 mm à 400.00 mm");
    QCOMPARE(view.toolTipAt(at), title);
    QHelpEvent help(QEvent::ToolTip, at, view.mapToGlobal(at));
    QApplication::sendEvent(&view, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(shownOf(QToolTip::text()), title);
    QToolTip::hideText();
}

void DrawingTest::view_boxAndPiecesAtAnOffsetInTheWindow() {
    // Inside a window the view paints at its place in the window's buffer: its box, border and
    // pieces come from kept parts there as on their own.
    QWidget window;
    window.resize(900, 260);
    auto* view = new DrawingView(&window);
    view->setGeometry(37, 23, 818, 160);
    view->setDrawing(barDrawing(barLayout(makeBar({400, 388}), 0, "p0", 816, Unit::Mm)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();
    const QPoint origin = view->pos();
    const QColor border(0x2d, 0x32, 0x3d);
    QVERIFY(near(shot.pixelColor(origin + QPoint(0, 80)), border, 4));            // left border
    QVERIFY(near(shot.pixelColor(origin + QPoint(400, 0)), border, 4));           // top border
    QVERIFY(near(shot.pixelColor(origin + QPoint(817, 80)), border, 4));          // right border
    QVERIFY(near(shot.pixelColor(origin + QPoint(400, 3)), BOX_BG, 2));           // the box's ground
    const QPoint piece = origin + view->canvasRect().topLeft() + QPoint(100, 40); // inside piece 1
    QVERIFY(near(shot.pixelColor(piece), over(QColor(0x4f, 0x8c, 0xff), 0.28, QColor(0x0d, 0x0f, 0x14)), 3));
    const QImage alone = view->grab().toImage();
    QCOMPARE(largestDifference(shot, alone, origin), 0);
}

void DrawingTest::badInput_paintsItsVisiblePartOnly_data() {
    QTest::addColumn<int>("pieces");
    QTest::addColumn<double>("length");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("maxShapes");
    QTest::addColumn<int>("maxTexts");
    // Numbers, names and ruler labels of the pieces in view: a few dozen at most.
    QTest::addRow("2 000 pieces") << 2000 << 500.0 << QByteArray("P") << 40 << 80;
    QTest::addRow("names of 10 000 characters")
        << 300 << 500.0 << QByteArray(10000, 'W') + QByteArray("é\x01\n") << 40 << 700;
    QTest::addRow("control characters") << 50 << 500.0 << QByteArray("a\x01\x02\r\n\tb\x7f", 8) << 40 << 80;
    // A bar of a billion millimetres: a hundred thousand ruler positions in a few hundred pixels.
    QTest::addRow("1e9 mm bar") << 1 << 1e9 << QByteArray("P") << 900 << 900;
}

void DrawingTest::badInput_paintsItsVisiblePartOnly() {
    QFETCH(int, pieces);
    QFETCH(double, length);
    QFETCH(QByteArray, name);
    QFETCH(int, maxShapes);
    QFETCH(int, maxTexts);
    Bar bar = makeBar(std::vector<double>(std::size_t(pieces), length));
    for (PlanItem& it : bar.items)
        it.name = name.toStdString();
    const BarLayout layout = barLayout(bar, 0, "p0", 816, Unit::Mm);
    const auto drawing = barDrawing(layout);
    const QRectF middle(std::floor(layout.width / 2), 0, 816, 128);
    for (int round = 0; round < 2; ++round) { // the second paint reuses what the first measured
        PaintCount count;
        const QImage image = painted(*drawing, middle, 1, &count);
        QVERIFY2(count.shapes <= maxShapes, qPrintable(QString::number(count.shapes)));
        QVERIFY2(count.texts <= maxTexts, qPrintable(QString::number(count.texts)));
        QVERIFY(count.shapes > 0);
    }
    // The whole bar's document holds every piece all the same.
    QCOMPARE(qsizetype(QString::fromStdString(barSvg(layout)).count(QStringLiteral("<g>"))),
             qsizetype(pieces));
}

void DrawingTest::badInput_farCoordinatesKeepTheirVisiblePart() {
    // A read-back contour with a point at X 10^300 and one far below its lane, holes at
    // unreadable, infinite and far positions, at zoom 8.
    const std::string far = "1" + std::string(300, '0') + ".00";
    const MergedBar bar = drawnMergedBar(
        {50, 50},
        {{"AK", {"  v  0.00  0", "  50.00  100", "  " + far + "  100", "  50.00  -1e300", "  0.00  0"}},
         {"BO",
          {"  v  25.00  abc  10", "  v  30.00  Infinity  10", "  v  " + far + "  50  10",
           "  v  75.00  50  1e400"}}});
    const CheckLayout layout = checkLayout(bar, 816, 8);
    QCOMPARE(layout.width, 6528.0);
    const auto drawing = checkDrawing(layout);
    const CheckLane& lane = layout.lanes[0];
    PaintCount count;
    const QRectF view(std::floor(16 + 25 * layout.xs) - 400, 0, 816, layout.height);
    const QImage image = painted(*drawing, view, 1, &count);
    QVERIFY(count.shapes < 20);
    // The visible part of the segment from (0, 0) to (50, 100), halfway along it.
    const double x = 16 + 25 * layout.xs - view.left();
    const double y = lane.y0 + 64 - 50 * lane.ys;
    bool stroke = false;
    for (int dy = -1; dy <= 1; ++dy)
        stroke = stroke || bluish(image.pixelColor(int(x), int(y) + dy));
    QVERIFY(stroke);
    // The far point's lane still paints at the far end of the drawing.
    QVERIFY(!painted(*drawing, QRectF(layout.width - 816, 0, 816, layout.height)).isNull());
}

void DrawingTest::window_badInputPaintsWithoutADialog() {
    // Two thousand copies of a piece named with ten thousand characters and control
    // characters: the preview draws the bar and follows a keystroke in the kerf field.
    {
        korvane::test::ShownWindow<> w;
        korvane::test::PieceText many;
        many.pos = std::string(10000, 'N') + "\x01\x02<b>x</b>";
        many.length = "250";
        many.qty = "2000";
        w.reader.add(QStringLiteral("many.nc1"), korvane::test::pieceText(many));
        w.wb.handleFiles({QStringLiteral("/x/many.nc1")});
        QTRY_COMPARE(w.wb.files().size(), std::size_t{1});
        QVERIFY(QTest::qWaitForWindowExposed(&w.wb));
        // The bar's drawing is built once it is in view.
        QTRY_VERIFY(
            (w.wb.ensureWidgetVisible(w.wb.previewPanel()->barsPreview()), w.wb.previewPanel()->barView(0)));
        DrawingView* bar = w.wb.previewPanel()->barView(0);
        QCOMPARE(bar->drawing()->size().width(), 34 * 2000 + 28);
        bar->setScrollX(bar->maxScrollX() / 2);
        QVERIFY(!bar->grab().isNull());
        QVERIFY(bar->lastPaintCount().texts > 0);
        w.find<NumberField>("kerf")->setText(QStringLiteral("3"));
        QVERIFY(!w.wb.grab().isNull());
        QCOMPARE(w.wb.findChildren<QDialog*>().size(), 0);
    }
    // A bar of a billion millimetres beside a piece whose holes read back with an infinite Y
    // and with none: the result draws its faces at zoom 8.
    korvane::test::ShownWindow<> w;
    korvane::test::PieceText odd;
    odd.pos = "ODD";
    odd.extraBlocks = "BO\r\n  v  100.00  Infinity  10.00\r\n  v  120.00  abc  10.00\r\n";
    w.reader.add(QStringLiteral("odd.nc1"), korvane::test::pieceText(odd));
    w.reader.add(QStringLiteral("huge.nc1"), korvane::test::pieceText("LONG", "1000000000"));
    w.wb.handleFiles({QStringLiteral("/x/odd.nc1"), QStringLiteral("/x/huge.nc1")});
    QTRY_COMPARE(w.wb.files().size(), std::size_t{2});
    QVERIFY(QTest::qWaitForWindowExposed(&w.wb));
    QVERIFY(korvane::test::runMergeAndWait(w.wb));
    QVERIFY(w.wb.result());
    ResultPanel* result = w.wb.resultPanel();
    result->zoomChoice()->setCurrentIndex(3);
    DrawingView* faces = result->faceView(0);
    QVERIFY(faces->drawing());
    for (const int x : {0, faces->maxScrollX() / 2, faces->maxScrollX()}) {
        faces->setScrollX(x);
        QVERIFY(!faces->grab().isNull());
    }
    QVERIFY(!w.wb.grab().isNull());
    QCOMPARE(w.wb.findChildren<QDialog*>().size(), 0);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void DrawingTest::barHeader_saveButtonAtTheRightEnd() {
    // Whatever the width, the save button stands at the header's right end: beside the texts,
    // under them, or alone on the last line.
    BarHeader header;
    const QFont font = QApplication::font();
    header.setItems({{QStringLiteral("NEST_HEA200_B1.nc1"), font, Qt::white},
                     {QStringLiteral("3 pièce(s) | 11 642.0 mm / 12 000.0 mm | chute 358.0 mm (3.0 %)"), font,
                      Qt::gray}});
    auto* save = new QPushButton(QStringLiteral("Enregistrer"));
    header.setTrailingWidget(save);
    header.show();
    const int full = header.sizeHint().width();
    for (int width : {full + 200, full, full - 20, 300, 120}) {
        const QByteArray where = "width " + QByteArray::number(width);
        header.resize(width, header.heightForWidth(width));
        const std::vector<QRect> rects = header.itemRects();
        QVERIFY2(save->geometry() == rects.back(), where);
        QVERIFY2(rects.back().right() == width - 1, where);
    }
}

void DrawingTest::labels_widthCoversTheFace_data() {
    QTest::addColumn<bool>("drawn");
    // The estimate is made for Arial's advances, which Liberation Sans shares: measured in that
    // face wherever the tests run, whatever the platform makes of "Arial".
    QTest::addRow("estimate, Arial's measures") << false;
    // The window measures in the face the drawings resolve to, wider ones included (DejaVu Sans
    // where fontconfig has no Arial, or on the offscreen platform on Windows).
    QTest::addRow("drawn, the drawings' face") << true;
}

void DrawingTest::labels_widthCoversTheFace() {
    QFETCH(bool, drawn);
    // The layout keeps labels apart by these widths: no text of the drawing is wider.
    const char* const texts[] = {"pt36",
                                 "MWMW",
                                 "HEA200-POUTRE",
                                 "W12x26",
                                 "Pièce-à-découper",
                                 "illi",
                                 "chute 355.2 mm",
                                 "fin de la barre en stock",
                                 "100",
                                 "12480",
                                 "8' 11-15/16\""};
    QString family = QStringLiteral("Liberation Sans");
    if (drawn) {
        // The first of the drawings' list the system has (under its own name or the one it
        // stands in for), else the generic one.
        family = QFontInfo(QFont(QString::fromUtf8(theme::DRAWING_SANS.back().data()))).family();
        const QString generic = family;
        for (std::size_t i = 0; i + 1 < theme::DRAWING_SANS.size(); ++i) {
            const QFontInfo info{QFont(QString::fromUtf8(theme::DRAWING_SANS[i].data()))};
            if (info.exactMatch() || info.family() != generic) {
                family = info.family();
                break;
            }
        }
    }
    QFont font(family);
    QVERIFY2(QFontInfo(font).family() == family, qPrintable(family + QStringLiteral(" missing")));
    font.setHintingPreference(QFont::PreferNoHinting);
    for (const TextStyle& style :
         {PIECE_NAME_ABOVE_TEXT, PIECE_NAME_TEXT, PIECE_NUM_TEXT, REMNANT_TEXT, STOCK_END_STYLE}) {
        font.setPixelSize(100);
        font.setWeight(static_cast<QFont::Weight>(style.weight));
        const QFontMetricsF metrics(font);
        // The only bold labels are the piece numbers.
        const bool bold = style.weight >= 600;
        for (const char* text : texts) {
            if (bold && QString::fromUtf8(text).toInt() <= 0)
                continue;
            const double real = metrics.horizontalAdvance(QString::fromUtf8(text)) * style.size / 100;
            const double estimate = labelWidth(text, style);
            const QString where = QFontInfo(font).family() + QStringLiteral(" ") + QString::fromUtf8(text);
            if (!drawn) {
                QVERIFY2(real <= estimate, qPrintable(where));
                continue;
            }
            // Measured at another pixel size than here, and advances are kept to 1/64 of a
            // pixel: a hundredth of a unit per character covers the rounding.
            const double width = drawnLabelWidth(text, style);
            QVERIFY2(width >= estimate && real <= width + 0.01 * static_cast<double>(std::strlen(text)),
                     qPrintable(where));
        }
    }
}

QTEST_MAIN(DrawingTest)
#include "drawing_test.moc"
