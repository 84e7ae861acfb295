/*
 * Shows either a Drawing or a one-line muted paragraph inside a rounded, bordered box, and scrolls
 * the drawing sideways when it is wider than the box. The height follows the width: borders,
 * vertical padding and content height, plus a scroll bar's height when the drawing overflows.
 * setDrawing, setParagraph and clear swap the content and then update geometry, scroll bar and
 * paint. m_scrollX is the one scroll position: the scroll bar and the wheel set it through
 * setScrollX, and painting and tooltips shift drawing units by it.
 */
#include "drawing/drawing_view.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

#include <report/theme.h>
#include "drawing/rounded_box.h"
#include "kit/qt_text.h"
#include "kit/style.h"

namespace korvane {
namespace {

constexpr int BORDER = 1;
constexpr int PAD_Y = 6; // above and below the drawing, none at the sides
constexpr int RADIUS = 8;
constexpr int PARAGRAPH_PAD = 10;
constexpr int SCROLL_BAR_HEIGHT = 12;

const QFont& paragraphFont() {
    static const QFont font = themeFont(12);
    return font;
}

const QString& scrollBarSheet() {
    static const QString sheet = thinScrollBarSheet(themeColor(theme::DRAWING_BG));
    return sheet;
}

} // namespace

// The %1 background and %2 handle colours are filled first, so the bar's height fills %3 and the
// muted hover colour fills %4.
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

// Two pixels are left for the border, with a floor of 300: 250 gives 300 and 800 gives 798. A
// width of zero or less is treated as not yet known and gives 720.
int drawingBaseWidth(int innerWidth) {
    return innerWidth > 0 ? std::max(innerWidth - 2, 300) : 720;
}

DrawingView::DrawingView(QWidget* parent)
    : QWidget(parent) {
    // Fixed vertical policy with height-for-width, so layouts ask heightForWidth for the height
    // instead of stretching the view.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

DrawingView::~DrawingView() = default;

QSize DrawingView::drawingSize() const {
    return m_drawing ? m_drawing->size() : QSize();
}

// A drawing wins over a paragraph. A paragraph takes one line of its font plus padding, and an
// empty view takes 0.
int DrawingView::contentHeight() const {
    if (m_drawing)
        return drawingSize().height();
    if (m_paragraph.isEmpty())
        return 0;
    return QFontMetrics(paragraphFont()).height() + 2 * PARAGRAPH_PAD;
}

// Only the borders are taken from the width. At width 500 the inner width is 498, so a drawing 600
// wide needs the bar.
bool DrawingView::needsScrollBar(int width) const {
    return m_drawing && drawingSize().width() > width - 2 * BORDER;
}

// A 600×100 drawing at width 500 gives 2 + 12 + 100 + 12 = 126.
int DrawingView::heightForWidth(int width) const {
    return 2 * BORDER + 2 * PAD_Y + contentHeight() + (needsScrollBar(width) ? SCROLL_BAR_HEIGHT : 0);
}

// The same sum for a drawing size that is not shown yet. An empty size is counted as a paragraph
// line, not as zero.
int DrawingView::heightFor(QSize drawingSize, int width) {
    if (drawingSize.isEmpty())
        return 2 * BORDER + 2 * PAD_Y + QFontMetrics(paragraphFont()).height() + 2 * PARAGRAPH_PAD;
    return 2 * BORDER + 2 * PAD_Y + drawingSize.height() +
           (drawingSize.width() > width - 2 * BORDER ? SCROLL_BAR_HEIGHT : 0);
}

// The hint is wide enough for the whole drawing, so at that width no scroll bar is added.
QSize DrawingView::sizeHint() const {
    const int w = m_drawing ? drawingSize().width() + 2 * BORDER : 300;
    return {w, heightForWidth(w)};
}

QSize DrawingView::minimumSizeHint() const {
    return {60, heightForWidth(width())};
}

QRect DrawingView::canvasRect() const {
    return {BORDER, BORDER + PAD_Y, std::max(0, width() - 2 * BORDER), contentHeight()};
}

// With a drawing 600 wide in a canvas 498 wide, the scroll stops at 102.
int DrawingView::maxScrollX() const {
    return m_drawing ? std::max(0, drawingSize().width() - canvasRect().width()) : 0;
}

// setValue emits valueChanged at once, which re-enters with the same x and stores it. This outer
// call then returns at the equality check.
void DrawingView::setScrollX(int x) {
    x = std::clamp(x, 0, maxScrollX());
    if (m_scrollBar && m_scrollBar->value() != x)
        m_scrollBar->setValue(x); // comes back through valueChanged
    if (x == m_scrollX)
        return;
    m_scrollX = x;
    update();
}

void DrawingView::changed() {
    updateGeometry();
    updateScrollBar();
    update();
}

void DrawingView::setDrawing(std::shared_ptr<const Drawing> drawing) {
    const QSize before = drawingSize();
    const bool hadParagraph = !m_paragraph.isEmpty();
    m_drawing = std::move(drawing);
    m_paragraph.clear();
    // Replacing a drawing with one of the same size only repaints. A size change, a null drawing
    // or a replaced paragraph can change the height and the bar.
    if (drawingSize() != before || !m_drawing || hadParagraph)
        changed();
    else
        update();
}

void DrawingView::setParagraph(const QString& text) {
    m_drawing.reset();
    m_paragraph = text;
    changed();
}

void DrawingView::clear() {
    m_drawing.reset();
    m_paragraph.clear();
    changed();
}

// The bar is created on first need and then kept, only hidden. It lies along the bottom border, as
// wide as the canvas, and one page step is one canvas width.
void DrawingView::updateScrollBar() {
    const bool needed = needsScrollBar(width());
    if (needed && !m_scrollBar) {
        m_scrollBar = new QScrollBar(Qt::Horizontal, this);
        m_scrollBar->setStyleSheet(scrollBarSheet());
        m_scrollBar->setFocusPolicy(Qt::NoFocus);
        m_scrollBar->setSingleStep(34);
        connect(m_scrollBar, &QScrollBar::valueChanged, this, &DrawingView::setScrollX);
    }
    if (m_scrollBar) {
        const QRect canvas = canvasRect();
        m_scrollBar->setGeometry(BORDER, height() - BORDER - SCROLL_BAR_HEIGHT, canvas.width(),
                                 SCROLL_BAR_HEIGHT);
        m_scrollBar->setRange(0, maxScrollX());
        m_scrollBar->setPageStep(std::max(1, canvas.width()));
        m_scrollBar->setVisible(needed);
    }
    setScrollX(m_scrollX); // clamped to the new width
}

// A width change can add or remove the bar, and that changes heightForWidth. So geometry is redone
// only when the bar's visibility flips.
void DrawingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool had = m_scrollBar && !m_scrollBar->isHidden();
    updateScrollBar();
    if (had != needsScrollBar(width()))
        updateGeometry(); // the height follows the scroll bar
}

void DrawingView::wheelEvent(QWheelEvent* event) {
    // Sideways wheels and shift with the wheel scroll the drawing; an ordinary wheel scrolls
    // the column as everywhere else in the window.
    QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 2 : event->pixelDelta();
    int dx = delta.x();
    if (dx == 0 && (event->modifiers() & Qt::ShiftModifier))
        dx = delta.y();
    // An ignored event goes on to the parent, which scrolls the column.
    if (dx == 0 || maxScrollX() == 0) {
        event->ignore();
        return;
    }
    setScrollX(m_scrollX - dx);
    event->accept();
}

QString DrawingView::toolTipAt(const QPoint& pos) const {
    const QRect canvas = canvasRect();
    if (!m_drawing || !canvas.contains(pos))
        return {};
    // The half unit samples the centre of the pixel under the cursor, in drawing units after the
    // scroll offset.
    return m_drawing->toolTipAt(m_scrollX + (pos.x() - canvas.left()) + 0.5, (pos.y() - canvas.top()) + 0.5);
}

bool DrawingView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), plainToolTip(tip), this);
        }
        // The event counts as handled even without a tip, so the default tooltip handling does not
        // show one.
        return true;
    }
    return QWidget::event(event);
}

