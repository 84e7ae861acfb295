#include "drawing/rounded_box.h"

#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <utility>

namespace korvane {
namespace {

// Sub-pixel positions told apart per device pixel: a box moves by at most half of one of them.
constexpr int PHASES = 64;
// Columns in a kept middle part; a wider box takes it several times.
constexpr int MIDDLE_WIDTH = 64;
// Taller boxes, and coordinates this far out, are painted as paths.
constexpr double MAX_HEIGHT = 1024;
constexpr double FAR_OUT = 1e7;
// The kept parts start afresh past this many bytes (a few hundred small parts serve a window's
// drawings; a tall box's parts weigh more).
constexpr qsizetype MAX_BYTES = qsizetype{8} << 20;

enum class Part { Left, Right, Middle };

struct PartKey {
    Part part = Part::Middle;
    int edge = 0;   // left or right edge from its end of the part, in 1/PHASES pixel
    int top = 0;    // top edge from the part's first row, in 1/PHASES pixel
    int height = 0; // in 1/PHASES pixel
    double radius = 0;
    double strokeWidth = 0;
    quint64 fill = 0;
    quint64 stroke = 0;
    bool operator==(const PartKey&) const = default;
};

size_t qHash(const PartKey& k, size_t seed = 0) {
    return qHashMulti(seed, static_cast<int>(k.part), k.edge, k.top, k.height, k.radius, k.strokeWidth,
                      k.fill, k.stroke);
}

// The part of a box `width` columns wide and `rows` tall, rendered by the path: the box is
// placed with its edges where the key puts them and reaches far beyond the part's other side.
QImage renderPart(const PartKey& key, const RoundedBoxStyle& style, int width, int rows) {
    QImage image(width, rows, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double edge = static_cast<double>(key.edge) / PHASES;
    const double top = static_cast<double>(key.top) / PHASES;
    const double height = static_cast<double>(key.height) / PHASES;
    const double beyond = width + 2 * style.radius + style.strokeWidth + 4;
    QRectF box;
    switch (key.part) {
    case Part::Left:
        box = QRectF(edge, top, beyond, height);
        break;
    case Part::Right:
        box = QRectF(width - edge - beyond, top, beyond, height);
        break;
    case Part::Middle:
        box = QRectF(-beyond, top, width + 2 * beyond, height);
        break;
    }
    paintRoundedBoxPath(p, box, style);
    p.end();
    // A part with no see-through pixel (the middle of an opaque box) is kept without alpha:
    // the raster engine then copies its rows instead of blending every pixel.
    for (int y = 0; y < rows; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (qAlpha(line[x]) != 255)
                return image;
        }
    }
    image.convertTo(QImage::Format_RGB32);
    return image;
}

const QImage& keptPart(const PartKey& key, const RoundedBoxStyle& style, int width, int rows) {
    static QHash<PartKey, QImage> parts;
    static qsizetype bytes = 0;
    if (auto it = parts.constFind(key); it != parts.constEnd())
        return *it;
    QImage part = renderPart(key, style, width, rows);
    if (bytes + part.sizeInBytes() > MAX_BYTES) {
        parts.clear();
        bytes = 0;
    }
    bytes += part.sizeInBytes();
    return *parts.insert(key, std::move(part));
}

// The drawing units the painter can change: its clip, else its whole device. A widget's
// device transform also holds the widget's place in the window's buffer, which its size does
// not count: the world transform maps units onto the widget itself.
QRectF paintable(const QPainter& p) {
    if (p.hasClipping())
        return p.clipBoundingRect();
    const QPaintDevice* d = p.device();
    return p.worldTransform().inverted().mapRect(QRectF(0, 0, d->width(), d->height()));
}

} // namespace

void paintRoundedBoxPath(QPainter& p, const QRectF& box, const RoundedBoxStyle& style) {
    p.save();
    if (style.fill.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(style.fill);
        p.drawRoundedRect(box, style.radius, style.radius);
    }
    if (style.strokeWidth > 0) {
        QPen pen(style.stroke, style.strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(4);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, style.radius, style.radius);
    }
    p.restore();
}

void paintRoundedBox(QPainter& p, const QRectF& box, const RoundedBoxStyle& style) {
    const QTransform device = p.deviceTransform();
    const double half = style.strokeWidth / 2;
    const bool onGrid = device.type() <= QTransform::TxTranslate && device.dx() == std::round(device.dx()) &&
                        device.dy() == std::round(device.dy()) && p.testRenderHint(QPainter::Antialiasing);
    const bool plain = std::abs(box.left()) < FAR_OUT && std::abs(box.right()) < FAR_OUT &&
                       std::abs(box.top()) < FAR_OUT && std::abs(box.bottom()) < FAR_OUT &&
                       box.height() <= MAX_HEIGHT && box.height() >= 2 * style.radius && style.radius >= half;
    if (!onGrid || !plain) {
        paintRoundedBoxPath(p, box, style);
        return;
    }
    const double x0 = std::floor(box.left() - half);
    const double x1 = std::ceil(box.right() + half);
    const double y0 = std::floor(box.top() - half);
    PartKey key;
    key.top = static_cast<int>(std::lround((box.top() - y0) * PHASES));
    key.height = static_cast<int>(std::lround(box.height() * PHASES));
    key.radius = style.radius;
    key.strokeWidth = style.strokeWidth;
    key.fill = style.fill.rgba64();
    key.stroke = style.strokeWidth > 0 ? static_cast<quint64>(style.stroke.rgba64()) : 0;
    const int rows = static_cast<int>(std::ceil(static_cast<double>(key.top + key.height) / PHASES + half));
    // Past its rounded ends every column of the box is the same.
    const int left = static_cast<int>(std::lround((box.left() - x0) * PHASES));
    const int right = static_cast<int>(std::lround((x1 - box.right()) * PHASES));
    const int leftWidth = static_cast<int>(std::ceil(static_cast<double>(left) / PHASES + style.radius));
    const int rightWidth = static_cast<int>(std::ceil(static_cast<double>(right) / PHASES + style.radius));
    const double xl = x0 + leftWidth;
    const double xr = x1 - rightWidth;
    if (xl > xr) {
        paintRoundedBoxPath(p, box, style);
        return;
    }
    const QRectF area = paintable(p);
    if (x1 < area.left() || x0 > area.right() || y0 > area.bottom() || y0 + rows < area.top())
        return;

    key.part = Part::Left;
    key.edge = left;
    if (xl >= area.left())
        p.drawImage(QPointF(x0, y0), keptPart(key, style, leftWidth, rows));
    key.part = Part::Right;
    key.edge = right;
    if (xr <= area.right())
        p.drawImage(QPointF(xr, y0), keptPart(key, style, rightWidth, rows));
    key.part = Part::Middle;
    key.edge = 0;
    const double from = std::max(xl, std::floor(area.left()));
    const double to = std::min(xr, std::ceil(area.right()));
    if (from >= to)
        return;
    const QImage& middle = keptPart(key, style, MIDDLE_WIDTH, rows);
    for (double x = from; x < to; x += MIDDLE_WIDTH)
        p.drawImage(QPointF(x, y0), middle, QRectF(0, 0, std::min<double>(MIDDLE_WIDTH, to - x), rows));
}

} // namespace korvane
