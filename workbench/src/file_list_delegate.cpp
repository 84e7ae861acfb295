/*
 * Paints and measures the rows of the file list, and hosts the quantity editor. geometry lays out
 * one row at a given width: the handle and a wrapped text block at the left, and the ↑ ↓ qté
 * quantity ✕ strip at the right, or beneath when narrow. paintRow, helpEvent, updateEditorGeometry
 * and the exact path of measure all read their rectangles from it. measure first tries a cheap
 * estimate from cached character advances, and falls back to geometry whenever a line might wrap
 * or cannot be estimated. Metrics holds the fonts and fixed part sizes; it is built on first use
 * and shared by every call.
 */
#include <workbench/file_list_delegate.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>

#include <report/theme.h>
#include <workbench/file_list_model.h>
#include <workbench/file_list_view.h>
#include <workbench/number_field.h>
#include <workbench/style.h>

namespace korvane {
namespace {

// A row: 1 px border, 9 × 12 px padding; left part (handle, text block) and right part
// (buttons, quantity) 10 px apart, text lines 2 px apart.
constexpr int PAD_X = 13;
// 9 px of padding plus the 1 px border; PAD_X is 12 plus 1 the same way.
constexpr int PAD_Y = 10;
constexpr int GAP = 10;
constexpr int LINE_GAP = 2;
// The text block is never laid out narrower than this. geometry clamps to it, and measure counts
// it in the minimum width.
constexpr int MIN_TEXT_WIDTH = 20;
constexpr int SWATCH = 10;
// The first meta line starts after the swatch and a 6 px gap.
constexpr int SWATCH_INDENT = SWATCH + 6;
// The quantity field: 56 px wide, 5 × 6 px padding inside a 1 px border, step arrows at the right.
constexpr int QTY_WIDTH = 56;
constexpr int ARROWS_WIDTH = 14;
constexpr int ARROWS_RIGHT = 4;
// The right margin leaves room for the arrows plus 2 px, so text never runs under them.
constexpr QMargins QTY_TEXT_MARGINS(6, 5, ARROWS_WIDTH + 2, 5);
constexpr int LINE_EDIT_MARGIN = 2; // a line edit's own space before its text
// Small buttons: 3 × 8 px padding inside a 1 px border; remove button: 2 × 6 px, no border.
constexpr QMargins SMALL_PADDING(9, 4, 9, 4);
constexpr QMargins REMOVE_PADDING(6, 2, 6, 2);

// A dynamic property on the editor, true once the user has typed a change that has not been
// committed yet.
const char* const EDITED = "korvaneEdited";

// None draws one clipped line; Words breaks at word boundaries, and inside a word only when the
// word is too long; Anywhere breaks between any characters.
enum class Wrap { None, Words, Anywhere };

// Sums of character advances, each measured once: a rough width that needs no text shaping.
// Only characters drawn one glyph each from left to right are summed; a text holding any other
// (combining marks, complex scripts, controls) has no estimate.
class Widths {
public:
    explicit Widths(const QFont& font)
        : m_fm(font) {
        m_low.fill(-1);
        m_punct.fill(-1);
    }

