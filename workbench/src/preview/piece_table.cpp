/*
 * Shows the preview's pieces as a read-only table drawn by hand: a custom header and delegate
 * paint every cell with theme colours and fonts, and elide text that does not fit. Column widths
 * come from the model's widestCell character counts times a digit's advance, widened to fit each
 * header title; spare width is then shared out in proportion. refit must run after the model
 * changes, and runs on every width change, so that the column widths and the fixed height follow.
 * Height grows with the row count up to MAX_HEIGHT; beyond that the table scrolls.
 */
#include "preview/piece_table.h"

#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>
#include <numeric>

#include <report/theme.h>
#include "drawing/drawing_view.h"
#include "kit/style.h"
#include "preview/piece_table_model.h"

namespace korvane {
namespace {

constexpr int MAX_HEIGHT = 280;
constexpr int CELL_PAD_X = 8;
constexpr int BODY_PAD_Y = 5;
constexpr int HEAD_PAD_Y = 6;
constexpr int SWATCH = 10;
constexpr int SWATCH_GAP = 6;

// Built once, through the static in tableFonts(), and shared by the header, the delegate and the
// table, so measuring and painting use the same fonts.
struct TableFonts {
    QFont body = themeFont(12.5, true);
    QFont bold = themeFont(12.5, true, 700);
    QFont head = themeFont(12.5, false, 500);
};

const TableFonts& tableFonts() {
    static const TableFonts fonts;
    return fonts;
}

// Elides on the right only when the text is wider than the rect; the result is drawn on one line,
// left-aligned and vertically centred.
void drawElided(QPainter* p, const QFont& font, const QRect& r, const QString& text) {
    const QFontMetrics fm(font);
    p->setFont(font);
    p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                fm.horizontalAdvance(text) > r.width() ? fm.elidedText(text, Qt::ElideRight, r.width())
                                                       : text);
}

class PieceHeader final : public QHeaderView {
public:
    explicit PieceHeader(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent) {
        setSectionsClickable(false);
        setHighlightSections(false);
        setSectionResizeMode(QHeaderView::Fixed);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Head font line height plus padding above and below, plus 1 px for the bottom border line;
    // for example, a 16 px font gives 16 + 12 + 1 = 29.
    int height() const { return QFontMetrics(tableFonts().head).height() + 2 * HEAD_PAD_Y + 1; }
    QSize sizeHint() const override { return {QHeaderView::sizeHint().width(), height()}; }

protected:
    void paintEvent(QPaintEvent* event) override {
        // The band behind the sections and after the last one: the header stays opaque over
        // the rows that scroll under it.
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), themeColor(theme::PANEL));
        p.setPen(themeColor(theme::BORDER));
        p.drawLine(0, viewport()->height() - 1, viewport()->width(), viewport()->height() - 1);
        p.end();
        // The base painting runs after the band, so the sections paint over it.
        QHeaderView::paintEvent(event);
    }
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override {
        p->save();
        p->fillRect(rect, themeColor(theme::PANEL));
        p->setPen(themeColor(theme::BORDER));
        p->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        p->setPen(themeColor(theme::MUTED));
        const QString text =
            model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        // Inset by the cell padding, and the extra 1 px at the bottom keeps the text clear of the
        // border line.
        drawElided(p, tableFonts().head, rect.adjusted(CELL_PAD_X, HEAD_PAD_Y, -CELL_PAD_X, -HEAD_PAD_Y - 1),
                   text);
        p->restore();
    }
};

class PieceDelegate final : public QStyledItemDelegate {
public:
    PieceDelegate(PieceTableModel* model, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_model(model) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const TableFonts& fonts = tableFonts();
        const QRect r = option.rect;
        p->save();
        p->setPen(themeColor(theme::ROW_LINE));
        p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        QRect text = r.adjusted(CELL_PAD_X, BODY_PAD_Y, -CELL_PAD_X, -BODY_PAD_Y - 1);
        // The column kind picks the drawing: Piece gets a colour swatch and a name with a muted
        // copy suffix, Num uses the bold font, and the rest use the body font.
        const auto kind = m_model->columnKind(index.column());
        if (kind == PieceTableModel::Column::Piece) {
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(index.data(PieceTableModel::ColorRole).value<QColor>());
            const QRectF swatch(text.left(), text.center().y() - SWATCH / 2.0 + 0.5, SWATCH, SWATCH);
            p->drawRoundedRect(swatch, 2, 2);
            text.setLeft(text.left() + SWATCH + SWATCH_GAP);
            const QString name = index.data(PieceTableModel::NameRole).toString();
            const QString copy = index.data(PieceTableModel::CopyRole).toString();
            p->setPen(themeColor(theme::TEXT));
            drawElided(p, fonts.body, text, name);
            if (!copy.isEmpty()) {
                // Measured on the full name, so when the name has been elided the copy gets little
                // or no room after it.
                const int used = QFontMetrics(fonts.body).horizontalAdvance(name);
                p->setPen(themeColor(theme::MUTED));
                drawElided(p, fonts.body, text.adjusted(used, 0, 0, 0), copy);
            }
        } else {
            p->setPen(themeColor(theme::TEXT));
            drawElided(p, kind == PieceTableModel::Column::Num ? fonts.bold : fonts.body, text,
                       index.data(Qt::DisplayRole).toString());
        }
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The width is 0 because fitColumns sets the columns; the height formula must stay
        // identical to m_rowHeight in the constructor.
        return {0, QFontMetrics(tableFonts().body).height() + 2 * BODY_PAD_Y + 1};
    }

private:
    PieceTableModel* m_model;
};

} // namespace

