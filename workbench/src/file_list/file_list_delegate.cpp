#include "file_list/file_list_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include <report/theme.h>
#include "file_list/file_list_model.h"
#include "kit/number_field.h"
#include "kit/style.h"

namespace korvane {
namespace {

// A row: 1 px border, 9 × 12 px padding; left part (handle, text block) and right part
// (buttons, quantity) 10 px apart, text lines 2 px apart.
constexpr int PAD_X = 13;
constexpr int PAD_Y = 10;
constexpr int GAP = 10;
constexpr int LINE_GAP = 2;
constexpr int MIN_TEXT_WIDTH = 20;
constexpr int SWATCH = 10;
constexpr int SWATCH_INDENT = SWATCH + 6;
// The quantity field: 56 px wide, 5 × 6 px padding inside a 1 px border, step arrows at the right.
constexpr int QTY_WIDTH = 56;
constexpr QMargins QTY_TEXT_MARGINS(6, 5, 16, 5); // the editor's: up to its arrows
constexpr int LINE_EDIT_MARGIN = 2;               // a line edit's own space before its text
// Small buttons: 3 × 8 px padding inside a 1 px border; remove button: 2 × 6 px, no border.
constexpr QMargins SMALL_PADDING(9, 4, 9, 4);
constexpr QMargins REMOVE_PADDING(6, 2, 6, 2);

const char* const EDITED = "korvaneEdited";
// The keyboard focus ring round a button: 2 px wide, 2 px outside its edge.
constexpr int RING_OFFSET = 2;
constexpr int RING_WIDTH = 2;

bool isButton(RowPart part) {
    return part == RowPart::Up || part == RowPart::Down || part == RowPart::Remove;
}

enum class Wrap { None, Words, Anywhere };

// Text widths without shaping whole texts: each character's advance and each pair's kerning
// are shaped once, then summed, which matches the shaped width to a small fraction of a pixel
// for texts drawn one glyph per character from left to right. A text holding any other
// character (combining marks, complex scripts, controls) has no estimate.
class Widths {
public:
    explicit Widths(const QFont& font)
        : m_fm(font) {
        m_low.fill(-1);
        m_punct.fill(-1);
        m_inFont.fill(-1);
        m_latinPairs.assign(std::size_t{0x100} * 0x100, NOT_MEASURED);
        // One wrapped line's height, as the text layout gives it.
        QTextLayout layout(QStringLiteral("x"), font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1000);
        layout.endLayout();
        m_lineHeight = line.height();
    }

    // -1 when the text has no estimate.
    qreal sum(QStringView text) const {
        qreal total = 0;
        char16_t before = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            const qreal w = advance(u);
            if (w < 0)
                return -1;
            total += w;
            if (before)
                total += kerning(before, u);
            before = u;
        }
        return total;
    }

    // The number of lines a text wrapped at word boundaries takes, its first line `indent`
    // narrower; -1 when the estimate cannot tell for sure. It can when the text breaks only
    // after its spaces, every word fits a line, and no line ends within a pixel of the width.
    int wrappedLines(const QString& text, int indent, int width) const {
        if (text.isEmpty() || text.front() == u' ')
            return -1;
        int lines = 1;
        qsizetype lineStart = 0;
        int available = std::max(1, width - indent);
        for (qsizetype i = 0; i < text.size();) {
            if (text[i] == u' ') {
                ++i;
                continue;
            }
            qsizetype end = i;
            for (; end < text.size() && text[end] != u' '; ++end) {
                const char16_t u = text[end].unicode();
                const char16_t next = end + 1 < text.size() ? text[end + 1].unicode() : u' ';
                if (!breaksOnlyAtSpaces(u, next) || !inFont(u))
                    return -1;
            }
            const qreal word = sum(QStringView(text).mid(i, end - i));
            if (i != lineStart) {
                // The line so far, its spaces and this word.
                const qreal with = sum(QStringView(text).mid(lineStart, end - lineStart));
                if (upper(with) > available) {
                    if (lower(with) <= available)
                        return -1;
                    ++lines;
                    available = std::max(1, width);
                    lineStart = i;
                }
            }
            // A word that may not fit the line it starts is broken anywhere.
            if (i == lineStart && upper(word) > available)
                return -1;
            i = end;
        }
        return lines;
    }

