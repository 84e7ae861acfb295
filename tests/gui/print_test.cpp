// The printed report: its date line, its pages (rows never cut across two pages), the PDF
// it prints to, and the print dialog behind "Imprimer / PDF".

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include <report/bar_layout.h>
#include <workbench/workbench.h>
#include "gui_support.h"
#include "kit/inline_message.h"
#include "print/print_report.h"

using namespace korvane;
using korvane::test::FakeServices;
using korvane::test::pieceText;
using korvane::test::TextReader;

namespace {

// A result of two bars: three copies of a 2500 mm piece and one 1200 mm piece over 6096 mm
// stock bars. The piece name and a file name hold markup characters, printed as they are.
struct Window : korvane::test::ShownWindow<> {
    void mergeTwoBars() {
        korvane::test::PieceText a;
        a.pos = "A<1>";
        a.length = "2500";
        a.qty = "3";
        reader.add(QStringLiteral("poutre & co.nc1"), pieceText(a));
        reader.add(QStringLiteral("B.nc1"), pieceText("B1", "1200"));
        wb.handleFiles({QStringLiteral("/x/poutre & co.nc1"), QStringLiteral("/x/B.nc1")});
        QTRY_COMPARE(wb.files().size(), std::size_t{2});
        auto* stock = wb.findChild<QComboBox*>(QStringLiteral("stockSel"));
        stock->setCurrentIndex(stock->findData(QStringLiteral("6096")));
        wb.findChild<QCheckBox*>(QStringLiteral("autoSplit"))->setChecked(true);
        QVERIFY(korvane::test::runMergeAndWait(wb));
        QVERIFY(wb.result());
        QCOMPARE(wb.result()->bars.size(), std::size_t{2});
    }
};

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A bar of `count` pieces of 100 mm, 12.7 mm apart.
Bar barOf(int count) {
    Bar bar;
    for (int i = 0; i < count; ++i) {
        PlanItem it;
        it.num = i + 1;
        it.name = "P" + std::to_string(i + 1);
        it.length = 100;
        it.start = i * 112.7;
        it.end = it.start + 100;
        bar.items.push_back(it);
    }
    bar.total = count > 0 ? bar.items.back().end : 0;
    return bar;
}

PrintReportContent longReport(int firstRows = 85, bool drawings = false) {
    PrintReportContent r;
    r.title = "Rapport de Korvane";
    r.date = "2024-03-01 14 h 05";
    r.params = "Profilé : IPE200 | Matériau : S355 | Kerf : 12.7 mm";
    r.counts = "2 barre(s), 170 pièce(s)";
    for (int b = 0; b < 2; ++b) {
        PrintBarSection bar;
        bar.heading = "Barre " + std::to_string(b + 1) + " : NEST.nc1";
        bar.lengthLine = "Longueur 1.00 mm (0' 0\") | Vérification : conforme";
        const int rows = b == 0 ? firstRows : 85;
        if (drawings)
            bar.drawing = barLayout(barOf(rows), 0, "r0", PRINT_DRAWING_WIDTH, Unit::Mm);
        for (int i = 1; i <= rows; ++i) {
            // Every seventh row wraps over several lines: a long name without spaces.
            const std::string name =
                i % 7 ? "P" + std::to_string(i) : std::string(120, 'N') + std::to_string(i);
            bar.rows.push_back(
                {std::to_string(i), name, "source.nc1", "100.00", "0' 3-15/16\"", "0.00", "100.00", ""});
        }
        r.bars.push_back(bar);
    }
    return r;
}

} // namespace

class PrintTest final : public QObject {
    Q_OBJECT
private slots:
    void dateText_localYearMonthDayThenTime();
    void pages_rowsNeverCutAndHeaderRepeated();
    void pages_drawingKeptWithItsHeadingAndTable();
    void pdf_holdsTheReportTexts();
    void purchaseList_firstPageOfAProjectLastOfOneProfile();
    void btnPrint_buildsReportAndOpensDialog();
    void btnPrint_withoutPrinterSavesPdf();
};