    // -1 when the text has no estimate.
    qreal sum(QStringView text) const {
        qreal total = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            float* slot;
            // Only characters inside the two cached tables are summed; anything else returns -1 at
            // once and discards the partial total.
            if (u >= 0x20 && u < 0x300 && u != 0xAD)
                slot = &m_low[u];
            else if (u >= 0x2010 && u < 0x2400 && !(u >= 0x2028 && u <= 0x202F) &&
                     !(u >= 0x2060 && u <= 0x206F))
                slot = &m_punct[u - 0x2000];
            else
                return -1;
            // A negative slot means not measured yet; each character is measured on first sight
            // and read from the cache after that.
            if (*slot < 0)
                *slot = static_cast<float>(m_fm.horizontalAdvance(c));
            total += *slot;
        }
        return total;
    }

private:
    QFontMetricsF m_fm;
    // Mutable, so the const sum can fill the cache.
    mutable std::array<float, 0x300> m_low;
    mutable std::array<float, 0x400> m_punct;
};

// The most whole pixels a text of estimated width `estimate` can take once shaped: kerning
// and rounding keep the shaped width within a pixel and 2 % of the sum of its characters.
int upperBound(qreal estimate) {
    // For example, an estimate of 100 gives 100 × 1.02 + 1.5 = 103.5, rounded up to 104.
    return static_cast<int>(std::ceil(estimate * 1.02 + 1.5));
}

int lineHeight(const QString& text, const QFont& font, const QFontMetrics& fm, Wrap wrap, int indent,
               int width, int advance) {
    const int lh = fm.height();
    // When there is no wrapping, or the text and its indent fit, the height is one line, with no
    // layout.
    if (wrap == Wrap::None || indent + advance <= width)
        return lh;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(wrap == Wrap::Anywhere ? QTextOption::WrapAnywhere
                                              : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal h = 0;
    for (bool first = true;; first = false) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Only the first line is shortened by the indent. Clamping to 1 keeps the line width
        // positive when the indent is wider than the box.
        line.setLineWidth(std::max(1, width - (first ? indent : 0)));
        h += line.height();
    }
    layout.endLayout();
    // Never less than one line, even for a layout that made no lines.
    return std::max(static_cast<int>(std::ceil(h)), lh);
}

// One line of text in its box, wrapped to the box's width; a swatch before the first line.
void paintLine(QPainter* p, const QRect& box, const QString& text, const QFont& font, const QFontMetrics& fm,
               const QColor& colour, Wrap wrap, const QColor& swatch = {}) {
    // The state is saved and restored around the translate and the clip, so the caller's painter
    // is left as it was.
    p->save();
    p->translate(box.topLeft());
    p->setClipRect(QRect(QPoint(0, 0), box.size()));
    p->setFont(font);
    const int indent = swatch.isValid() ? SWATCH_INDENT : 0;
    if (swatch.isValid()) {
        // Centred on the first line, as an inline block sits on the text's middle.
        p->setRenderHint(QPainter::Antialiasing);
        // For example, a line height of 17 puts the 10 px swatch at 3.5 px from the top.
        const qreal top = (fm.height() - SWATCH) / 2.0;
        p->setPen(Qt::NoPen);
        p->setBrush(swatch);
        p->drawRoundedRect(QRectF(0, top, SWATCH, SWATCH), 2, 2);
        p->setRenderHint(QPainter::Antialiasing, false);
    }
    p->setPen(colour);
    // The same fit test as lineHeight, so painting and measuring agree on when a text wraps.
    if (wrap == Wrap::None || indent + fm.horizontalAdvance(text) <= box.width()) {
        // The baseline sits at the ascent, since the box's top is at 0 after the translate.
        p->drawText(QPointF(indent, fm.ascent()), text);
    } else {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(wrap == Wrap::Anywhere ? QTextOption::WrapAnywhere
                                                  : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        for (bool first = true;; first = false) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            const int x = first ? indent : 0;
            line.setLineWidth(std::max(1, box.width() - x));
            line.setPosition(QPointF(x, y));
            y += line.height();
        }
        layout.endLayout();
        // Drawn at the origin, since each line was given its own position above; the clip keeps it
        // inside the box.
        layout.draw(p, QPointF(0, 0));
    }
    p->restore();
}

} // namespace

