#include <workbench/svg_view.h>

#include <QCoreApplication>
#include <QFuture>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QThread>
#include <QThreadPool>
#include <QToolTip>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <report/theme.h>
#include <workbench/style.h>
#include <workbench/svg_render.h>

namespace korvane {
namespace {

constexpr int BORDER = 1;
constexpr int PAD_Y = 6; // above and below the drawing, none at the sides
constexpr int RADIUS = 8;
constexpr int PARAGRAPH_PAD = 10;
constexpr int SCROLL_BAR_HEIGHT = 12;
constexpr std::string_view DRAWING_BG = "#15181f";

const QFont& paragraphFont() {
    static const QFont font = themeFont(12);
    return font;
}

const QString& scrollBarSheet() {
    static const QString sheet = thinScrollBarSheet(themeColor(DRAWING_BG));
    return sheet;
}

// Text is what costs most when librsvg draws (each label is laid out and its glyph outlines
// filled at every draw), so a wide region is cut into side-by-side strips drawn at the same
// time, each from the document of its own columns. A strip draws the whole document clipped
// to its pixels, so the seams are exact.
constexpr int MIN_STRIP_WIDTH = 200;

QThreadPool& stripPool() {
    // Owned by the application, so that its threads are joined before the process ends.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
        // Each thread keeps its own font map: let the threads live rather than load fonts again.
        pool->setExpiryTimeout(-1);
    }
    return *pool;
}

} // namespace

QString thinScrollBarSheet(const QColor& background) {
    // The colours of the column's own scroll bar, turned on its side.
    return QStringLiteral(
               "QScrollBar:horizontal { background: %1; height: %3px; margin: 0; border: none; }"
               "QScrollBar::handle:horizontal { background: %2; border-radius: 4px; min-width: 30px; margin: "
               "2px; }"
               "QScrollBar::handle:horizontal:hover { background: %4; }"
               "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
               "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }")
        .arg(background.name(), themeColor(theme::BORDER).name())
        .arg(SCROLL_BAR_HEIGHT)
        .arg(themeColor(theme::MUTED).name());
}

int drawingBaseWidth(int innerWidth) {
    return innerWidth > 0 ? std::max(innerWidth - 2, 300) : 720;
}

SvgView::SvgView(QWidget* parent)
    : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

SvgView::~SvgView() = default;

QSize SvgView::drawingSize() const {
    return m_source ? m_source->size() : QSize();
}

int SvgView::contentHeight() const {
    if (m_source)
        return drawingSize().height();
    if (m_paragraph.isEmpty())
        return 0;
    return QFontMetrics(paragraphFont()).height() + 2 * PARAGRAPH_PAD;
}

bool SvgView::needsScrollBar(int width) const {
    return m_source && drawingSize().width() > width - 2 * BORDER;
}

int SvgView::scrollBarHeight() const {
    return SCROLL_BAR_HEIGHT;
}

int SvgView::heightForWidth(int width) const {
    return 2 * BORDER + 2 * PAD_Y + contentHeight() + (needsScrollBar(width) ? scrollBarHeight() : 0);
}

QSize SvgView::sizeHint() const {
    const int w = m_source ? drawingSize().width() + 2 * BORDER : 300;
    return {w, heightForWidth(w)};
}

QSize SvgView::minimumSizeHint() const {
    return {60, heightForWidth(width())};
}

QRect SvgView::canvasRect() const {
    return {BORDER, BORDER + PAD_Y, std::max(0, width() - 2 * BORDER), contentHeight()};
}

int SvgView::scrollX() const {
    return m_scrollX;
}

int SvgView::maxScrollX() const {
    return m_source ? std::max(0, drawingSize().width() - canvasRect().width()) : 0;
}

void SvgView::setScrollX(int x) {
    x = std::clamp(x, 0, maxScrollX());
    if (m_scrollBar && m_scrollBar->value() != x)
        m_scrollBar->setValue(x); // comes back through valueChanged
    if (x == m_scrollX)
        return;
    m_scrollX = x;
    m_tileFresh = false;
    update();
}

void SvgView::changed() {
    m_tileFresh = false;
    updateGeometry();
    updateScrollBar();
    update();
}