void PrintTest::dateText_localYearMonthDayThenTime() {
    // Five hours behind UTC, without daylight time: 04:30 UTC on 1 March is 23:30 on 29 February.
    const QByteArray old = qgetenv("TZ");
    qputenv("TZ", "XST5");
    tzset();
    using namespace std::chrono;
    const QString text = reportDateText(system_clock::time_point(sys_days{2024y / 3 / 1} + 4h + 30min));
    if (old.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", old);
    tzset();
    QCOMPARE(text, QStringLiteral("2024-02-29 23 h 30"));
}

void PrintTest::pages_rowsNeverCutAndHeaderRepeated() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QSizeF page = printer.pageRect(QPrinter::DevicePixel).size();
    const PrintLayout layout = layoutPrintReport(longReport(), &printer, page);
    QVERIFY(layout.pages >= 3);

    // Every cell of a row on one page, inside the page, and each page of a table opens on
    // its header row.
    QHash<QPair<int, int>, int> rowPage;
    QHash<QPair<int, int>, bool> tableOnPage; // (table, page) -> header seen
    int wrapped = 0;
    for (const PrintBox& box : layout.boxes) {
        QVERIFY(box.page >= 0 && box.page < layout.pages);
        QVERIFY2(box.rect.top() >= -0.5 && box.rect.bottom() <= page.height() + 0.5, qPrintable(box.text));
        if (box.table < 0 || box.kind == PrintBox::Kind::Drawing)
            continue;
        const QPair<int, int> key(box.table, box.row);
        const QPair<int, int> where(box.table, box.page);
        if (box.row < 0) {
            QCOMPARE(box.kind, PrintBox::Kind::HeaderCell);
            tableOnPage[where] = true;
            continue;
        }
        QVERIFY2(tableOnPage.value(where), "a table continued on a page without its header row");
        if (rowPage.contains(key))
            QCOMPARE(rowPage[key], box.page);
        rowPage[key] = box.page;
        if (box.text.size() > 100 && box.rect.height() > 3 * printer.logicalDpiY() * 10.5 / 72)
            ++wrapped;
    }
    QCOMPARE(rowPage.size(), 170);
    QVERIFY(wrapped > 0); // long names did wrap over several lines
    int pagesWithTwoHeaders = 0;
    for (auto it = tableOnPage.cbegin(); it != tableOnPage.cend(); ++it)
        pagesWithTwoHeaders += it.key().first == 0 && it.key().second > 0;
    QVERIFY(pagesWithTwoHeaders > 0); // the first table did continue on a later page
}

void PrintTest::pages_drawingKeptWithItsHeadingAndTable() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QSizeF page = printer.pageRect(QPrinter::DevicePixel).size();
    // The first table grows row by row, so that the second bar starts ever lower on its page
    // until its block no longer fits there and moves whole to the next one.
    int moved = 0;
    for (int rows = 30; rows <= 60; ++rows) {
        const PrintReportContent report = longReport(rows, true);
        const PrintLayout layout = layoutPrintReport(report, &printer, page);
        for (int table = 0; table < 2; ++table) {
            // Heading, length line, drawing, header row and first row, in this order.
            QList<const PrintBox*> block;
            for (qsizetype i = 0; i < layout.boxes.size(); ++i) {
                const PrintBox& box = layout.boxes[i];
                if (box.kind == PrintBox::Kind::Heading &&
                    box.text.startsWith(QStringLiteral("Barre %1 ").arg(table + 1))) {
                    block = {&box, &layout.boxes[i + 1], &layout.boxes[i + 2], &layout.boxes[i + 3],
                             &layout.boxes[i + 3 + qsizetype(PRINT_COLUMNS)]};
                }
            }
            QCOMPARE(block.size(), 5);
            QCOMPARE(block[1]->kind, PrintBox::Kind::Paragraph);
            QCOMPARE(block[2]->kind, PrintBox::Kind::Drawing);
            QCOMPARE(block[2]->table, table);
            QCOMPARE(block[3]->kind, PrintBox::Kind::HeaderCell);
            QCOMPARE(block[4]->row, 0);
            for (int k = 1; k < 5; ++k) {
                QCOMPARE(block[k]->page, block[0]->page);
                QVERIFY(block[k]->rect.top() >= block[k - 1]->rect.bottom() - 0.5);
            }
            // Scaled to the page's width, in the drawing's proportions.
            const BarLayout& drawing = report.bars[std::size_t(table)].drawing;
            QCOMPARE(block[2]->rect.width(), page.width());
            QVERIFY(qAbs(block[2]->rect.height() - (drawing.height + 12) * page.width() / drawing.width) <
                    0.01);
            moved += table == 1 && block[0]->rect.top() == 0;
        }
    }
    QVERIFY(moved > 0);
}

