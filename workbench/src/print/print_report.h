#pragma once
// The printed report on paper or in a PDF file: the report's texts laid out on pages in the
// print layout (white page, Arial 10.5 pt, per bar its drawing and a table with single grey
// borders and a light grey header), then handed to the platform's print dialog. It is never
// shown on screen. The drawings are painted by the window's own painter, as vectors.
//
// The pages are laid out here rather than by a rich-text document so that a table row is
// never cut across two pages: a row that does not fit goes whole to the next page, under a
// repeated header row.

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <chrono>

#include <report/print_report.h>

class QPaintDevice;
class QPrinter;
class QWidget;

namespace korvane {

// The result's moment in local time as fr-CA writes it: year-month-day, then the time of day.
QString reportDateText(std::chrono::system_clock::time_point date);

// One thing drawn on a page. Positions are device pixels from the top left of the page's
// printable area.
struct PrintBox {
    enum class Kind { Title, Paragraph, Heading, GroupHeading, HeaderCell, Cell, Drawing };
    Kind kind = Kind::Paragraph;
    int page = 0;
    QRectF rect; // a text's area, a cell's border box, or a drawing's box
    QString text;
    bool bold = false;
    int table = -1; // the bar's index over the whole report, for cells and drawings; -2: the purchase list
    int row = -1;   // the row in the bar's table, -1 for the header row
};

struct PrintLayout {
    QList<PrintBox> boxes;
    int pages = 0;
};

// Lays the report out on pages of `pageSize` device pixels of `device`. A project's report
// starts with the purchase list; each group then starts a page of its own.
PrintLayout layoutPrintReport(const PrintReportContent& report, QPaintDevice* device, QSizeF pageSize);
PrintLayout layoutPrintReport(const PrintProjectContent& report, QPaintDevice* device, QSizeF pageSize);

// Paints the report on the printer's pages; false when the printer cannot start.
bool paintPrintReport(const PrintReportContent& report, QPrinter& printer);
bool paintPrintReport(const PrintProjectContent& report, QPrinter& printer);

// Writes the report as a PDF file with the printer's default page.
bool printReportToPdf(const PrintReportContent& report, const QString& path);
bool printReportToPdf(const PrintProjectContent& report, const QString& path);

// Whether the platform's print dialog can be used: Qt's own dialog always offers a PDF file,
// Windows' own lists the installed printers only and does not open when there is none.
bool printDialogUsable();

// Opens the platform's print dialog (paper or PDF) and prints when the user accepts;
// cancelling prints nothing.
void openPrintDialog(const PrintReportContent& report, QWidget* parent);
void openPrintDialog(const PrintProjectContent& report, QWidget* parent);

} // namespace korvane