    // The height of `lines` lines, summed as the text layout sums them.
    qreal linesHeight(int lines) const {
        qreal h = 0;
        for (int i = 0; i < lines; ++i)
            h += m_lineHeight;
        return h;
    }

    // The most whole pixels a text of estimated width `estimate` can take once shaped, and
    // the fewest: the estimate is off by rounding, and by a little where three or more
    // characters combine (ligatures such as "ffi").
    static int upper(qreal estimate) { return static_cast<int>(std::ceil(estimate * 1.002 + 1)); }
    static qreal lower(qreal estimate) { return estimate * 0.998 - 1; }

private:
    static constexpr float NOT_MEASURED = -1e9f;

    qreal advance(char16_t u) const {
        float* slot;
        if (u >= 0x20 && u < 0x300 && u != 0xAD)
            slot = &m_low[u];
        else if (u >= 0x2010 && u < 0x2400 && !(u >= 0x2028 && u <= 0x202F) && !(u >= 0x2060 && u <= 0x206F))
            slot = &m_punct[u - 0x2000];
        else
            return -1;
        if (*slot < 0)
            *slot = static_cast<float>(m_fm.horizontalAdvance(QChar(u)));
        return *slot;
    }

    // What shaping the pair together adds to its two advances (kerning, a ligature).
    qreal kerning(char16_t a, char16_t b) const {
        float* slot;
        if (a < 0x100 && b < 0x100) {
            slot = &m_latinPairs[std::size_t{a} * 0x100 + b];
        } else {
            const auto key = (quint32(a) << 16) | b;
            auto it = m_otherPairs.find(key);
            if (it == m_otherPairs.end())
                it = m_otherPairs.insert(key, NOT_MEASURED);
            slot = &it.value();
        }
        if (*slot == NOT_MEASURED) {
            const QChar pair[2] = {QChar(a), QChar(b)};
            *slot = static_cast<float>(m_fm.horizontalAdvance(QString(pair, 2)) - advance(a) - advance(b));
        }
        return *slot;
    }

    // Drawn from the font itself: a glyph from another font could make its line taller.
    bool inFont(char16_t u) const {
        if (u >= 0x300)
            return false;
        if (m_inFont[u] < 0)
            m_inFont[u] = m_fm.inFont(QChar(u)) ? 1 : 0;
        return m_inFont[u] == 1;
    }

    // Letters, digits and punctuation that line breaking never breaks after unless a space
    // follows: "|" breaks after itself, "-" and "/" do before a letter.
    static bool breaksOnlyAtSpaces(char16_t u, char16_t next) {
        if (u < 0x300 && QChar(u).isLetterOrNumber())
            return true;
        switch (u) {
        case u'.':
        case u',':
        case u':':
        case u';':
        case u'°':
        case u'(':
        case u')':
        case u'_':
        case u'+':
        case u'#':
        case u'*':
        case u'=':
        case u'\'':
        case u'"':
            return true;
        case u'|':
            return next == u' ';
        case u'-':
        case u'/':
            return next == u' ' || QChar(next).isDigit();
        default:
            return false;
        }
    }

    QFontMetricsF m_fm;
    qreal m_lineHeight = 0;
    mutable std::array<float, 0x300> m_low;
    mutable std::array<float, 0x400> m_punct;
    mutable std::array<signed char, 0x300> m_inFont;
    mutable std::vector<float> m_latinPairs;
    mutable QHash<quint32, float> m_otherPairs;
};

int upperBound(qreal estimate) {
    return Widths::upper(estimate);
}

// How a wrapped line breaks: anywhere (names without spaces), or at words where it can.
QTextOption wrapOption(Wrap wrap) {
    QTextOption option;
    option.setWrapMode(wrap == Wrap::Anywhere ? QTextOption::WrapAnywhere
                                              : QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

int lineHeight(const QString& text, const QFont& font, const QFontMetrics& fm, Wrap wrap, int indent,
               int width, int advance) {
    const int lh = fm.height();
    if (wrap == Wrap::None || indent + advance <= width)
        return lh;
    QTextLayout layout(text, font);
    layout.setTextOption(wrapOption(wrap));
    layout.beginLayout();
    qreal h = 0;
    for (bool first = true;; first = false) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1, width - (first ? indent : 0)));
        h += line.height();
    }
    layout.endLayout();
    return std::max(static_cast<int>(std::ceil(h)), lh);
}