// Fonts, font metrics, width caches and fixed part sizes shared by measuring, layout, painting and
// the editor.
struct FileListDelegate::Metrics {
    QFont handleFont = themeFont(13);
    QFont nameFont = themeFont(12.5, true); // the quantity's too
    QFont smallFont = themeFont(11.5);
    QFont buttonFont = themeFont(12);
    QFont removeFont = themeFont(16);
    QFontMetrics handleFm{handleFont};
    QFontMetrics nameFm{nameFont};
    QFontMetrics smallFm{smallFont};
    Widths handleWidths{handleFont};
    Widths nameWidths{nameFont};
    Widths smallWidths{smallFont};
    // Stays negative if the prefix cannot be estimated, which forces measure onto its exact path.
    qreal handlePrefix = 0; // "⋮⋮ "
    QString qtyLabel = QStringLiteral("qté");
    QSize up;
    QSize down;
    QSize label;
    QSize quantity;
    QSize remove;
    int rightWidth = 0;
    int rightHeight = 0;

    Metrics() {
        const QFontMetrics button(buttonFont);
        const QFontMetrics removeFm(removeFont);
        const auto buttonSize = [](const QFontMetrics& fm, const QString& text, QMargins m) {
            return QSize(fm.horizontalAdvance(text) + m.left() + m.right(),
                         fm.height() + m.top() + m.bottom());
        };
        up = buttonSize(button, partText(RowPart::Up), SMALL_PADDING);
        down = buttonSize(button, partText(RowPart::Down), SMALL_PADDING);
        remove = buttonSize(removeFm, partText(RowPart::Remove), REMOVE_PADDING);
        label = QSize(smallFm.horizontalAdvance(qtyLabel), smallFm.height());
        // The field's height is the line edit's own, in the application's style.
        NumberField field(1, 1, 0);
        field.setPaintedFrame(true);
        field.setFont(nameFont);
        quantity = QSize(QTY_WIDTH, field.sizeHint().height());
        // ↑ 6 ↓ 6+4 qté 6 quantity 6 ✕
        rightWidth =
            up.width() + 6 + down.width() + 10 + label.width() + 6 + quantity.width() + 6 + remove.width();
        // The strip is as tall as its tallest part; geometry centres each part inside this height.
        rightHeight = std::max({up.height(), quantity.height(), remove.height(), label.height()});
        handlePrefix = handleWidths.sum(u"⋮⋮ ");
    }
};

FileListDelegate::FileListDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

FileListDelegate::~FileListDelegate() = default;

// Built on first use rather than in the constructor, then kept for the delegate's lifetime.
const FileListDelegate::Metrics& FileListDelegate::metrics() const {
    if (!m_metrics)
        m_metrics = std::make_unique<Metrics>();
    return *m_metrics;
}

// Only the three buttons have text; every other part gives an empty string.
QString FileListDelegate::partText(RowPart part) {
    switch (part) {
    case RowPart::Up:
        return QStringLiteral("↑");
    case RowPart::Down:
        return QStringLiteral("↓");
    case RowPart::Remove:
        return QStringLiteral("✕");
    default:
        return {};
    }
}

// Corner radii per part: the 6 and 5 match paintButton, the 7 matches paintQuantity, and the
// default 8 is the row's own.
int FileListDelegate::partRadius(RowPart part) {
    switch (part) {
    case RowPart::Up:
    case RowPart::Down:
        return 6;
    case RowPart::Remove:
        return 5;
    case RowPart::Quantity:
    case RowPart::QuantityArrows:
        return 7;
    default:
        return 8;
    }
}