void PrintTest::pdf_holdsTheReportTexts() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    Window w;
    w.mergeTwoBars();
    const MergeResult& result = *w.wb.result();
    const PrintReportContent report = printReportContent(result, reportDateText(result.date).toStdString());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("rapport.pdf"));
    QVERIFY(printReportToPdf(report, pdf));

    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), "pdftotext gave nothing");
    const QStringList lines = text.split(QLatin1Char('\n'));
    auto hasLine = [&lines](const QString& want) { return lines.contains(want); };
    QVERIFY(hasLine(QStringLiteral("Rapport de Korvane")));
    QVERIFY(hasLine(reportDateText(result.date)));
    const QRegularExpression dateShape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2} h \\d{2}$"));
    QVERIFY(dateShape.match(reportDateText(result.date)).hasMatch());
    QVERIFY(hasLine(QStringLiteral(
        "Profilé : IPE200 | Matériau : S355 | Kerf : 12.7 mm | Barre en stock : 6096 mm (20' 0\")")));
    QVERIFY(hasLine(QStringLiteral("2 barre(s), 4 pièce(s)")));
    for (int b = 0; b < 2; ++b) {
        const MergedBar& bar = result.bars[std::size_t(b)];
        QVERIFY2(
            hasLine(QStringLiteral("Barre %1 : %2").arg(b + 1).arg(QString::fromStdString(bar.fileName))),
            qPrintable(text));
        QVERIFY2(hasLine(QString::fromStdString(report.bars[std::size_t(b)].lengthLine)), qPrintable(text));
    }
    for (const char* cell :
         {"N°", "Pièce", "Fichier", "Longueur (mm)", "Longueur (pi-po)", "Début (mm)", "Fin (mm)", "✓",
          "A<1> (copie 2)", "poutre & co.nc1", "2500.00", "8' 2-7/16\"", "2512.70"})
        QVERIFY2(hasLine(QString::fromUtf8(cell)), cell);
    // Each bar's drawing, its texts written as text: the ruler's end over the stock bar.
    QCOMPARE(text.count(QStringLiteral("6096.0 mm")), 2);
}

// A project's report opens with its purchase list, each group then starts a page; a
// one-profile report keeps its bars where they were and ends with the list.
void PrintTest::purchaseList_firstPageOfAProjectLastOfOneProfile() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QSizeF page = printer.pageRect(QPrinter::DevicePixel).size();
    const std::vector<PurchasePrintRow> purchase{{"Profilé", "Nuance", "Longueur (mm)", "Barres neuves",
                                                  "Chutes utilisées", "Longueur totale (m)", "Poids (kg)"},
                                                 {"IPE200", "S355", "6096.00", "2", "0", "12.192", "274.3"},
                                                 {"Total", "", "", "2", "0", "12.192", "274.3"}};

    PrintProjectContent project;
    project.title = "Rapport de Korvane";
    project.date = "2024-03-01 14 h 05";
    project.counts = "2 groupe(s), 3 barre(s), 170 pièce(s)";
    project.purchase = purchase;
    const PrintReportContent one = longReport(20);
    for (const char* heading :
         {"Groupe 1 : IPE200 S355 (dossier IPE200_S355)", "Groupe 2 : HEA100 S235 (dossier HEA100_S235)"})
        project.groups.push_back({heading, one.params, one.counts, one.bars});
    project.groups[1].bars.resize(1);

    const PrintLayout layout = layoutPrintReport(project, &printer, page);
    QList<int> groupPages;
    int purchaseCells = 0;
    QSet<int> barTables;
    for (const PrintBox& box : layout.boxes) {
        if (box.kind == PrintBox::Kind::GroupHeading) {
            groupPages.append(box.page);
            QCOMPARE(box.rect.top(), 0.0); // at the top of its page
        }
        if (box.table == -2) {
            QCOMPARE(box.page, 0);
            ++purchaseCells;
        } else if (box.table >= 0) {
            barTables.insert(box.table);
        }
        if (box.kind == PrintBox::Kind::Heading && box.text == QStringLiteral("Liste d'achat"))
            QCOMPARE(box.page, 0);
    }
    QCOMPARE(purchaseCells, 3 * 7);
    QCOMPARE(barTables.size(), 3); // the bars numbered over the whole report, each its own table
    QCOMPARE(groupPages.size(), 2);
    QVERIFY(groupPages[0] == 1 && groupPages[1] > groupPages[0]);
    QCOMPARE(layout.pages, groupPages[1] + 1);

    PrintReportContent withList = longReport(20);
    withList.purchase = purchase;
    const PrintLayout oneLayout = layoutPrintReport(withList, &printer, page);
    const PrintLayout without = layoutPrintReport(longReport(20), &printer, page);
    // The same boxes as without the list, then the list's heading and its cells.
    QCOMPARE(oneLayout.boxes.size(), without.boxes.size() + 1 + 3 * 7);
    for (qsizetype i = 0; i < without.boxes.size(); ++i)
        QCOMPARE(oneLayout.boxes[i].rect, without.boxes[i].rect);
    QCOMPARE(oneLayout.boxes[without.boxes.size()].text, QStringLiteral("Liste d'achat"));
}