// One line of text in its box, wrapped to the box's width; a swatch before the first line.
void paintLine(QPainter* p, const QRect& box, const QString& text, const QFont& font, const QFontMetrics& fm,
               const QColor& colour, Wrap wrap, const QColor& swatch = {}) {
    p->save();
    p->translate(box.topLeft());
    p->setClipRect(QRect(QPoint(0, 0), box.size()));
    p->setFont(font);
    const int indent = swatch.isValid() ? SWATCH_INDENT : 0;
    if (swatch.isValid()) {
        // Centred on the first line, as an inline block sits on the text's middle.
        p->setRenderHint(QPainter::Antialiasing);
        const qreal top = (fm.height() - SWATCH) / 2.0;
        p->setPen(Qt::NoPen);
        p->setBrush(swatch);
        p->drawRoundedRect(QRectF(0, top, SWATCH, SWATCH), 2, 2);
        p->setRenderHint(QPainter::Antialiasing, false);
    }
    p->setPen(colour);
    if (wrap == Wrap::None || indent + fm.horizontalAdvance(text) <= box.width()) {
        p->drawText(QPointF(indent, fm.ascent()), text);
    } else {
        QTextLayout layout(text, font);
        layout.setTextOption(wrapOption(wrap));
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
        layout.draw(p, QPointF(0, 0));
    }
    p->restore();
}

} // namespace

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
        rightHeight = std::max({up.height(), quantity.height(), remove.height(), label.height()});
        handlePrefix = handleWidths.sum(u"⋮⋮ ");
    }
};

FileListDelegate::FileListDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

FileListDelegate::~FileListDelegate() = default;

const FileListDelegate::Metrics& FileListDelegate::metrics() const {
    if (!m_metrics)
        m_metrics = std::make_unique<Metrics>();
    return *m_metrics;
}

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

namespace {

// The handle column holds "⋮⋮ n." for the list's longest number, so that every name starts
// at the same place, on rows 9 and 10 alike: the width of as many zeros (digits are equally
// wide) and the point.
QString columnNumber(int rows) {
    return QString(QString::number(std::max(rows, 1)).size(), QLatin1Char('0')) + QLatin1Char('.');
}

// "⋮⋮ n.": the prefix's width once, then the number's.
qreal handleEstimate(const Widths& widths, qreal prefix, int rows) {
    const qreal digits = widths.sum(columnNumber(rows));
    return prefix >= 0 && digits >= 0 ? prefix + digits : -1;
}

} // namespace

int FileListDelegate::estimatedHeight(const QModelIndex& index, int width) const {
    const Metrics& m = metrics();
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString meta = index.data(FileListModel::MetaRole).toString();
    const QString note = index.data(FileListModel::NoteRole).toString();
    const int inner = width - 2 * PAD_X;
    const int left = m_narrow ? inner : inner - GAP - m.rightWidth;
    // The height of the text block when the block is between these widths, or 0 when that
    // cannot be told without laying it out: each line either fits the narrowest block or
    // wraps to as many lines at both widths.
    const auto blockHeight = [&](int narrowest, int widest) {
        if (narrowest < MIN_TEXT_WIDTH)
            return 0;
        const auto lineHeight = [&](const Widths& widths, const QFontMetrics& fm, const QString& text,
                                    int indent, bool words) -> int {
            const qreal estimate = widths.sum(text);
            if (estimate < 0)
                return 0;
            if (indent + upperBound(estimate) <= narrowest)
                return fm.height();
            if (!words)
                return 0;
            const int lines = widths.wrappedLines(text, indent, narrowest);
            if (lines < 1 || (widest != narrowest && widths.wrappedLines(text, indent, widest) != lines))
                return 0;
            return std::max(static_cast<int>(std::ceil(widths.linesHeight(lines))), fm.height());
        };
        int block = lineHeight(m.nameWidths, m.nameFm, name, 0, false);
        if (block && !meta.isEmpty()) {
            const int h = lineHeight(m.smallWidths, m.smallFm, meta, SWATCH_INDENT, true);
            block = h ? block + LINE_GAP + h : 0;
        }
        if (block && !note.isEmpty()) {
            const int h = lineHeight(m.smallWidths, m.smallFm, note, 0, true);
            block = h ? block + LINE_GAP + h : 0;
        }
        return block;
    };
    // First with the handle's estimated width, then with its exact one.
    int block = 0;
    if (const qreal handle = handleEstimate(m.handleWidths, m.handlePrefix, index.model()->rowCount());
        handle >= 0)
        block = blockHeight(left - upperBound(handle) - GAP,
                            left - std::max(0, static_cast<int>(std::floor(Widths::lower(handle)))) - GAP);
    if (!block) {
        const int text = left - handleWidth(index) - GAP;
        block = blockHeight(text, text);
    }
    if (!block) {
        // Unsure still: the row is laid out as it is painted.
        return geometry(index, width).height;
    }
    const int leftHeight = std::max(block, m.handleFm.height());
    const int content = m_narrow ? leftHeight + GAP + m.rightHeight : std::max(leftHeight, m.rightHeight);
    return content + 2 * PAD_Y;
}

