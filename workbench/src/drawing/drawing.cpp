#include "drawing/drawing.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <report/bar_layout.h>
#include <report/check_svg.h>
#include <report/theme.h>
#include "drawing/rounded_box.h"
#include "kit/qt_text.h"
#include "kit/style.h"

namespace korvane {
namespace {

// ---- Colours, pens and fonts --------------------------------------------------------------

QColor colorOf(std::string_view hex, double opacity = 1) {
    QColor c = themeColor(hex);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

// A drawing's strokes end square on their points and join sharply, as in the SVG documents.
QPen strokePen(std::string_view hex, double width) {
    QPen pen(themeColor(hex), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(4);
    return pen;
}

// The first of the drawings' families that the system has, under its own name or under the
// one it stands in for (Liberation Sans for Arial); the generic family when none is there.
QString drawingFamily() {
    static const QString family = [] {
        const QString generic = QFontInfo(QFont(qs(std::string(theme::DRAWING_SANS.back())))).family();
        for (std::size_t i = 0; i + 1 < theme::DRAWING_SANS.size(); ++i) {
            const QString name = qs(std::string(theme::DRAWING_SANS[i]));
            const QFontInfo info{QFont(name)};
            if (info.exactMatch() || info.family() != generic)
                return info.family();
        }
        return generic;
    }();
    return family;
}

// Qt sizes fonts in whole pixels, and the drawings use half ones (10.5): texts are laid out
// at this many times their size and drawn scaled down by as much.
constexpr double TEXT_SCALE = 2;

// The font of a text style, at TEXT_SCALE times its size in drawing units; made once per style.
const QFont& drawingFont(const TextStyle& style) {
    static std::map<std::pair<double, int>, QFont> fonts;
    const auto key = std::make_pair(style.size, style.weight);
    if (auto it = fonts.find(key); it != fonts.end())
        return it->second;
    QFont font(drawingFamily());
    font.setPixelSize(static_cast<int>(std::lround(style.size * TEXT_SCALE)));
    font.setWeight(static_cast<QFont::Weight>(style.weight));
    font.setKerning(true);
    // Unhinted outlines keep each text's width in proportion to its size, as the SVG
    // documents draw it and whatever the scale: on paper a label keeps its place.
    font.setHintingPreference(QFont::PreferNoHinting);
    return fonts.emplace(key, font).first->second;
}

// The width of the one line of a text, which never wraps: wide enough for any name, and
// Qt lays a line of a given width out at once, where it fits a line to a number of characters
// one character at a time.
constexpr double UNWRAPPED = 1e7;

// A text laid out in its font (at TEXT_SCALE times its size): its glyphs and its width.
struct Shaped {
    QList<QGlyphRun> runs;
    double width = 0;  // drawing units
    double ascent = 0; // font pixels, from the runs' top to the baseline
};

Shaped shape(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(UNWRAPPED);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return {layout.glyphRuns(), line.naturalTextWidth() / TEXT_SCALE, line.ascent()};
}

struct TextKey {
    QString text;
    double size = 0;
    int weight = 0;
    bool operator==(const TextKey&) const = default;
};

size_t qHash(const TextKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.size, key.weight);
}

// Past this many bytes a text is not kept in the store: a drawing lays it out once and draws
// it in parts.
constexpr std::size_t LONG_TEXT = 256;

// The piece numbers, names and ruler labels come back at every keystroke and in every bar:
// each is laid out once for the process. Only texts of ordinary length come here, and the
// store starts afresh past a bound, so it stays small.
const Shaped& shaped(const QString& text, const TextStyle& style) {
    static QHash<TextKey, Shaped> store;
    static constexpr qsizetype MAX_TEXTS = 20000;
    TextKey key{text, style.size, style.weight};
    if (auto it = store.constFind(key); it != store.constEnd())
        return *it;
    if (store.size() >= MAX_TEXTS)
        store.clear();
    Shaped glyphs = shape(text, drawingFont(style));
    return *store.insert(std::move(key), std::move(glyphs));
}

// How many device pixels one drawing unit takes under the painter's transform.
double deviceScale(const QPainter& p) {
    const QTransform t = p.deviceTransform();
    const double s = std::sqrt(std::abs(t.determinant()));
    return s > 0 && std::isfinite(s) ? s : 1;
}

// The remnant's hatch as a pattern brush: a tile of 7 units whose first unit is the line,
// turned by 45° around the drawing's origin, drawn at a few texture pixels per device pixel.
QBrush hatchBrush(double scale) {
    const int k = std::clamp(static_cast<int>(std::ceil(scale * 2)), 2, 24);
    static std::map<int, QBrush> made;
    if (auto it = made.find(k); it != made.end())
        return it->second;
    const int tile = static_cast<int>(BAR_HATCH_TILE) * k;
    QImage image(tile, tile, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The line is stroked on the tile's edge and cut by the tile: half of its width shows.
    const int line = static_cast<int>(std::lround(BAR_HATCH_STROKE / 2 * k));
    QPainter(&image).fillRect(QRect(0, 0, line, tile), themeColor(theme::RULE));
    QBrush brush(image);
    QTransform t;
    t.rotate(45);
    t.scale(1.0 / k, 1.0 / k);
    brush.setTransform(t);
    made.emplace(k, brush);
    return brush;
}

// ---- Texts ----------------------------------------------------------------------------------

// Texts drawn by a drawing. A text of ordinary length comes laid out from the process's store;
// a very long one (a name of thousands of characters) is laid out once for the drawing, and
// only its glyphs in view are drawn, so that it costs its visible part.
class TextPainter {
public:
    // Draws `text` with its anchor at (x, y) when it reaches into `visible`; true when drawn.
    bool draw(QPainter& p, const TextStyle& style, double x, double y, TextAnchor anchor,
              std::string_view utf8, const QRectF& visible) {
        // A character is never wider than its font size and never takes less than a byte of
        // UTF-8: a text that cannot reach the visible columns even so is not looked at.
        const double bound = static_cast<double>(utf8.size()) * style.size;
        if (y - style.size > visible.bottom() || y + style.size < visible.top() ||
            !reaches(start(x, bound, anchor), bound, visible))
            return false;
        if (utf8.size() <= LONG_TEXT) {
            const QString text = drawingText(utf8);
            if (text.isEmpty())
                return false;
            const Shaped& glyphs = shaped(text, style);
            const double left = start(x, glyphs.width, anchor);
            if (!reaches(left, glyphs.width, visible))
                return false;
            const Scaled scaled(p, left, y);
            p.setPen(themeColor(style.color));
            for (const QGlyphRun& run : glyphs.runs)
                p.drawGlyphRun(QPointF(0, -glyphs.ascent), run);
            return true;
        }
        const QTextLayout& layout = laidOut(utf8, drawingFont(style));
        const QTextLine line = layout.lineAt(0);
        const double w = line.naturalTextWidth() / TEXT_SCALE;
        const double left = start(x, w, anchor);
        if (!reaches(left, w, visible))
            return false;
        // The characters in view, two more on each side for glyphs that overhang their advance.
        const int from = std::max(0, line.xToCursor((visible.left() - left) * TEXT_SCALE) - 2);
        const int to = std::min(line.textLength(), line.xToCursor((visible.right() - left) * TEXT_SCALE) + 2);
        if (to <= from)
            return false;
        const Scaled scaled(p, left, y);
        p.setPen(themeColor(style.color));
        for (const QGlyphRun& run : layout.glyphRuns(from, to - from))
            p.drawGlyphRun(QPointF(0, -line.ascent()), run);
        return true;
    }

private:
    // The painter moved to a text's baseline start and scaled to its font's size, until the
    // end of the scope.
    class Scaled {
    public:
        Scaled(QPainter& p, double x, double y)
            : m_p(p) {
            m_p.save();
            m_p.translate(x, y);
            m_p.scale(1 / TEXT_SCALE, 1 / TEXT_SCALE);
        }
        ~Scaled() { m_p.restore(); }
        Scaled(const Scaled&) = delete;
        Scaled& operator=(const Scaled&) = delete;

    private:
        QPainter& m_p;
    };

    static double start(double x, double w, TextAnchor anchor) {
        switch (anchor) {
        case TextAnchor::Start:
            return x;
        case TextAnchor::Middle:
            return x - w / 2;
        case TextAnchor::End:
            return x - w;
        }
        return x;
    }
    static bool reaches(double left, double w, const QRectF& visible) {
        return left + w >= visible.left() && left <= visible.right();
    }

    const QTextLayout& laidOut(std::string_view utf8, const QFont& font) {
        // Copies of one piece share their name: one layout serves them all.
        std::string key = font.key().toStdString();
        key += '\n';
        key += utf8;
        if (auto it = m_long.find(key); it != m_long.end())
            return *it->second;
        auto layout = std::make_unique<QTextLayout>(drawingText(utf8), font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout->setTextOption(option);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(UNWRAPPED);
        line.setPosition(QPointF(0, 0));
        layout->endLayout();
        return *m_long.emplace(std::move(key), std::move(layout)).first->second;
    }

    std::unordered_map<std::string, std::unique_ptr<QTextLayout>> m_long;
};

// ---- Geometry guards ------------------------------------------------------------------------

// Coordinates from a read-back file can be anything a double holds. The raster engine works in
// fixed point, so shapes far outside the view are cut to a box around it first: inside the
// box nothing changes, and the box's own edges lie beyond the view and the strokes.
constexpr double GUARD_MARGIN = 64;
constexpr double FAR = 1e12;

double tame(double v) {
    return std::isnan(v) ? 0 : std::clamp(v, -FAR, FAR);
}

// Sutherland–Hodgman: the closed polygon cut to the box, for its fill.
QPolygonF clipPolygon(const std::vector<XY>& pts, const QRectF& box) {
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(pts.size()));
    for (const XY& p : pts)
        poly.append(QPointF(tame(p.x), tame(p.y)));
    const auto cut = [](const QPolygonF& in, auto inside, auto cross) {
        QPolygonF out;
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QPointF& a = in[(i + in.size() - 1) % in.size()];
            const QPointF& b = in[i];
            if (inside(b)) {
                if (!inside(a))
                    out.append(cross(a, b));
                out.append(b);
            } else if (inside(a)) {
                out.append(cross(a, b));
            }
        }
        return out;
    };
    const auto atX = [](double x) {
        return [x](const QPointF& a, const QPointF& b) {
            return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
        };
    };
    const auto atY = [](double y) {
        return [y](const QPointF& a, const QPointF& b) {
            return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
        };
    };
    poly = cut(
        poly, [&](const QPointF& p) { return p.x() >= box.left(); }, atX(box.left()));
    poly = cut(
        poly, [&](const QPointF& p) { return p.x() <= box.right(); }, atX(box.right()));
    poly = cut(
        poly, [&](const QPointF& p) { return p.y() >= box.top(); }, atY(box.top()));
    poly = cut(
        poly, [&](const QPointF& p) { return p.y() <= box.bottom(); }, atY(box.bottom()));
    return poly;
}

// Liang–Barsky: the open line through the points, each segment cut to the box, for its stroke.
QPainterPath clipPolyline(const std::vector<XY>& pts, const QRectF& box) {
    QPainterPath path;
    bool open = false;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const QPointF a(tame(pts[i - 1].x), tame(pts[i - 1].y));
        const QPointF b(tame(pts[i].x), tame(pts[i].y));
        const double dx = b.x() - a.x();
        const double dy = b.y() - a.y();
        double t0 = 0;
        double t1 = 1;
        bool keep = true;
        const auto edge = [&](double q, double r) {
            if (q == 0) {
                keep = keep && r >= 0;
                return;
            }
            const double t = r / q;
            if (q < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        };
        edge(-dx, a.x() - box.left());
        edge(dx, box.right() - a.x());
        edge(-dy, a.y() - box.top());
        edge(dy, box.bottom() - a.y());
        if (!keep || t0 > t1) {
            open = false;
            continue;
        }
        const QPointF from(a.x() + t0 * dx, a.y() + t0 * dy);
        const QPointF to(a.x() + t1 * dx, a.y() + t1 * dy);
        if (!open || t0 > 0)
            path.moveTo(from);
        path.lineTo(to);
        open = t1 >= 1;
    }
    return path;
}

struct Extent {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

Extent extentOf(const std::vector<XY>& pts) {
    Extent e{pts.front().x, pts.front().y, pts.front().x, pts.front().y};
    for (const XY& p : pts) {
        e.left = std::min(e.left, p.x);
        e.right = std::max(e.right, p.x);
        e.top = std::min(e.top, p.y);
        e.bottom = std::max(e.bottom, p.y);
    }
    return e;
}

bool meets(const Extent& e, const QRectF& r, double margin) {
    return e.right + margin >= r.left() && e.left - margin <= r.right() && e.bottom + margin >= r.top() &&
           e.top - margin <= r.bottom();
}

// A contour or inner contour: an open line whose fill closes it, as an SVG path without "Z".
void paintContour(QPainter& p, const std::vector<XY>& pts, const Extent& e, const QRectF& visible,
                  const QBrush& fill, const QPen& stroke) {
    const QRectF box = visible.adjusted(-GUARD_MARGIN, -GUARD_MARGIN, GUARD_MARGIN, GUARD_MARGIN);
    if (e.left >= box.left() && e.right <= box.right() && e.top >= box.top() && e.bottom <= box.bottom()) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.moveTo(pts.front().x, pts.front().y);
        for (std::size_t i = 1; i < pts.size(); ++i)
            path.lineTo(pts[i].x, pts[i].y);
        p.fillPath(path, fill);
        p.strokePath(path, stroke);
        return;
    }
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);
    area.addPolygon(clipPolygon(pts, box));
    p.fillPath(area, fill);
    p.strokePath(clipPolyline(pts, box), stroke);
}

// ---- The bar drawing ------------------------------------------------------------------------

class BarDrawing final : public Drawing {
public:
    explicit BarDrawing(BarLayout layout)
        : m_layout(std::move(layout)) {
        const auto& pieces = m_layout.pieces;
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            m_ordered = m_ordered && pieces[i].x >= pieces[i - 1].x &&
                        pieces[i].x + pieces[i].w >= pieces[i - 1].x + pieces[i - 1].w;
        }
        for (const PieceBox& piece : m_layout.pieces) {
            const double num = piece.showNum ? 11 * PIECE_NUM_TEXT.size / 2 : 0; // "-2147483648"
            const double name = piece.nameSpot == NameSpot::Inside  ? PIECE_NAME_TEXT.size
                                : piece.nameSpot == NameSpot::Above ? PIECE_NAME_ABOVE_TEXT.size
                                                                    : 0;
            m_textReach = std::max({m_textReach, num, static_cast<double>(piece.name.size()) * name / 2});
        }
    }

