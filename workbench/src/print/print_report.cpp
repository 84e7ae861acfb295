#include "print/print_report.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <report/theme.h>
#include "drawing/drawing.h"
#include "kit/style.h"

namespace korvane {
namespace {

// The print layout, in points (1/72 inch).
constexpr qreal BODY_PT = 10.5;
constexpr qreal TITLE_PT = 16;
constexpr qreal HEADING_PT = 12;
constexpr qreal GROUP_HEADING_PT = 14;
constexpr qreal TITLE_BELOW_PT = 4;
constexpr qreal HEADING_ABOVE_PT = 14;
constexpr qreal HEADING_BELOW_PT = 3;
constexpr qreal PARAGRAPH_MARGIN_PT = 2;
constexpr qreal TABLE_ABOVE_PT = 4;
constexpr qreal DRAWING_ABOVE_PT = 4;
constexpr qreal TABLE_BELOW_PT = 10;
constexpr qreal CELL_PADDING_V_PT = 3;
constexpr qreal CELL_PADDING_H_PT = 5;
// Borders are one CSS pixel, 1/96 inch.
constexpr qreal BORDER_INCH = 1.0 / 96;
// The margins the print dialog starts with; the user may change them there.
constexpr qreal PAGE_MARGIN_MM = 10;

// The purchase list's table, apart from the bars' tables (numbered from 0).
constexpr int PURCHASE_TABLE = -2;

// Lengths of the layout in device pixels of the paint device.
struct Metrics {
    explicit Metrics(const QPaintDevice* device)
        : perPt(device->logicalDpiY() / 72.0)
        , border(device->logicalDpiX() * BORDER_INCH)
        , padV(CELL_PADDING_V_PT * perPt)
        , padH(CELL_PADDING_H_PT * device->logicalDpiX() / 72.0) {}
    qreal pt(qreal points) const { return points * perPt; }

    qreal perPt;
    qreal border;
    qreal padV;
    qreal padH;
};

QFont reportFont(qreal points, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Helvetica")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont fontOf(const PrintBox& box) {
    switch (box.kind) {
    case PrintBox::Kind::Title:
        return reportFont(TITLE_PT, true);
    case PrintBox::Kind::Heading:
        return reportFont(HEADING_PT, true);
    case PrintBox::Kind::GroupHeading:
        return reportFont(GROUP_HEADING_PT, true);
    case PrintBox::Kind::HeaderCell:
        return reportFont(BODY_PT, true);
    case PrintBox::Kind::Paragraph:
    case PrintBox::Kind::Cell:
    case PrintBox::Kind::Drawing:
        break;
    }
    return reportFont(BODY_PT, box.bold);
}

bool isCell(const PrintBox& box) {
    return box.kind == PrintBox::Kind::Cell || box.kind == PrintBox::Kind::HeaderCell;
}

// A bar's drawing on paper is the window's drawing box (its dark ground and border, and the
// room above and below the drawing), scaled so that the drawing takes the page's width.
constexpr qreal DRAWING_BOX_PAD = 6;
constexpr qreal DRAWING_BOX_RADIUS = 8;

qreal drawingBoxHeight(const BarLayout& drawing, qreal width) {
    return (drawing.height + 2 * DRAWING_BOX_PAD) * width / drawing.width;
}

void paintDrawing(QPainter& painter, const BarLayout& drawing, const QRectF& box) {
    const qreal scale = box.width() / drawing.width;
    painter.save();
    painter.setPen(QPen(themeColor(theme::BORDER), scale));
    painter.setBrush(themeColor(theme::DRAWING_BG));
    painter.drawRoundedRect(box.adjusted(scale / 2, scale / 2, -scale / 2, -scale / 2),
                            DRAWING_BOX_RADIUS * scale, DRAWING_BOX_RADIUS * scale);
    painter.translate(box.left(), box.top() + DRAWING_BOX_PAD * scale);
    painter.scale(scale, scale);
    barDrawing(drawing)->paint(painter, QRectF(0, 0, drawing.width, drawing.height));
    painter.restore();
}

// Lines of a text wrapped to `width`: at word boundaries, and anywhere inside a long file
// name that has no space to break at. Returns the height of the lines.
qreal wrap(QTextLayout& layout, qreal width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

qreal textHeight(const QString& text, const QFont& font, QPaintDevice* device, qreal width) {
    QTextLayout layout(text, font, device);
    const qreal h = wrap(layout, width);
    // An empty cell still holds one line.
    return text.isEmpty() ? QFontMetricsF(font, device).lineSpacing() : h;
}

QRectF cellTextRect(const QRectF& cell, const Metrics& m) {
    const qreal h = m.padH + m.border / 2;
    const qreal v = m.padV + m.border / 2;
    return cell.adjusted(h, v, -h, -v);
}

// The column widths of a table filling `width`. When every text fits on one line, each
// column gets what its longest text needs and the room left is shared in proportion. When
// they do not, the columns of short texts (numbers, lengths, file names) keep one line and
// the columns of the longest texts share what is left, equally, their texts wrapping.
QList<qreal> columnWidths(const QList<QStringList>& rows, QPaintDevice* device, qreal width, const Metrics& m,
                          bool boldFirst) {
    const QFontMetricsF plain(reportFont(BODY_PT, false), device);
    const QFontMetricsF bold(reportFont(BODY_PT, true), device);
    // Padding and border, and half a point for the rounding of the laid-out advances.
    const qreal extra = 2 * m.padH + m.border + m.pt(0.5);
    const qsizetype columns = rows.isEmpty() ? 0 : rows[0].size();
    QList<qreal> most(columns, extra);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size() && c < columns; ++c) {
            // The header row, and the piece number of a bar's table, are bold.
            const QFontMetricsF& fm = (r == 0 || (c == 0 && boldFirst)) ? bold : plain;
            most[c] = std::max(most[c], fm.horizontalAdvance(rows[r][c]) + extra);
        }
    }
    qreal sumMost = 0;
    for (qreal w : most)
        sumMost += w;
    QList<qreal> widths(most.size());
    if (sumMost <= width) {
        for (qsizetype c = 0; c < most.size(); ++c)
            widths[c] = most[c] + (width - sumMost) * most[c] / sumMost;
        return widths;
    }
    QList<qsizetype> order(most.size());
    for (qsizetype c = 0; c < order.size(); ++c)
        order[c] = c;
    std::sort(order.begin(), order.end(), [&most](qsizetype a, qsizetype b) { return most[a] < most[b]; });
    qreal left = width;
    for (qsizetype i = 0; i < order.size(); ++i) {
        const qreal share = left / qreal(order.size() - i);
        widths[order[i]] = std::min(most[order[i]], share);
        left -= widths[order[i]];
    }
    return widths;
}

// Blocks placed top to bottom, page after page. The space between two blocks is the larger
// of their margins, and a margin at the top of a page is dropped.
class Flow {
public:
    explicit Flow(qreal pageHeight)
        : m_pageHeight(pageHeight) {}