// Returns the row's height at `width`, plus its natural one-line width and its minimum width.
// Estimates are used only when every line provably fits on one line; otherwise the row is laid out
// in full.
RowSize FileListDelegate::measure(const QModelIndex& index, int width) const {
    const Metrics& m = metrics();
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString meta = index.data(FileListModel::MetaRole).toString();
    const QString note = index.data(FileListModel::NoteRole).toString();
    // "⋮⋮ n.": the prefix's width once, then the number's.
    const QString number = QString::number(index.row() + 1) + QLatin1Char('.');
    const qreal digits = m.handleWidths.sum(number);
    // Negative when either part cannot be estimated.
    const qreal handleEstimate = m.handlePrefix >= 0 && digits >= 0 ? m.handlePrefix + digits : -1;

    const int inner = width - 2 * PAD_X;
    // When narrow, the buttons move under the text, so the left part gets the whole inner width.
    const int left = m_narrow ? inner : inner - GAP - m.rightWidth;
    const qreal nameEstimate = m.nameWidths.sum(name);
    bool exact = handleEstimate < 0 || nameEstimate < 0;
    int handleWidth = 0;
    int block = 0;
    if (!exact) {
        // The narrowest the text block can be: the handle at its widest.
        const int textWidth = left - upperBound(handleEstimate) - GAP;
        const auto fits = [&](const Widths& widths, const QString& text, int indent) {
            const qreal estimate = widths.sum(text);
            return estimate >= 0 && indent + upperBound(estimate) <= textWidth;
        };
        // Any line that might wrap, or a text width below the minimum, sends the row to the exact
        // path.
        exact = textWidth < MIN_TEXT_WIDTH || !fits(m.nameWidths, name, 0) ||
                (!meta.isEmpty() && !fits(m.smallWidths, meta, SWATCH_INDENT)) ||
                (!note.isEmpty() && !fits(m.smallWidths, note, 0));
        // On the fast path, the handle's width enters only the natural and minimum widths; the
        // heights come from the line count.
        handleWidth = static_cast<int>(std::ceil(handleEstimate));
        // Each present line takes one font height, with 2 px between lines.
        block = m.nameFm.height();
        if (!meta.isEmpty())
            block += LINE_GAP + m.smallFm.height();
        if (!note.isEmpty())
            block += LINE_GAP + m.smallFm.height();
    }
    if (exact) {
        // The exact path lays the row out through geometry, which shapes and wraps the text.
        const RowGeometry g = geometry(index, width);
        handleWidth = g.handle.width();
        const QRect last = g.note.isEmpty() ? (g.meta.isEmpty() ? g.name : g.meta) : g.note;
        // The block runs from the name's top to the bottom of the last line that is present.
        block = last.bottom() + 1 - g.name.top();
    }
    const int leftHeight = std::max(block, m.handleFm.height());
    // Narrow rows stack the two parts with a gap between them; wide rows take the taller of the
    // two.
    const int content = m_narrow ? leftHeight + GAP + m.rightHeight : std::max(leftHeight, m.rightHeight);
    RowSize size;
    size.height = content + 2 * PAD_Y;
    const int nameWidth =
        nameEstimate >= 0 ? static_cast<int>(std::ceil(nameEstimate)) : m.nameFm.horizontalAdvance(name);
    size.naturalWidth = 2 * PAD_X + handleWidth + GAP + nameWidth + GAP + m.rightWidth;
    // Narrow rows need the wider of the strip and the handle plus the minimum text; wide rows need
    // all of them side by side.
    size.minimumWidth = 2 * PAD_X + (m_narrow ? std::max(m.rightWidth, handleWidth + GAP + MIN_TEXT_WIDTH)
                                              : handleWidth + GAP + MIN_TEXT_WIDTH + GAP + m.rightWidth);
    return size;
}