void SvgView::setSource(std::shared_ptr<const SvgSource> source) {
    const QSize before = drawingSize();
    m_pending.reset();
    m_source = std::move(source);
    m_paragraph.clear();
    if (drawingSize() != before || !m_source)
        changed();
    else {
        m_tileFresh = false;
        update();
    }
}

void SvgView::setParagraph(const QString& text) {
    m_source.reset();
    m_paragraph = text;
    m_pending.reset();
    m_tile = QImage();
    m_tileSvg.clear();
    changed();
}

void SvgView::clear() {
    m_source.reset();
    m_paragraph.clear();
    m_pending.reset();
    m_tile = QImage();
    m_tileSvg.clear();
    m_tileSvg.shrink_to_fit();
    changed();
}

void SvgView::updateScrollBar() {
    const bool needed = needsScrollBar(width());
    if (needed && !m_scrollBar) {
        m_scrollBar = new QScrollBar(Qt::Horizontal, this);
        m_scrollBar->setStyleSheet(scrollBarSheet());
        m_scrollBar->setFocusPolicy(Qt::NoFocus);
        m_scrollBar->setSingleStep(34);
        connect(m_scrollBar, &QScrollBar::valueChanged, this, &SvgView::setScrollX);
    }
    if (m_scrollBar) {
        const QRect canvas = canvasRect();
        m_scrollBar->setGeometry(BORDER, height() - BORDER - scrollBarHeight(), canvas.width(),
                                 scrollBarHeight());
        m_scrollBar->setRange(0, maxScrollX());
        m_scrollBar->setPageStep(std::max(1, canvas.width()));
        m_scrollBar->setVisible(needed);
    }
    setScrollX(m_scrollX); // clamped to the new width
}

void SvgView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_tileFresh = false;
    const bool had = m_scrollBar && !m_scrollBar->isHidden();
    updateScrollBar();
    if (had != needsScrollBar(width()))
        updateGeometry(); // the height follows the scroll bar
}

void SvgView::wheelEvent(QWheelEvent* event) {
    // Sideways wheels and shift with the wheel scroll the drawing; an ordinary wheel scrolls
    // the column as everywhere else in the window.
    QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 2 : event->pixelDelta();
    int dx = delta.x();
    if (dx == 0 && (event->modifiers() & Qt::ShiftModifier))
        dx = delta.y();
    if (dx == 0 || maxScrollX() == 0) {
        event->ignore();
        return;
    }
    setScrollX(m_scrollX - dx);
    event->accept();
}

QString SvgView::toolTipAt(const QPoint& pos) const {
    const QRect canvas = canvasRect();
    if (!m_source || !canvas.contains(pos))
        return {};
    return m_source->toolTipAt(m_scrollX + (pos.x() - canvas.left()) + 0.5, (pos.y() - canvas.top()) + 0.5);
}

bool SvgView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}

// One region being rasterised. Its strips run on the pool and write into `image`; the record
// lives as long as a strip still runs, whoever let go of it meanwhile.
struct SvgView::Tile {
    QImage image;
    std::string svg; // the document of the whole region
    const SvgSource* source = nullptr;
    int scrollX = 0;
    std::vector<QFuture<void>> strips;

    void wait() {
        // A strip not started yet is run here rather than waited for.
        for (auto& f : strips)
            f.waitForFinished();
        strips.clear();
    }
};