    int page() const { return m_page; }
    // Whether `height` more, after a margin of `marginTop`, still fits on this page.
    bool fits(qreal height, qreal marginTop) const {
        return m_atTop || m_y + std::max(m_pendingMargin, marginTop) + height <= m_pageHeight;
    }
    void newPage() {
        ++m_page;
        m_y = 0;
        m_pendingMargin = 0;
        m_atTop = true;
    }
    // The top of a block of `height`, on the next page when it does not fit on this one.
    qreal place(qreal height, qreal marginTop, qreal marginBottom) {
        if (!fits(height, marginTop))
            newPage();
        const qreal top = m_atTop ? m_y : m_y + std::max(m_pendingMargin, marginTop);
        m_y = top + height;
        m_pendingMargin = marginBottom;
        m_atTop = false;
        return top;
    }

private:
    qreal m_pageHeight;
    int m_page = 0;
    qreal m_y = 0;
    qreal m_pendingMargin = 0;
    bool m_atTop = true;
};

class Layouter {
public:
    Layouter(QPaintDevice* device, QSizeF pageSize)
        : m_device(device)
        , m_page(pageSize)
        , m_m(device)
        , m_flow(pageSize.height()) {}

    void text(PrintBox::Kind kind, const QString& text, qreal abovePt, qreal belowPt) {
        PrintBox box;
        box.kind = kind;
        box.text = text;
        const qreal h = textHeight(text, fontOf(box), m_device, m_page.width());
        box.rect = QRectF(0, m_flow.place(h, m_m.pt(abovePt), m_m.pt(belowPt)), m_page.width(), h);
        box.page = m_flow.page();
        m_out.boxes.append(box);
    }

    void newPage() { m_flow.newPage(); }