int FileListDelegate::handleWidth(const QModelIndex& index) const {
    // The column's width depends on the number of digits alone: measured once per count.
    const QString number = columnNumber(index.model()->rowCount());
    const auto digits = static_cast<std::size_t>(number.size() - 1);
    if (digits >= m_handleWidths.size())
        m_handleWidths.resize(digits + 1, -1);
    if (m_handleWidths[digits] < 0)
        m_handleWidths[digits] = metrics().handleFm.horizontalAdvance(QStringLiteral("⋮⋮ ") + number);
    return m_handleWidths[digits];
}

const FileListDelegate::Measure& FileListDelegate::measure(const QModelIndex& index) const {
    const auto rows = static_cast<std::size_t>(index.model()->rowCount());
    if (m_measures.size() == rows)
        return m_measures[static_cast<std::size_t>(index.row())];
    m_measures.clear();
    m_measures.reserve(rows);
    for (std::size_t i = 0; i < rows; ++i)
        m_measures.push_back(measureRow(index.model()->index(static_cast<int>(i), 0)));
    return m_measures[static_cast<std::size_t>(index.row())];
}

FileListDelegate::Measure FileListDelegate::measureRow(const QModelIndex& index) const {
    const Metrics& m = metrics();
    Measure r;
    const qreal handle = handleEstimate(m.handleWidths, m.handlePrefix, index.model()->rowCount());
    r.handleMax = handle >= 0 ? upperBound(handle) : handleWidth(index);
    const QString name = index.data(Qt::DisplayRole).toString();
    const qreal nameSum = m.nameWidths.sum(name);
    const int nameWidth =
        nameSum >= 0 ? static_cast<int>(std::ceil(nameSum)) : m.nameFm.horizontalAdvance(name);
    r.natural = (handle >= 0 ? static_cast<int>(std::ceil(handle)) : r.handleMax) + GAP + nameWidth;
    r.block = m.nameFm.height();
    r.fitsFrom = nameSum >= 0 ? upperBound(nameSum) : INT_MAX;
    for (const auto& [role, indent] : {std::pair(int(FileListModel::MetaRole), SWATCH_INDENT),
                                       std::pair(int(FileListModel::NoteRole), 0)}) {
        const QString text = index.data(role).toString();
        if (text.isEmpty())
            continue;
        r.block += LINE_GAP + m.smallFm.height();
        const qreal sum = m.smallWidths.sum(text);
        r.fitsFrom =
            sum >= 0 && r.fitsFrom != INT_MAX ? std::max(r.fitsFrom, indent + upperBound(sum)) : INT_MAX;
    }
    r.fitsFrom = std::max(r.fitsFrom, MIN_TEXT_WIDTH);
    return r;
}