    QSize size() const override {
        return {static_cast<int>(std::ceil(m_layout.width)), static_cast<int>(std::ceil(m_layout.height))};
    }

    QString toolTipAt(double x, double y) const override {
        const auto piece = pieceAt(m_layout, x, y);
        return piece ? qs(m_layout.pieces[*piece].title) : QString();
    }

    PaintCount paint(QPainter& p, const QRectF& visible) const override {
        const BarLayout& L = m_layout;
        const double pad = BAR_SVG_PAD;
        const double W = L.width;
        PaintCount count;
        const auto spans = [&](double a, double b) { return b >= visible.left() && a <= visible.right(); };

        // The stock ground, cut a little beyond the view: a bar of thousands of pieces is far
        // wider than the view, and its rounded ends count only where they show.
        p.setPen(Qt::NoPen);
        const double groundLeft = std::max(pad, visible.left() - 2 * BAR_CORNER);
        const double groundRight = std::min(W - pad, visible.right() + 2 * BAR_CORNER);
        if (groundRight > groundLeft) {
            paintRoundedBox(p, QRectF(groundLeft, BAR_SVG_TOP, groundRight - groundLeft, BAR_SVG_BAR_HEIGHT),
                            {BAR_CORNER, 0, themeColor(theme::STOCK_GROUND), {}});
            ++count.shapes;
        }

        if (L.remnant) {
            if (spans(L.remnantX, L.remnantX + L.remnantW)) {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.fillRect(QRectF(L.remnantX, BAR_SVG_TOP, L.remnantW, BAR_SVG_BAR_HEIGHT),
                           hatchBrush(deviceScale(p)));
                ++count.shapes;
            }
            if (!L.remnantText.empty())
                count.texts += m_texts.draw(p, REMNANT_TEXT, L.remnantX + L.remnantW / 2, REMNANT_TEXT.y,
                                            TextAnchor::Middle, L.remnantText, visible);
        }

        if (L.overflow && spans(L.overflowX, L.overflowX + L.overflowW)) {
            p.fillRect(QRectF(L.overflowX, BAR_OVERFLOW_TOP, L.overflowW, BAR_OVERFLOW_HEIGHT),
                       colorOf(theme::ERR, BAR_OVERFLOW_OPACITY));
            ++count.shapes;
        }

        // Pieces lie in bar order, left to right; their texts reach at most m_textReach beyond
        // their rectangles.
        const double reach = m_textReach + PIECE_STROKE;
        auto piece =
            m_ordered
                ? std::partition_point(L.pieces.begin(), L.pieces.end(),
                                       [&](const PieceBox& b) { return b.x + b.w + reach < visible.left(); })
                : L.pieces.begin();
        for (; piece != L.pieces.end() && (!m_ordered || piece->x - reach <= visible.right()); ++piece) {
            const PieceBox& b = *piece;
            if (spans(b.x - PIECE_STROKE, b.x + b.w + PIECE_STROKE)) {
                paintRoundedBox(
                    p, QRectF(b.x, b.y, b.w, b.h),
                    {BAR_CORNER, PIECE_STROKE, colorOf(b.color, PIECE_FILL_OPACITY), themeColor(b.color)});
                ++count.shapes;
            }
            const double cx = b.x + b.w / 2;
            if (b.showNum)
                count.texts += m_texts.draw(p, PIECE_NUM_TEXT, cx, PIECE_NUM_TEXT.y, TextAnchor::Middle,
                                            std::to_string(b.num), visible);
            if (b.nameSpot == NameSpot::Inside)
                count.texts += m_texts.draw(p, PIECE_NAME_TEXT, cx, PIECE_NAME_TEXT.y, TextAnchor::Middle,
                                            b.name, visible);
            else if (b.nameSpot == NameSpot::Above)
                count.texts += m_texts.draw(p, PIECE_NAME_ABOVE_TEXT, cx, PIECE_NAME_ABOVE_TEXT.y,
                                            TextAnchor::Middle, b.name, visible);
        }

        if (L.overflow) {
            if (spans(L.stockEndX - BAR_STOCK_END_STROKE, L.stockEndX + BAR_STOCK_END_STROKE)) {
                p.setPen(strokePen(theme::ERR, BAR_STOCK_END_STROKE));
                p.drawLine(QPointF(L.stockEndX, BAR_STOCK_END_TOP),
                           QPointF(L.stockEndX, BAR_STOCK_END_BOTTOM));
                ++count.shapes;
            }
            count.texts += m_texts.draw(p, STOCK_END_STYLE, L.stockEndX - BAR_STOCK_END_TEXT_GAP,
                                        STOCK_END_STYLE.y, TextAnchor::End, STOCK_END_TEXT, visible);
        }

        p.setPen(strokePen(theme::RULE, 1));
        p.drawLine(QPointF(std::max(pad, visible.left() - 1), RULER_Y),
                   QPointF(std::min(W - pad, visible.right() + 1), RULER_Y));
        ++count.shapes;
        // Marks closer than a device pixel to the last one drawn are left out: only a bar of
        // absurd length has them, and they would cost their number without showing.
        const double scale = deviceScale(p);
        double lastPixel = -1;
        const QPen tick = strokePen(theme::TICK, 1);
        for (const RulerMark& m : L.ruler) {
            const TextAnchor anchor = m.first ? TextAnchor::Start : TextAnchor::Middle;
            const double pixel = std::floor(m.x * scale);
            if (m.x + 40 * RULER_TEXT.size < visible.left() || m.x - 40 * RULER_TEXT.size > visible.right() ||
                pixel == lastPixel)
                continue;
            lastPixel = pixel;
            if (spans(m.x - 1, m.x + 1)) {
                p.setPen(tick);
                p.drawLine(QPointF(m.x, RULER_Y), QPointF(m.x, RULER_TICK_BOTTOM));
                ++count.shapes;
            }
            count.texts += m_texts.draw(p, RULER_TEXT, m.x, RULER_TEXT.y, anchor, m.label, visible);
        }

        if (spans(W - pad - 1, W - pad + 1)) {
            p.setPen(strokePen(theme::TEXT, 1));
            p.drawLine(QPointF(W - pad, RULER_Y), QPointF(W - pad, RULER_END_BOTTOM));
            ++count.shapes;
        }
        count.texts +=
            m_texts.draw(p, RULER_END_TEXT, W - pad, RULER_END_TEXT.y, TextAnchor::End, L.endLabel, visible);
        return count;
    }

private:
    BarLayout m_layout;
    double m_textReach = 0; // how far a piece's texts can reach beyond its rectangle, at most
    bool m_ordered = true;  // pieces left to right, as a plan lays them out: found by search
    mutable TextPainter m_texts;
};

// ---- The face drawing -----------------------------------------------------------------------

class CheckDrawing final : public Drawing {
public:
    explicit CheckDrawing(CheckLayout layout)
        : m_layout(std::move(layout)) {
        const auto& bands = m_layout.bands;
        for (std::size_t i = 1; i < bands.size(); ++i) {
            m_ordered = m_ordered && bands[i].x >= bands[i - 1].x &&
                        bands[i].x + bands[i].w >= bands[i - 1].x + bands[i - 1].w;
        }
        m_ordered = m_ordered && std::is_sorted(m_layout.separators.begin(), m_layout.separators.end());
        for (const CheckLane& lane : m_layout.lanes) {
            std::vector<Extent> contours;
            std::vector<Extent> inner;
            for (const auto& c : lane.contours)
                contours.push_back(c.empty() ? Extent{} : extentOf(c));
            for (const auto& c : lane.inner)
                inner.push_back(c.empty() ? Extent{} : extentOf(c));
            m_contours.push_back(std::move(contours));
            m_inner.push_back(std::move(inner));
        }
    }