    // The purchase list under its heading: the header row, one row per group and length, the
    // totals. The heading stays with the header row and the first row.
    void purchase(const std::vector<PurchasePrintRow>& purchase) {
        if (purchase.empty())
            return;
        QList<QStringList> rows;
        for (const PurchasePrintRow& row : purchase)
            rows.append(toStrings(row));
        const Table t = measure(rows, false);
        const QString heading = QString::fromUtf8(PURCHASE_TITLE.data(), qsizetype(PURCHASE_TITLE.size()));
        const qreal headingH = textHeight(heading, reportFont(HEADING_PT, true), m_device, m_page.width());
        const qreal together = headingH + m_m.pt(std::max(HEADING_BELOW_PT, TABLE_ABOVE_PT)) + t.heights[0] +
                               (t.heights.size() > 1 ? t.heights[1] : 0);
        if (!m_flow.fits(together, m_m.pt(HEADING_ABOVE_PT)))
            m_flow.newPage();
        text(PrintBox::Kind::Heading, heading, HEADING_ABOVE_PT, HEADING_BELOW_PT);
        table(PURCHASE_TABLE, rows, t, false);
    }

    void bar(int index, const PrintBarSection& bar) {
        QList<QStringList> rows;
        rows.reserve(qsizetype(bar.rows.size()) + 1);
        rows.append(toStrings(PRINT_TABLE_HEADER));
        for (const PrintRow& row : bar.rows)
            rows.append(toStrings(row));
        const Table t = measure(rows, true);
        const QList<qreal>& heights = t.heights;

        // The heading stays with its length line, the table's header and its first row.
        const QString heading = QString::fromStdString(bar.heading);
        const QString lengthLine = QString::fromStdString(bar.lengthLine);
        const qreal headingH = textHeight(heading, reportFont(HEADING_PT, true), m_device, m_page.width());
        const qreal lengthH = textHeight(lengthLine, reportFont(BODY_PT, false), m_device, m_page.width());
        // The bar's drawing, scaled to the page's width, stands between the length line and
        // the table and stays with them as well.
        const bool drawn = bar.drawing.width > 0;
        const qreal drawingH = drawn ? drawingBoxHeight(bar.drawing, m_page.width()) : 0;
        const qreal drawingPart =
            drawn ? m_m.pt(std::max(PARAGRAPH_MARGIN_PT, DRAWING_ABOVE_PT)) + drawingH : 0;
        const qreal together = headingH + m_m.pt(std::max(HEADING_BELOW_PT, PARAGRAPH_MARGIN_PT)) + lengthH +
                               drawingPart + m_m.pt(std::max(PARAGRAPH_MARGIN_PT, TABLE_ABOVE_PT)) +
                               heights[0] + (heights.size() > 1 ? heights[1] : 0);
        if (!m_flow.fits(together, m_m.pt(HEADING_ABOVE_PT)))
            m_flow.newPage();
        text(PrintBox::Kind::Heading, heading, HEADING_ABOVE_PT, HEADING_BELOW_PT);
        text(PrintBox::Kind::Paragraph, lengthLine, PARAGRAPH_MARGIN_PT, PARAGRAPH_MARGIN_PT);
        if (drawn) {
            PrintBox box;
            box.kind = PrintBox::Kind::Drawing;
            box.table = index;
            box.rect =
                QRectF(0, m_flow.place(drawingH, m_m.pt(DRAWING_ABOVE_PT), 0), m_page.width(), drawingH);
            box.page = m_flow.page();
            m_out.boxes.append(box);
        }

        table(index, rows, t, true);
    }

    PrintLayout finish() {
        m_out.pages = m_flow.page() + 1;
        return std::move(m_out);
    }

private:
    struct Table {
        QList<qreal> widths;
        QList<qreal> heights;
    };

    template <typename Row>
    static QStringList toStrings(const Row& row) {
        QStringList list;
        for (const std::string& cell : row)
            list.append(QString::fromStdString(cell));
        return list;
    }

    Table measure(const QList<QStringList>& rows, bool boldFirst) const {
        Table t;
        t.widths = columnWidths(rows, m_device, m_page.width(), m_m, boldFirst);
        t.heights.reserve(rows.size());
        for (qsizetype r = 0; r < rows.size(); ++r)
            t.heights.append(rowHeight(rows[r], t.widths, r == 0, boldFirst));
        return t;
    }

    // The rows of a table, its first row the header.
    void table(int id, const QList<QStringList>& rows, const Table& t, bool boldFirst) {
        placeRow(id, -1, rows[0], t.widths, t.heights[0], m_m.pt(TABLE_ABOVE_PT), boldFirst);
        for (qsizetype r = 1; r < rows.size(); ++r) {
            // A row that does not fit goes whole to the next page, under the header row again.
            if (!m_flow.fits(t.heights[r], 0)) {
                m_flow.newPage();
                placeRow(id, -1, rows[0], t.widths, t.heights[0], 0, boldFirst);
            }
            placeRow(id, int(r - 1), rows[r], t.widths, t.heights[r], 0, boldFirst);
        }
        m_flow.place(0, 0, m_m.pt(TABLE_BELOW_PT));
    }