int FileListDelegate::rowHeight(const QModelIndex& index, int width) const {
    const auto rows = static_cast<std::size_t>(index.model()->rowCount());
    auto cached = std::find_if(m_heights.begin(), m_heights.end(),
                               [&](const Heights& h) { return h.width == width && h.rows.size() == rows; });
    if (cached == m_heights.end()) {
        cached = m_heights.begin() + static_cast<std::ptrdiff_t>(m_nextHeights);
        m_nextHeights = (m_nextHeights + 1) % m_heights.size();
        *cached = {width, std::vector<int>(rows, -1)};
    }
    int& height = cached->rows[static_cast<std::size_t>(index.row())];
    if (height >= 0)
        return height;
    const Metrics& m = metrics();
    const Measure& measure = this->measure(index);
    const int inner = width - 2 * PAD_X;
    const int left = m_narrow ? inner : inner - GAP - m.rightWidth;
    if (left - measure.handleMax - GAP < measure.fitsFrom)
        return height = estimatedHeight(index, width);
    // Every line on one line, whatever the handle's exact width.
    const int leftHeight = std::max(measure.block, m.handleFm.height());
    const int content = m_narrow ? leftHeight + GAP + m.rightHeight : std::max(leftHeight, m.rightHeight);
    return height = content + 2 * PAD_Y;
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
    const QSize handleSize(handleWidth(index), m.handleFm.height());
    const int inner = width - 2 * PAD_X;
    const int left = m_narrow ? inner : inner - GAP - m.rightWidth;
    const int textWidth = std::max(MIN_TEXT_WIDTH, left - handleSize.width() - GAP);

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
    const int leftTop = m_narrow ? top : top + std::max(0, (g.height - 2 * PAD_Y - leftHeight) / 2);
    // The handle stands at the middle of the text block.
    g.handle = QRect(QPoint(PAD_X, leftTop + (leftHeight - handleSize.height()) / 2), handleSize);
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

    const int rightTop =
        m_narrow ? top + leftHeight + GAP : top + std::max(0, (g.height - 2 * PAD_Y - m.rightHeight) / 2);
    int rx = width - PAD_X - m.rightWidth;
    const auto place = [&](QRect& r, QSize size, int after) {
        r = QRect(QPoint(rx, rightTop + (m.rightHeight - size.height()) / 2), size);
        rx += size.width() + after;
    };
    place(g.up, m.up, 6);
    place(g.down, m.down, 10);
    place(g.qtyLabel, m.label, 6);
    place(g.quantity, m.quantity, 6);
    place(g.remove, m.remove, 0);
    g.quantityArrows = NumberField::arrowsRect(g.quantity);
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
    hover = hover && enabled;
    if (!enabled)
        p->setOpacity(0.35);
    QColor text = themeColor(MUTED);
    if (part != RowPart::Remove) {
        if (hover)
            text = themeColor(TEXT);
        p->setPen(QPen(themeColor(BORDER), 1));
        p->setBrush(themeColor(hover ? SECONDARY_HOVER : PANEL2));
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

// The quantity field as its editor draws itself when it is not being edited: its frame, the
// text where the editor's line edit puts it (its cursor at the end), then the step arrows.
void paintQuantity(QPainter* p, const QRect& box, const QString& text, const QFont& font, bool arrowsHover) {
    p->save();
    p->translate(box.topLeft());
    const QRect rect(QPoint(0, 0), box.size());
    NumberField::paintCompactFrame(*p, rect, false);
    {
        p->save();
        const QRect r = rect.marginsRemoved(QTY_TEXT_MARGINS);
        p->setClipRect(r);
        const QFontMetrics fm(font);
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
        if (qRound(line.naturalTextWidth()) + 1 > lineRect.width()) {
            const int cursorX = qRound(line.cursorToX(static_cast<int>(text.size())));
            if (cursorX >= lineRect.width())
                hscroll = cursorX - lineRect.width() + 1;
        }
        p->setPen(themeColor(theme::TEXT));
        layout.draw(p, QPointF(lineRect.topLeft() - QPoint(hscroll, ascent - fm.ascent())), {}, r);
        p->restore();
    }
    NumberField::paintArrows(*p, NumberField::arrowsRect(rect), arrowsHover);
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
            whole.focused = RowPart::None;
            paintRow(&inner, QRect(QPoint(0, 0), rect.size()), index, whole);
        }
        painter->save();
        painter->setOpacity(0.4);
        painter->drawImage(rect.topLeft(), image);
        painter->restore();
        paintRing(painter, rect, index, look.focused);
        return;
    }

    const Metrics& m = metrics();
    const RowGeometry g = geometry(index, rect.width());
    painter->save();
    painter->translate(rect.topLeft());
    {
        painter->save();
        painter->setClipRect(QRect(QPoint(0, 0), rect.size()));
        painter->setRenderHint(QPainter::Antialiasing);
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
    // Under an open editor the painted field stays hidden: the editor covers it whole.
    paintQuantity(painter, g.quantity, QString::number(index.data(FileListModel::QuantityRole).toLongLong()),
                  m.nameFont, look.hovered == RowPart::QuantityArrows);
    paintButton(painter, g.remove, RowPart::Remove, m.removeFont, true, look.hovered == RowPart::Remove);
    painter->restore();
    paintRing(painter, rect, index, look.focused);
}

void FileListDelegate::paintRing(QPainter* painter, const QRect& rect, const QModelIndex& index,
                                 RowPart part) const {
    if (!isButton(part))
        return;
    // The keyboard focus ring: 2 px of accent, 2 px outside the button's edge.
    const RowGeometry g = geometry(index, rect.width());
    const QRect button = part == RowPart::Up ? g.up : part == RowPart::Down ? g.down : g.remove;
    const int grow = RING_OFFSET + RING_WIDTH;
    painter->save();
    painter->translate(rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(themeColor(theme::ACCENT), RING_WIDTH));
    painter->setBrush(Qt::NoBrush);
    const qreal half = RING_WIDTH / 2.0;
    const qreal radius = partRadius(part) + RING_OFFSET + half;
    painter->drawRoundedRect(
        QRectF(button.adjusted(-grow, -grow, grow, grow)).adjusted(half, half, -half, -half), radius, radius);
    painter->restore();
}

RowLook FileListDelegate::rowLook(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    RowLook look;
    const int rows = index.model() ? index.model()->rowCount() : 0;
    look.hovered = option.state.testFlag(QStyle::State_MouseOver) ? m_hoveredPart : RowPart::None;
    if (option.state.testFlag(QStyle::State_HasFocus) && m_keyboardFocus && isButton(m_focusPart))
        look.focused = m_focusPart;
    look.upEnabled = index.row() > 0;
    look.downEnabled = index.row() < rows - 1;
    look.dragging = option.state.testFlag(QStyle::State_Selected);
    look.dropTarget = index.row() == m_dropRow;
    return look;
}

void FileListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QRect row = option.rect;
    if (index.row() < index.model()->rowCount() - 1)
        row.setHeight(row.height() - ROW_SPACING);
    paintRow(painter, row, index, rowLook(option, index));
}