    QSize size() const override {
        return {static_cast<int>(std::ceil(m_layout.width)), static_cast<int>(std::ceil(m_layout.height))};
    }

    QString toolTipAt(double x, double y) const override {
        const CheckHole* hole = holeAt(m_layout, x, y);
        return hole ? qs(hole->title) : QString();
    }

    PaintCount paint(QPainter& p, const QRectF& visible) const override {
        const CheckLayout& L = m_layout;
        PaintCount count;
        const auto spans = [&](double a, double b) { return b >= visible.left() && a <= visible.right(); };

        // Bands lie in bar order; their numbers reach at most a few characters beyond them.
        const double reach = 11 * BAND_NUM_TEXT.size / 2;
        auto band =
            m_ordered
                ? std::partition_point(L.bands.begin(), L.bands.end(),
                                       [&](const CheckBand& b) { return b.x + b.w + reach < visible.left(); })
                : L.bands.begin();
        p.setPen(Qt::NoPen);
        for (; band != L.bands.end() && (!m_ordered || band->x - reach <= visible.right()); ++band) {
            const CheckBand& b = *band;
            if (spans(b.x, b.x + b.w)) {
                p.fillRect(QRectF(b.x, b.y, b.w, b.h), colorOf(b.color, CHECK_BAND_OPACITY));
                ++count.shapes;
            }
            if (b.showNum)
                count.texts += m_texts.draw(p, BAND_NUM_TEXT, b.x + b.w / 2, BAND_NUM_TEXT.y,
                                            TextAnchor::Middle, std::to_string(b.num), visible);
        }

        const QBrush contourFill(colorOf(theme::ACCENT, CONTOUR_FILL_OPACITY));
        const QPen contourPen = strokePen(theme::CONTOUR, CONTOUR_STROKE);
        const QBrush innerFill(themeColor(theme::DRAWING_BG));
        const QPen innerPen = strokePen(theme::WARN, CONTOUR_STROKE);
        const QPen holePen = strokePen(theme::OK, HOLE_STROKE);
        for (std::size_t l = 0; l < L.lanes.size(); ++l) {
            const CheckLane& lane = L.lanes[l];
            count.texts += m_texts.draw(p, LANE_TITLE_TEXT, CHECK_PAD, lane.y0 + LANE_TITLE_TEXT.y,
                                        TextAnchor::Start, lane.title, visible);
            for (std::size_t i = 0; i < lane.contours.size(); ++i) {
                if (!lane.contours[i].empty() && meets(m_contours[l][i], visible, CONTOUR_STROKE)) {
                    paintContour(p, lane.contours[i], m_contours[l][i], visible, contourFill, contourPen);
                    ++count.shapes;
                }
            }
            for (std::size_t i = 0; i < lane.inner.size(); ++i) {
                if (!lane.inner[i].empty() && meets(m_inner[l][i], visible, CONTOUR_STROKE)) {
                    paintContour(p, lane.inner[i], m_inner[l][i], visible, innerFill, innerPen);
                    ++count.shapes;
                }
            }
            p.setPen(holePen);
            p.setBrush(innerFill);
            for (const CheckHole& h : lane.holes) {
                const double r = h.r + HOLE_STROKE;
                if (h.cx + r >= visible.left() && h.cx - r <= visible.right() && h.cy + r >= visible.top() &&
                    h.cy - r <= visible.bottom()) {
                    p.drawEllipse(QPointF(h.cx, h.cy), h.r, h.r);
                    ++count.shapes;
                }
            }
        }

        QPen dashed = strokePen(theme::TICK, 1);
        dashed.setDashPattern({SEPARATOR_DASH, SEPARATOR_DASH});
        p.setPen(dashed);
        auto x = m_ordered ? std::lower_bound(L.separators.begin(), L.separators.end(), visible.left() - 1)
                           : L.separators.begin();
        for (; x != L.separators.end() && (!m_ordered || *x <= visible.right() + 1); ++x) {
            if (spans(*x - 1, *x + 1)) {
                p.drawLine(QPointF(*x, CHECK_BAND_TOP), QPointF(*x, L.height));
                ++count.shapes;
            }
        }
        return count;
    }

private:
    CheckLayout m_layout;
    std::vector<std::vector<Extent>> m_contours; // per lane, per contour
    std::vector<std::vector<Extent>> m_inner;
    // Bands and separators left to right, as a plan lays pieces out: found by search; in any
    // other order (a hand-made result), all are looked at.
    bool m_ordered = true;
    mutable TextPainter m_texts;
};

} // namespace