    qreal rowHeight(const QStringList& cells, const QList<qreal>& widths, bool header, bool boldFirst) const {
        qreal h = 0;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const QFont font = reportFont(BODY_PT, header || (c == 0 && boldFirst));
            const qreal textWidth = widths[c] - 2 * m_m.padH - m_m.border;
            h = std::max(h, textHeight(cells[c], font, m_device, textWidth));
        }
        return h + 2 * m_m.padV + m_m.border;
    }

    void placeRow(int table, int row, const QStringList& cells, const QList<qreal>& widths, qreal height,
                  qreal marginTop, bool boldFirst) {
        const qreal top = m_flow.place(height, marginTop, 0);
        qreal x = 0;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            PrintBox box;
            box.kind = row < 0 ? PrintBox::Kind::HeaderCell : PrintBox::Kind::Cell;
            box.text = cells[c];
            box.bold = row < 0 || (c == 0 && boldFirst);
            box.table = table;
            box.row = row;
            box.page = m_flow.page();
            box.rect = QRectF(x, top, widths[c], height);
            x += widths[c];
            m_out.boxes.append(box);
        }
    }

    QPaintDevice* m_device;
    QSizeF m_page;
    Metrics m_m;
    Flow m_flow;
    PrintLayout m_out;
};

bool sameRow(const PrintBox& a, const PrintBox& b) {
    return isCell(a) && isCell(b) && a.table == b.table && a.row == b.row && a.page == b.page;
}

// Which borders of a cell are its own: neighbouring cells share one line, drawn once, so
// that a table shows single borders.
struct CellEdges {
    bool right = false;  // the last cell of its row
    bool bottom = false; // in the last row of the table on this page
};

QList<CellEdges> cellEdges(const QList<PrintBox>& boxes) {
    QList<CellEdges> edges(boxes.size());
    qsizetype rowStart = 0;
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        if (!isCell(boxes[i]))
            continue;
        if (i == 0 || !sameRow(boxes[i - 1], boxes[i]))
            rowStart = i;
        const bool rowEnds = i + 1 == boxes.size() || !sameRow(boxes[i], boxes[i + 1]);
        if (!rowEnds)
            continue;
        edges[i].right = true;
        const bool tableGoesOn = i + 1 < boxes.size() && isCell(boxes[i + 1]) &&
                                 boxes[i + 1].table == boxes[i].table && boxes[i + 1].page == boxes[i].page;
        for (qsizetype k = rowStart; k <= i; ++k)
            edges[k].bottom = !tableGoesOn;
    }
    return edges;
}

void paintBox(QPainter& painter, const PrintBox& box, CellEdges edges, QPaintDevice* device,
              const Metrics& m) {
    QRectF textRect = box.rect;
    if (isCell(box)) {
        const QRectF r = box.rect;
        if (box.kind == PrintBox::Kind::HeaderCell)
            painter.fillRect(r, themeColor(theme::PRINT_HEADER));
        QPen pen(themeColor(theme::PRINT_BORDER));
        pen.setWidthF(m.border);
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        if (edges.right)
            painter.drawLine(r.topRight(), r.bottomRight());
        if (edges.bottom)
            painter.drawLine(r.bottomLeft(), r.bottomRight());
        textRect = cellTextRect(r, m);
    }
    if (box.text.isEmpty())
        return;
    QTextLayout layout(box.text, fontOf(box), device);
    wrap(layout, textRect.width());
    painter.setPen(themeColor(theme::PRINT_TEXT));
    layout.draw(&painter, textRect.topLeft());
}

} // namespace

QString reportDateText(std::chrono::system_clock::time_point date) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
    return QLocale(QLocale::French, QLocale::Canada).toString(local, QLocale::ShortFormat);
}

PrintLayout layoutPrintReport(const PrintReportContent& report, QPaintDevice* device, QSizeF pageSize) {
    Layouter layouter(device, pageSize);
    layouter.text(PrintBox::Kind::Title, QString::fromStdString(report.title), 0, TITLE_BELOW_PT);
    for (const std::string* line : {&report.date, &report.params, &report.counts})
        layouter.text(PrintBox::Kind::Paragraph, QString::fromStdString(*line), PARAGRAPH_MARGIN_PT,
                      PARAGRAPH_MARGIN_PT);
    for (std::size_t b = 0; b < report.bars.size(); ++b)
        layouter.bar(int(b), report.bars[b]);
    // What to order for these bars, after them: the bars stay where the shop knows them.
    layouter.purchase(report.purchase);
    return layouter.finish();
}