void DrawingView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on pixel centres, so it is drawn sharp.
    paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                    {RADIUS, 1, themeColor(theme::DRAWING_BG), themeColor(theme::BORDER)});
    const QRect canvas = canvasRect();
    if (m_drawing) {
        const QRect exposed = event->rect() & canvas;
        if (exposed.isEmpty())
            return;
        p.setClipRect(exposed);
        // Drawing unit (m_scrollX, 0) lands at the canvas's top left corner. The clip keeps the
        // drawing inside the box.
        p.translate(canvas.left() - m_scrollX, canvas.top());
        p.setRenderHint(QPainter::TextAntialiasing);
        // The exposed area is mapped back into drawing units, so the drawing paints only what this
        // event uncovers.
        m_lastPainted = QRectF(exposed.translated(m_scrollX - canvas.left(), -canvas.top()));
        m_lastCount = m_drawing->paint(p, m_lastPainted);
    } else if (!m_paragraph.isEmpty()) {
        p.setFont(paragraphFont());
        p.setPen(themeColor(theme::MUTED));
        p.drawText(canvas.adjusted(PARAGRAPH_PAD, PARAGRAPH_PAD, -PARAGRAPH_PAD, -PARAGRAPH_PAD),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_paragraph);
    }
}

} // namespace korvane