// The row's geometry: [handle | name, meta, note] [↑ ↓ qté quantity ✕] on one line, the text
// block taking the width left; in a narrow window the buttons go under the text, at the right.
RowGeometry FileListDelegate::geometry(const QModelIndex& index, int width) const {
    const Metrics& m = metrics();
    const QString handle = index.data(FileListModel::HandleRole).toString();
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString meta = index.data(FileListModel::MetaRole).toString();
    const QString note = index.data(FileListModel::NoteRole).toString();

    RowGeometry g;
    // The handle is measured exactly here, unlike in measure.
    const QSize handleSize(m.handleFm.horizontalAdvance(handle), m.handleFm.height());
    const int inner = width - 2 * PAD_X;
    const int left = m_narrow ? inner : inner - GAP - m.rightWidth;
    // Clamped so that very narrow widths give more wrapped lines, never a negative width.
    const int textWidth = std::max(MIN_TEXT_WIDTH, left - handleSize.width() - GAP);

    // The name may break between any characters; the meta and note lines break at words.
    const int nameHeight = lineHeight(name, m.nameFont, m.nameFm, Wrap::Anywhere, 0, textWidth,
                                      m.nameFm.horizontalAdvance(name));
    const int metaHeight = meta.isEmpty()
                               ? 0
                               : lineHeight(meta, m.smallFont, m.smallFm, Wrap::Words, SWATCH_INDENT,
                                            textWidth, m.smallFm.horizontalAdvance(meta));
    const int noteHeight = note.isEmpty() ? 0
                                          : lineHeight(note, m.smallFont, m.smallFm, Wrap::Words, 0,
                                                       textWidth, m.smallFm.horizontalAdvance(note));
    int block = nameHeight;
    if (metaHeight)
        block += LINE_GAP + metaHeight;
    if (noteHeight)
        block += LINE_GAP + noteHeight;
    const int leftHeight = std::max(block, handleSize.height());
    const int content = m_narrow ? leftHeight + GAP + m.rightHeight : std::max(leftHeight, m.rightHeight);
    g.height = content + 2 * PAD_Y;

    const int top = PAD_Y;
    // Wide rows centre the left part vertically within the content, which may be taller because of
    // the strip; narrow rows put it at the top.
    const int leftTop = m_narrow ? top : top + std::max(0, (g.height - 2 * PAD_Y - leftHeight) / 2);
    // The handle stands at the middle of the text block.
    g.handle = QRect(QPoint(PAD_X, leftTop + (leftHeight - handleSize.height()) / 2), handleSize);
    // The text block is centred within the left part, which matters when the handle is taller than
    // the text.
    int y = leftTop + (leftHeight - block) / 2;
    const int x = PAD_X + handleSize.width() + GAP;
    g.name = QRect(x, y, textWidth, nameHeight);
    y += nameHeight + LINE_GAP;
    if (metaHeight) {
        g.meta = QRect(x, y, textWidth, metaHeight);
        y += metaHeight + LINE_GAP;
    }
    if (noteHeight)
        g.note = QRect(x, y, textWidth, noteHeight);

    // Narrow rows put the strip GAP below the left part; wide rows centre it vertically.
    const int rightTop =
        m_narrow ? top + leftHeight + GAP : top + std::max(0, (g.height - 2 * PAD_Y - m.rightHeight) / 2);
    // The strip starts rightWidth before the right padding. The widths and gaps placed below add
    // up to rightWidth, so ✕ ends exactly at the padding.
    int rx = width - PAD_X - m.rightWidth;
    // Each part is centred vertically in the strip, then x moves on by the part's width and the
    // gap after it.
    const auto place = [&](QRect& r, QSize size, int after) {
        r = QRect(QPoint(rx, rightTop + (m.rightHeight - size.height()) / 2), size);
        rx += size.width() + after;
    };
    place(g.up, m.up, 6);
    place(g.down, m.down, 10);
    place(g.qtyLabel, m.label, 6);
    place(g.quantity, m.quantity, 6);
    place(g.remove, m.remove, 0);
    // 4 px in from the field's right edge and 1 px inside its top and bottom border; paintQuantity
    // draws the arrows in this same rectangle.
    g.quantityArrows = QRect(g.quantity.right() + 1 - ARROWS_WIDTH - ARROWS_RIGHT, g.quantity.top() + 1,
                             ARROWS_WIDTH, g.quantity.height() - 2);
    return g;
}