void PrintTest::btnPrint_buildsReportAndOpensDialog() {
    Window w;
    w.mergeTwoBars();
    QVERIFY(!w.wb.printReport());
    w.wb.findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();

    QVERIFY(w.wb.printReport());
    QCOMPARE(w.wb.printReport()->title, std::string("Rapport de Korvane"));
    QCOMPARE(w.wb.printReport()->bars.size(), std::size_t{2});
#ifdef Q_OS_WIN
    QSKIP("Windows' own print dialog: no widget of Qt's to find and cancel");
#endif
    QPrintDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = w.wb.findChild<QPrintDialog*>()) && dialog->isVisible());
    dialog->reject();
    // Cancelled: the result is left as it was.
    QVERIFY(w.wb.result());
    QCOMPARE(w.services.calls, QStringList());
}

void PrintTest::btnPrint_withoutPrinterSavesPdf() {
    // Windows' own print dialog lists the installed printers only: with none, the report is
    // written as a PDF file the user names, and the window says why no dialog opened.
    if (printDialogUsable())
        QSKIP("The print dialog opens here (a printer, or Qt's own dialog with its PDF choice)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Window w;
    w.mergeTwoBars();
    auto* saveMsg = w.wb.findChild<InlineMessage*>(QStringLiteral("saveMsg"));
    QVERIFY(saveMsg);

    // Cancelled: the warning stays, nothing is written.
    w.wb.findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
    QCOMPARE(w.services.calls.size(), 1);
    QVERIFY(w.services.calls[0].startsWith(QStringLiteral("saveFileDialog:rapport_fusion_")));
    QVERIFY(w.services.calls[0].endsWith(QStringLiteral(".pdf")));
    QCOMPARE(saveMsg->plainText(),
             QStringLiteral("⚠ Aucune imprimante installée : le rapport s'enregistre en PDF."));

    // A name given: the PDF of the two bars, and its path in the system's own form.
    const QString pdf = dir.filePath(QStringLiteral("rapport.pdf"));
    w.services.savedPath = pdf;
    w.wb.findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.read(5) == "%PDF-");
    QCOMPARE(saveMsg->look(), InlineMessage::Look::Ok);
    QCOMPARE(saveMsg->plainText(), QStringLiteral("✓ Enregistré : ") + QDir::toNativeSeparators(pdf));

    // A folder that cannot take it: the error, nothing else.
    w.services.savedPath = dir.filePath(QStringLiteral("absent/rapport.pdf"));
    w.wb.findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
    QCOMPARE(saveMsg->look(), InlineMessage::Look::Error);
    QCOMPARE(
        saveMsg->plainText(),
        QStringLiteral("✕ Impossible d'écrire « %1 ».").arg(QDir::toNativeSeparators(*w.services.savedPath)));
    QVERIFY(w.wb.result());
}

QTEST_MAIN(PrintTest)
#include "print_test.moc"