std::shared_ptr<const Drawing> barDrawing(BarLayout layout) {
    return std::make_shared<BarDrawing>(std::move(layout));
}

std::shared_ptr<const Drawing> checkDrawing(CheckLayout layout) {
    return std::make_shared<CheckDrawing>(std::move(layout));
}

double drawnLabelWidth(std::string_view text, const TextStyle& style) {
    const double estimate = labelWidth(text, style);
    // Past the store's texts, the bound the painter culls with: no character is wider than
    // the font size.
    if (text.size() > LONG_TEXT)
        return std::max(estimate, static_cast<double>(text.size()) * style.size);
    return std::max(estimate, shaped(drawingText(text), style).width);
}

QString drawingText(std::string_view utf8) {
    const QString in = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    bool plain = !in.startsWith(u' ') && !in.endsWith(u' ') && !in.contains(QStringLiteral("  "));
    for (qsizetype i = 0; plain && i < in.size(); ++i)
        plain = in[i].unicode() >= 0x20;
    if (plain)
        return in;
    QString out;
    out.reserve(in.size());
    for (const QChar c : in) {
        const char16_t u = c.unicode();
        if (u == '\n' || u == '\r')
            continue;
        const QChar shown = u == '\t' ? QChar(u' ') : u < 0x20 ? QChar(QChar::ReplacementCharacter) : c;
        if (shown == u' ' && (out.isEmpty() || out.back() == u' '))
            continue;
        out.append(shown);
    }
    if (out.endsWith(u' '))
        out.chop(1);
    return out;
}

} // namespace korvane