namespace {

// Starts drawing the region of `width` drawing units from x, cut into strips. With
// `here`, the first strip is drawn on this thread and the call returns when all are done.
std::shared_ptr<SvgView::Tile> startTile(std::shared_ptr<const SvgSource> source, std::string svg, double x,
                                         int width, const QSize& pixels, double dpr, bool here) {
    auto tile = std::make_shared<SvgView::Tile>();
    tile->image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    tile->image.fill(Qt::transparent);
    tile->image.setDevicePixelRatio(dpr);
    tile->svg = std::move(svg);
    // Taken once, here: the strips write through this pointer, never through the image.
    std::uint8_t* bits = tile->image.bits();
    const int stride = static_cast<int>(tile->image.bytesPerLine());
    const int height = pixels.height();
    const int count = std::clamp(width / MIN_STRIP_WIDTH, 1, stripPool().maxThreadCount());
    std::function<void()> first;
    for (int i = 0; i < count; ++i) {
        const int from = pixels.width() * i / count;
        const int to = pixels.width() * (i + 1) / count;
        auto job = [source, tile, bits, stride, height, from, to, x, dpr, whole = count == 1] {
            const SvgSpan span{x + from / dpr, x + to / dpr};
            const auto doc = SvgDocument::parse(whole ? tile->svg : source->svg(span));
            if (!doc)
                return;
            const PixelBuffer buffer{bits + static_cast<std::ptrdiff_t>(from) * 4, to - from, height, stride};
            doc->render(buffer, SvgViewport{span.from, 0, dpr});
        };
        if (i == 0 && here)
            first = std::move(job);
        else
            tile->strips.push_back(QtConcurrent::run(&stripPool(), std::move(job)));
    }
    if (here) {
        first();
        tile->wait();
    }
    return tile;
}

} // namespace

void SvgView::adopt(std::shared_ptr<Tile> tile) {
    tile->wait();
    m_tile = tile->image;
    m_tileSvg = std::move(tile->svg);
    ++m_renderCount;
}

void SvgView::prefetch() {
    const QRect canvas = canvasRect();
    if (!m_source || canvas.isEmpty())
        return;
    const double dpr = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::ceil(canvas.width() * dpr)),
                       static_cast<int>(std::ceil(canvas.height() * dpr)));
    const bool sameGrid = m_tile.size() == pixels && m_tile.devicePixelRatio() == dpr;
    if (m_tileFresh && sameGrid && m_tileSource == m_source.get() && m_tileScrollX == m_scrollX)
        return;
    const double x = m_scrollX;
    std::string svg = m_source->svg(SvgSpan{x, x + canvas.width()});
    if (sameGrid && svg == m_tileSvg) {
        m_tileSource = m_source.get();
        m_tileScrollX = m_scrollX;
        m_tileFresh = true;
        return;
    }
    m_pending = startTile(m_source, std::move(svg), x, canvas.width(), pixels, dpr, false);
    m_pending->source = m_source.get();
    m_pending->scrollX = m_scrollX;
}

void SvgView::ensureRendered() {
    const QRect canvas = canvasRect();
    if (!m_source || canvas.isEmpty()) {
        m_pending.reset();
        m_tile = QImage();
        return;
    }
    const double dpr = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::ceil(canvas.width() * dpr)),
                       static_cast<int>(std::ceil(canvas.height() * dpr)));
    const bool sameGrid = m_tile.size() == pixels && m_tile.devicePixelRatio() == dpr;
    if (m_tileFresh && sameGrid && m_tileSource == m_source.get() && m_tileScrollX == m_scrollX)
        return;
    m_tileSource = m_source.get();
    m_tileScrollX = m_scrollX;
    m_tileFresh = true;
    if (auto pending = std::move(m_pending);
        pending && pending->source == m_source.get() && pending->scrollX == m_scrollX &&
        pending->image.size() == pixels && pending->image.devicePixelRatio() == dpr) {
        adopt(std::move(pending)); // started when the drawing was set, drawn meanwhile
        return;
    }
    const double x = m_scrollX;
    std::string svg = m_source->svg(SvgSpan{x, x + canvas.width()});
    if (sameGrid && svg == m_tileSvg)
        return; // the same picture
    adopt(startTile(m_source, std::move(svg), x, canvas.width(), pixels, dpr, true));
}

void SvgView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(themeColor(theme::BORDER), 1));
    p.setBrush(themeColor(DRAWING_BG));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), RADIUS, RADIUS);
    const QRect canvas = canvasRect();
    if (m_source) {
        ensureRendered();
        if (!m_tile.isNull())
            p.drawImage(canvas.topLeft(), m_tile);
    } else if (!m_paragraph.isEmpty()) {
        p.setFont(paragraphFont());
        p.setPen(themeColor(theme::MUTED));
        p.drawText(canvas.adjusted(PARAGRAPH_PAD, PARAGRAPH_PAD, -PARAGRAPH_PAD, -PARAGRAPH_PAD),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_paragraph);
    }
}

} // namespace korvane