PrintLayout layoutPrintReport(const PrintProjectContent& report, QPaintDevice* device, QSizeF pageSize) {
    Layouter layouter(device, pageSize);
    layouter.text(PrintBox::Kind::Title, QString::fromStdString(report.title), 0, TITLE_BELOW_PT);
    for (const std::string* line : {&report.date, &report.counts})
        layouter.text(PrintBox::Kind::Paragraph, QString::fromStdString(*line), PARAGRAPH_MARGIN_PT,
                      PARAGRAPH_MARGIN_PT);
    layouter.purchase(report.purchase);
    // Each group from the top of a page: its bars go to their own rack, its pages apart.
    int index = 0;
    for (const PrintGroupSection& group : report.groups) {
        layouter.newPage();
        layouter.text(PrintBox::Kind::GroupHeading, QString::fromStdString(group.heading), 0, TITLE_BELOW_PT);
        for (const std::string* line : {&group.params, &group.counts})
            layouter.text(PrintBox::Kind::Paragraph, QString::fromStdString(*line), PARAGRAPH_MARGIN_PT,
                          PARAGRAPH_MARGIN_PT);
        for (const PrintBarSection& bar : group.bars)
            layouter.bar(index++, bar);
    }
    return layouter.finish();
}

namespace {

bool paintLayout(const std::function<PrintLayout(QPaintDevice*, QSizeF)>& layOut,
                 const std::vector<const BarLayout*>& drawings, QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // With the printer's margins kept, the painter's origin is the printable area's corner.
    const QSizeF area = printer.pageRect(QPrinter::DevicePixel).size();
    const PrintLayout layout = layOut(&printer, area);
    const Metrics m(&printer);
    const QList<CellEdges> edges = cellEdges(layout.boxes);
    painter.setRenderHint(QPainter::Antialiasing);
    int page = 0;
    for (qsizetype i = 0; i < layout.boxes.size(); ++i) {
        const PrintBox& box = layout.boxes[i];
        while (page < box.page) {
            printer.newPage();
            ++page;
        }
        if (box.kind == PrintBox::Kind::Drawing)
            paintDrawing(painter, *drawings[std::size_t(box.table)], box.rect);
        else
            paintBox(painter, box, edges[i], &printer, m);
    }
    return painter.end();
}

} // namespace

bool paintPrintReport(const PrintReportContent& report, QPrinter& printer) {
    std::vector<const BarLayout*> drawings;
    for (const PrintBarSection& bar : report.bars)
        drawings.push_back(&bar.drawing);
    return paintLayout(
        [&report](QPaintDevice* device, QSizeF size) { return layoutPrintReport(report, device, size); },
        drawings, printer);
}

bool paintPrintReport(const PrintProjectContent& report, QPrinter& printer) {
    std::vector<const BarLayout*> drawings;
    for (const PrintGroupSection& group : report.groups)
        for (const PrintBarSection& bar : group.bars)
            drawings.push_back(&bar.drawing);
    return paintLayout(
        [&report](QPaintDevice* device, QSizeF size) { return layoutPrintReport(report, device, size); },
        drawings, printer);
}

namespace {

void prepare(QPrinter& printer) {
    printer.setDocName(QStringLiteral("Rapport de Korvane"));
    printer.setCreator(QStringLiteral("Korvane"));
    printer.setPageMargins(QMarginsF(PAGE_MARGIN_MM, PAGE_MARGIN_MM, PAGE_MARGIN_MM, PAGE_MARGIN_MM),
                           QPageLayout::Millimeter);
}

template <typename Content>
bool toPdf(const Content& report, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return paintPrintReport(report, printer);
}

template <typename Content>
void printDialog(const Content& report, QWidget* parent) {
    // The printer lives as long as the dialog that configures it.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    prepare(*printer);
    auto* dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [printer, report] { paintPrintReport(report, *printer); });
    dialog->open();
}

} // namespace

bool printDialogUsable() {
#ifdef Q_OS_WIN
    return !QPrinterInfo::availablePrinterNames().isEmpty();
#else
    return true;
#endif
}

bool printReportToPdf(const PrintReportContent& report, const QString& path) {
    return toPdf(report, path);
}

bool printReportToPdf(const PrintProjectContent& report, const QString& path) {
    return toPdf(report, path);
}

void openPrintDialog(const PrintReportContent& report, QWidget* parent) {
    printDialog(report, parent);
}

void openPrintDialog(const PrintProjectContent& report, QWidget* parent) {
    printDialog(report, parent);
}

} // namespace korvane