namespace {

// A small button (↑, ↓) or the remove button (✕), as its widget drew itself.
void paintButton(QPainter* p, const QRect& box, RowPart part, const QFont& font, bool enabled, bool hover) {
    using namespace theme;
    p->save();
    p->translate(box.topLeft());
    const QRect rect(QPoint(0, 0), box.size());
    p->setClipRect(rect);
    p->setRenderHint(QPainter::Antialiasing);
    // A disabled button never shows hover.
    hover = hover && enabled;
    if (!enabled)
        p->setOpacity(0.35);
    QColor text = themeColor(MUTED);
    // ↑ and ↓ always have a border and a fill; ✕ gets a fill and the error colour only under the
    // pointer.
    if (part != RowPart::Remove) {
        if (hover)
            text = themeColor(TEXT);
        p->setPen(QPen(themeColor(BORDER), 1));
        p->setBrush(themeColor(hover ? SECONDARY_HOVER : PANEL2));
        // The half-pixel inset lands the 1 px pen on whole pixels.
        p->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    } else if (hover) {
        p->setPen(Qt::NoPen);
        p->setBrush(themeColor(REMOVE_HOVER));
        p->drawRoundedRect(QRectF(rect), 5, 5);
        text = themeColor(ERR);
    }
    p->setPen(text);
    p->setFont(font);
    p->drawText(rect, Qt::AlignCenter, FileListDelegate::partText(part));
    p->restore();
}

// The quantity field as its line edit draws itself when it is not being edited: the text
// where the line edit puts it (its cursor at the end), the border, then the step arrows.
void paintQuantity(QPainter* p, const QRect& box, const QString& text, const QFont& font, bool arrowsHover) {
    p->save();
    p->translate(box.topLeft());
    const QRect rect(QPoint(0, 0), box.size());
    {
        p->save();
        const QRect r = rect.marginsRemoved(QTY_TEXT_MARGINS);
        p->setClipRect(r);
        const QFontMetrics fm(font);
        // The text line is centred vertically inside the margins, and the +1 rounds an odd
        // leftover downward.
        const QRect lineRect(r.x() + LINE_EDIT_MARGIN, r.y() + (r.height() - fm.height() + 1) / 2,
                             r.width() - 2 * LINE_EDIT_MARGIN, fm.height());
        QTextLayout layout(text, font);
        QTextOption option;
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const int ascent = qRound(line.ascent());
        // Too long a text: the line edit keeps its cursor, at the end, in view.
        int hscroll = 0;
        // Scrolled only when the text overflows, so that the cursor at the end lands on the last
        // visible pixel. For example, a cursor at 60 in a 50 px line gives an offset of 11.
        if (qRound(line.naturalTextWidth()) + 1 > lineRect.width()) {
            const int cursorX = qRound(line.cursorToX(static_cast<int>(text.size())));
            if (cursorX >= lineRect.width())
                hscroll = cursorX - lineRect.width() + 1;
        }
        p->setPen(themeColor(theme::TEXT));
        // Shifted by the difference between the layout's ascent and the font's, so the baseline
        // sits where the font metrics put it; the last argument clips to the text area.
        layout.draw(p, QPointF(lineRect.topLeft() - QPoint(hscroll, ascent - fm.ascent())), {}, r);
        p->restore();
    }
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(themeColor(theme::BORDER), 1));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    p->restore();
    {
        // The arrows, each a small triangle, brighter under the pointer.
        const QRect arrows(rect.width() - ARROWS_WIDTH - ARROWS_RIGHT, 1, ARROWS_WIDTH, rect.height() - 2);
        p->save();
        p->translate(arrows.topLeft());
        p->setClipRect(QRect(QPoint(0, 0), arrows.size()));
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(themeColor(arrowsHover ? theme::TEXT : theme::MUTED));
        // Each triangle is 7 px wide and 4 px tall, 2 px from the arrows' middle.
        const qreal cx = arrows.width() / 2.0;
        const qreal mid = arrows.height() / 2.0;
        QPainterPath up;
        up.moveTo(cx - 3.5, mid - 2);
        up.lineTo(cx + 3.5, mid - 2);
        up.lineTo(cx, mid - 6);
        up.closeSubpath();
        QPainterPath down;
        down.moveTo(cx - 3.5, mid + 2);
        down.lineTo(cx + 3.5, mid + 2);
        down.lineTo(cx, mid + 6);
        down.closeSubpath();
        p->drawPath(up);
        p->drawPath(down);
        p->restore();
    }
    p->restore();
}

} // namespace