QSize FileListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = option.rect.width();
    const bool last = index.row() == index.model()->rowCount() - 1;
    return {width, width > 0 ? rowHeight(index, width) + (last ? 0 : ROW_SPACING) : 0};
}

RowWidths FileListDelegate::widths(const QAbstractItemModel& model) const {
    const Metrics& m = metrics();
    RowWidths all;
    for (int row = 0; row < model.rowCount(); ++row) {
        const Measure& r = measure(model.index(row, 0));
        all.natural = std::max(all.natural, 2 * PAD_X + r.natural + GAP + m.rightWidth);
        all.minimum = std::max(
            all.minimum, 2 * PAD_X + (m_narrow ? std::max(m.rightWidth, r.handleMax + GAP + MIN_TEXT_WIDTH)
                                               : r.handleMax + GAP + MIN_TEXT_WIDTH + GAP + m.rightWidth));
    }
    return all;
}

void FileListDelegate::forgetMeasures() {
    m_measures.clear();
    m_heights = {};
}

bool FileListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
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
    auto* self = const_cast<FileListDelegate*>(this);
    // A quantity counts when Enter is pressed, when the field is left after a change (see
    // eventFilter), and at each arrow step.
    connect(field, &NumberField::textEdited, field, [field] { field->setProperty(EDITED, true); });
    connect(field, &NumberField::returnPressed, self, [self, field] { emit self->commitData(field); });
    connect(field, &NumberField::stepped, self, [self, field] { emit self->commitData(field); });
    return field;
}

void FileListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* field = qobject_cast<NumberField*>(editor);
    if (!field)
        return;
    const QString shown = QString::number(index.data(FileListModel::QuantityRole).toLongLong());
    if (field->text() != shown)
        field->setText(shown);
    field->setProperty(EDITED, false);
}

void FileListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    auto* field = qobject_cast<NumberField*>(editor);
    if (!field || !model)
        return;
    field->setProperty(EDITED, false);
    // The model reads the value by the quantity rule; the field then shows what it kept.
    model->setData(index, field->value(), FileListModel::QuantityRole);
    setEditorData(editor, index);
}

void FileListDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    editor->setGeometry(geometry(index, option.rect.width()).quantity.translated(option.rect.topLeft()));
}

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
    if (reason == Qt::PopupFocusReason)
        return false;
    if (editorEdited(editor))
        emit commitData(editor);
    // Leaving the window keeps the field open, as it finds the focus again on return.
    if (reason != Qt::ActiveWindowFocusReason)
        emit closeEditor(editor, NoHint);
    return false;
}

} // namespace korvane