PieceTable::PieceTable(PieceTableModel* model, QWidget* parent)
    : QTableView(parent)
    , m_model(model) {
    setObjectName(QStringLiteral("pieceTable"));
    auto* header = new PieceHeader(this);
    setHorizontalHeader(header);
    setModel(model);
    setItemDelegate(new PieceDelegate(model, this));
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Same formula as the delegate's sizeHint; with fixed row sections, contentHeight() is exact.
    m_rowHeight = QFontMetrics(tableFonts().body).height() + 2 * BODY_PAD_Y + 1;
    m_headerHeight = header->height();
    // A minimum section size of 1 keeps Qt's default minimum from overriding the row height.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    header->setMinimumSectionSize(1);
    header->setFixedHeight(m_headerHeight);
    horizontalScrollBar()->setStyleSheet(thinScrollBarSheet(themeColor(theme::PANEL)));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, themeColor(theme::PANEL));
    pal.setColor(QPalette::Window, themeColor(theme::PANEL));
    setPalette(pal);
    setViewportMargins(0, 0, 0, 0);
    // Fixed vertically because refit sets the height itself.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Pièces"));
}

int PieceTable::contentHeight() const {
    return m_headerHeight + m_rowHeight * m_model->rowCount();
}

// Natural width of a column: widest cell in characters times a digit's advance, plus the swatch
// for Piece, at least the title width, plus padding. For example, 6 chars at 7.2 px gives
// ceil(43.2) = 44, plus 16 for the swatch is 60; against a title of 50 that is 60, plus 16 padding
// gives 76.
void PieceTable::fitColumns() {
    const TableFonts& fonts = tableFonts();
    const int cols = m_model->columnCount();
    const QFontMetrics head(fonts.head);
    const double advance = QFontMetricsF(fonts.body).horizontalAdvance(QLatin1Char('0'));
    const double boldAdvance = QFontMetricsF(fonts.bold).horizontalAdvance(QLatin1Char('0'));
    m_natural.assign(static_cast<std::size_t>(cols), 0);
    int total = 0;
    for (int c = 0; c < cols; ++c) {
        const auto kind = m_model->columnKind(c);
        const double chars = m_model->widestCell(c);
        int cell = static_cast<int>(
            std::ceil(chars * (kind == PieceTableModel::Column::Num ? boldAdvance : advance)));
        if (kind == PieceTableModel::Column::Piece)
            cell += SWATCH + SWATCH_GAP;
        const int title = head.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString());
        const int w = std::max(cell, title) + 2 * CELL_PAD_X;
        m_natural[static_cast<std::size_t>(c)] = w;
        total += w;
    }
    // A full-width table: the spare width goes to the columns in proportion to their content.
    const bool vertical = contentHeight() > MAX_HEIGHT;
    // When the rows exceed MAX_HEIGHT, a vertical scroll bar will take part of the width, so it is
    // left out of the space to share.
    const int available = width() - (vertical ? verticalScrollBar()->sizeHint().width() : 0);
    int given = 0;
    for (int c = 0; c < cols; ++c) {
        int w = m_natural[static_cast<std::size_t>(c)];
        // Widths are stretched only when there is spare room; otherwise the natural widths stand
        // and the table scrolls sideways. The last column takes the remainder so that flooring
        // leaves no gap: naturals 100 and 100 in 301 px give floor(150.5) = 150, then 301 − 150 =
        // 151.
        if (total > 0 && available > total) {
            w = c == cols - 1 ? available - given
                              : static_cast<int>(std::floor(static_cast<double>(w) * available / total));
        }
        horizontalHeader()->resizeSection(c, w);
        given += w;
    }
}

void PieceTable::refit() {
    fitColumns();
    updateGeometry();
    const int natural = std::accumulate(m_natural.begin(), m_natural.end(), 0);
    // When the natural widths overflow, room is added for the horizontal scroll bar so that it
    // does not cover the last row.
    const int scrollBar = natural > width() ? horizontalScrollBar()->sizeHint().height() : 0;
    setFixedHeight(std::min(MAX_HEIGHT, contentHeight() + scrollBar));
}

QSize PieceTable::sizeHint() const {
    // Before the first fitColumns, m_natural is empty and the width hint is 0.
    const int natural = std::accumulate(m_natural.begin(), m_natural.end(), 0);
    return {natural, std::min(MAX_HEIGHT, contentHeight())};
}

QSize PieceTable::minimumSizeHint() const {
    // The low minimum width lets the table shrink below its natural width and scroll sideways.
    return {100, sizeHint().height()};
}

void PieceTable::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // refit sets the height itself, so only a change of width calls for it.
    if (event->oldSize().width() != event->size().width())
        refit();
}

} // namespace korvane