void FileListDelegate::paintRow(QPainter* painter, const QRect& rect, const QModelIndex& index,
                                const RowLook& look) const {
    if (look.dragging) {
        // The dragged row is composed whole, then laid at 40 % opacity over the panel.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QImage image(rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter inner(&image);
            RowLook whole = look;
            whole.dragging = false;
            // Repainted with dragging cleared, so the recursion goes exactly one level deep.
            paintRow(&inner, QRect(QPoint(0, 0), rect.size()), index, whole);
        }
        painter->save();
        painter->setOpacity(0.4);
        painter->drawImage(rect.topLeft(), image);
        painter->restore();
        return;
    }

    const Metrics& m = metrics();
    // Laid out at the rectangle's own width, the same width measure and the editor use.
    const RowGeometry g = geometry(index, rect.width());
    painter->save();
    painter->translate(rect.topLeft());
    {
        painter->save();
        painter->setClipRect(QRect(QPoint(0, 0), rect.size()));
        painter->setRenderHint(QPainter::Antialiasing);
        // A row under a drop gets the accent border.
        painter->setPen(QPen(themeColor(look.dropTarget ? theme::ACCENT : theme::BORDER), 1));
        painter->setBrush(themeColor(theme::PANEL2));
        painter->drawRoundedRect(QRectF(0, 0, rect.width(), rect.height()).adjusted(0.5, 0.5, -0.5, -0.5), 8,
                                 8);
        painter->restore();
    }
    const QColor muted = themeColor(theme::MUTED);
    paintLine(painter, g.handle, index.data(FileListModel::HandleRole).toString(), m.handleFont, m.handleFm,
              muted, Wrap::None);
    paintLine(painter, g.name, index.data(Qt::DisplayRole).toString(), m.nameFont, m.nameFm,
              themeColor(theme::TEXT), Wrap::Anywhere);
    if (!g.meta.isEmpty())
        paintLine(painter, g.meta, index.data(FileListModel::MetaRole).toString(), m.smallFont, m.smallFm,
                  muted, Wrap::Words, index.data(FileListModel::SwatchRole).value<QColor>());
    if (!g.note.isEmpty())
        paintLine(painter, g.note, index.data(FileListModel::NoteRole).toString(), m.smallFont, m.smallFm,
                  index.data(FileListModel::NoteColorRole).value<QColor>(), Wrap::Words);
    paintButton(painter, g.up, RowPart::Up, m.buttonFont, look.upEnabled, look.hovered == RowPart::Up);
    paintButton(painter, g.down, RowPart::Down, m.buttonFont, look.downEnabled,
                look.hovered == RowPart::Down);
    paintLine(painter, g.qtyLabel, m.qtyLabel, m.smallFont, m.smallFm, muted, Wrap::None);
    // While editing, the real editor sits over the field, so the painted field is skipped.
    if (!look.editing)
        paintQuantity(painter, g.quantity,
                      QString::number(index.data(FileListModel::QuantityRole).toLongLong()), m.nameFont,
                      look.hovered == RowPart::QuantityArrows);
    // The remove button is always enabled.
    paintButton(painter, g.remove, RowPart::Remove, m.removeFont, true, look.hovered == RowPart::Remove);
    painter->restore();
}

void FileListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    RowLook look;
    // Without a FileListView, the row is painted with a default look.
    if (const auto* view = qobject_cast<const FileListView*>(option.widget))
        look = view->rowLook(index.row());
    paintRow(painter, option.rect, index, look);
}

QSize FileListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    int width = option.rect.width();
    // Before layout there is no width yet. The natural width is measured at 0, which always takes
    // the exact path, since the text width falls below the minimum.
    if (width <= 0)
        width = measure(index, 0).naturalWidth;
    // The height is measured at the chosen width.
    return {width, measure(index, width).height};
}

bool FileListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Anything other than a tooltip event is left to the base class.
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Only the handle has a tip, and it goes when the pointer leaves the handle.
    if (index.isValid()) {
        const QRect handle = geometry(index, option.rect.width()).handle.translated(option.rect.topLeft());
        if (handle.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), QStringLiteral("Glisser pour réordonner"),
                               view->viewport(), handle);
            return true;
        }
    }
    // Off the handle, any tip is hidden, and returning true keeps the base class from showing the
    // item's own tooltip.
    QToolTip::hideText();
    event->ignore();
    return true;
}

QWidget* FileListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    auto* field = new NumberField(1, 1, 0, parent);
    field->setPaintedFrame(true);
    field->setFont(metrics().nameFont);
    field->setAccessibleName(QStringLiteral("Quantité"));
    field->setProperty(EDITED, false);
    // The const_cast is needed because createEditor is const but the commitData and closeEditor
    // signals are not.
    auto* self = const_cast<FileListDelegate*>(this);
    // A quantity counts when Enter is pressed, when the field is left after a change (see
    // eventFilter), and at each arrow step.
    connect(field, &QLineEdit::textEdited, field, [field] { field->setProperty(EDITED, true); });
    connect(field, &QLineEdit::returnPressed, self, [self, field] { emit self->commitData(field); });
    connect(field, &NumberField::stepped, self, [self, field] { emit self->commitData(field); });
    return field;
}

void FileListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* field = qobject_cast<NumberField*>(editor);
    if (!field)
        return;
    const QString shown = QString::number(index.data(FileListModel::QuantityRole).toLongLong());
    // The text is set only when it differs, so the cursor is left in place when the field already
    // shows the model's value.
    if (field->text() != shown)
        field->setText(shown);
    // The field now matches the model, so no change is pending.
    field->setProperty(EDITED, false);
}

void FileListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    auto* field = qobject_cast<NumberField*>(editor);
    if (!field || !model)
        return;
    // Cleared first; after setData, the field is resynced to whatever the model stored for the
    // quantity.
    field->setProperty(EDITED, false);
    // The model reads the value by the quantity rule; the field then shows what it kept.
    model->setData(index, field->value(), FileListModel::QuantityRole);
    setEditorData(editor, index);
}

void FileListDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    // The editor is placed over the painted quantity field, moved to the row's position in the
    // viewport.
    editor->setGeometry(geometry(index, option.rect.width()).quantity.translated(option.rect.topLeft()));
}

// A null editor counts as not edited.
bool FileListDelegate::editorEdited(const QWidget* editor) {
    return editor && editor->property(EDITED).toBool();
}

bool FileListDelegate::eventFilter(QObject* object, QEvent* event) {
    // The editor stays open while the user types, presses Enter or steps; it closes when the
    // focus leaves it, committing a changed text. Tab and Escape keep their line-edit meaning.
    auto* editor = qobject_cast<QWidget*>(object);
    if (!editor || event->type() != QEvent::FocusOut)
        return false;
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // A popup, such as the line edit's context menu, leaves the editor open and uncommitted.
    if (reason == Qt::PopupFocusReason)
        return false;
    // Committed only when there was typing since the last sync, so leaving an unchanged field
    // writes nothing.
    if (editorEdited(editor))
        emit commitData(editor);
    // Leaving the window keeps the field open, as it finds the focus again on return.
    if (reason != Qt::ActiveWindowFocusReason)
        emit closeEditor(editor, NoHint);
    // Always false, so the field still receives its own focus-out.
    return false;
}

} // namespace korvane
