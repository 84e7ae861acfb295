// Pictures of the preview and the result panel, made by hand (not a test) to look at them as a
// user would: real piece files are loaded into the window, the parameters set, and the
// panels grabbed to PNG files. Run under a display (xvfb-run) or offscreen:
//   korvane-gui-preview-shots [output folder] [stock|look]   (default: ./korvane-shots;
//   "stock": only the pictures of the stock list; "look": the whole window at its usual and
//   its smallest size, scrolled through, with the keyboard focus on each kind of control, to
//   compare two builds picture for picture; "project": the generated 20-group project in the
//   project mode at both sizes; "bars": 150 pieces over many bars, the preview and the result
//   scrolled through at both sizes)

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <memory>

#include <shell/application.h>
#include <shell/main_window.h>
#include <shell/shell_services.h>
#include <workbench/workbench.h>
#include "drawing/drawing_view.h"
#include "file_list/drop_zone.h"
#include "file_list/file_panel.h"
#include "gui_support.h"
#include "kit/number_field.h"
#include "kit/painted_text.h"
#include "params/stock_list.h"
#include "preview/preview_panel.h"
#include "preview/project_view.h"
#include "print/print_report.h"
#include "project_job.h"
#include "result/project_result_view.h"
#include "result/result_panel.h"

#include "support/test_support.h"

using namespace korvane;

namespace {

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class Shots {
public:
    Shots(QTemporaryDir& files, QString out)
        : m_files(files)
        , m_out(std::move(out)) {}

    // Copies a file of the corpus into the temporary folder, named to end in .nc1.
    QString corpus(const QString& relative) {
        const QString from =
            QString::fromStdString((korvane::test::corpusDir() / relative.toStdString()).string());
        const QString to = m_files.filePath(QFileInfo(relative).completeBaseName() + QStringLiteral(".nc1"));
        QFile::remove(to);
        QFile::copy(from, to);
        return to;
    }
    QString fixture(const QString& name) {
        const QString from = QStringLiteral(KORVANE_FIXTURES_DIR "/cli/") + name;
        const QString to = m_files.filePath(name);
        QFile::remove(to);
        QFile::copy(from, to);
        return to;
    }

    // A fresh window with the given files loaded.
    void open(const QStringList& paths, int width = 1000, int height = 860) {
        m_window = std::make_unique<shell::MainWindow>(m_services);
        m_window->resize(width, height);
        m_window->show();
        wait(50);
        QEventLoop loop;
        QObject::connect(wb(), &Workbench::listRendered, &loop, &QEventLoop::quit);
        wb()->handleFiles(paths);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        settle();
    }
    Workbench* wb() const { return m_window->workbench(); }
    template <typename T>
    T* find(const char* id) const {
        return wb()->findChild<T*>(QLatin1String(id));
    }

    void setStock(const QString& choice, const QString& custom = {}) {
        auto* stock = find<QComboBox>("stockSel");
        stock->setCurrentIndex(stock->findData(choice));
        if (!custom.isEmpty())
            find<NumberField>("stockCustom")->setText(custom);
    }
    void setQty(int index, int qty) {
        emit wb()->filePanel()->quantityCommitted(index, wb()->files()[static_cast<std::size_t>(index)].id,
                                                  qty);
    }
    void settle() { wait(300); }
    void pause(int ms) { wait(ms); } // past the resize debounce and the layout

    void save(QWidget* w, const QString& name) {
        const QString path = QDir(m_out).filePath(name + QStringLiteral(".png"));
        if (!w->grab().save(path))
            std::printf("could not write %s\n", qPrintable(path));
        else
            std::printf("%s (%dx%d)\n", qPrintable(path), w->width(), w->height());
    }
    void savePreview(const QString& name) { save(wb()->previewPanel(), name); }
    void saveResult(const QString& name) { save(wb()->resultPanel(), name); }
    void saveWindow(const QString& name) { save(m_window.get(), name); }

    void setStockRows(const std::vector<StockRowTexts>& rows) {
        setStock(QStringLiteral("multi"));
        find<StockList>("stockList")->setRows(rows);
        settle();
    }

    // Presses Tab as the user does, from the control that has the focus.
    QWidget* tab() {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from ? from : m_window.get(), Qt::Key_Tab);
        settle();
        return QApplication::focusWidget();
    }
    QWidget* window() const { return m_window.get(); }
    void scrollTop() {
        wb()->verticalScrollBar()->setValue(0);
        settle();
    }

    void scrollTo(QWidget* w) {
        wb()->ensureWidgetVisible(w, 0, 0);
        wb()->verticalScrollBar()->setValue(w->mapTo(wb()->widget(), QPoint(0, 0)).y() - 20);
        settle();
    }

    const QString& out() const { return m_out; }
    // Answers the open file dialog with `path`, after a picture of it.
    void answerDialog(const QString& path, const QString& picture) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(top);
            if (!dialog || !dialog->isVisible())
                continue;
            save(dialog, picture);
            emit dialog->fileSelected(path);
            dialog->close();
            return;
        }
        std::printf("no dialog open for %s\n", qPrintable(path));
    }

private:
    QTemporaryDir& m_files;
    QString m_out;
    shell::ShellServices m_services;
    std::unique_ptr<shell::MainWindow> m_window;
};

// A job over a stock list: new 12 m and 6 m bars and two 3.5 m remnants; a row left out;
// the merge result and its printed report, each bar with its own stock.
void stockShots(Shots& s, const QString& out) {
    s.open({s.fixture(QStringLiteral("A1.nc1")), s.fixture(QStringLiteral("B2.nc1"))}, 1000, 1100);
    s.setQty(0, 12);
    s.setQty(1, 10);
    s.setStockRows({{"12000", "", false}, {"6000", "", false}, {"3500", "2", true}});
    s.pause(1500); // the planner works on the worker
    s.scrollTo(s.find<QWidget>("paramsPanel"));
    s.saveWindow(QStringLiteral("20-window-stock-list"));
    s.savePreview(QStringLiteral("21-preview-stock-list"));
    s.setStockRows({{"12000", "", false}, {"", "", false}, {"3500", "", true}});
    s.scrollTo(s.find<QWidget>("paramsPanel"));
    s.saveWindow(QStringLiteral("22-window-stock-list-invalid"));
    s.scrollTo(s.wb()->previewPanel());
    s.saveWindow(QStringLiteral("22b-window-stock-list-invalid-preview"));
    s.setStockRows({{"12000", "", false}, {"6000", "", false}, {"3500", "2", true}});
    s.pause(1500);
    korvane::test::runMergeAndWait(*s.wb());
    s.settle();
    s.saveResult(QStringLiteral("23-result-stock-list"));
    if (const auto& result = s.wb()->result()) {
        const QString pdf = QDir(out).filePath(QStringLiteral("24-report-stock-list.pdf"));
        const auto report = printReportContent(*result, reportDateText(result->date).toStdString());
        std::printf("%s %s\n", printReportToPdf(report, pdf) ? "wrote" : "could not write", qPrintable(pdf));
    }
}

// The whole window as the user sees it, at 1000 × 860 and at 420 × 500: a remnant plan over a
// stock list, the keyboard focus going through the controls, and a merge result.
void lookShots(Shots& s, int width, int height) {
    const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
    const auto shot = [&](const QString& name) {
        s.saveWindow(QStringLiteral("look-%1-%2").arg(size, name));
    };
    s.open({s.fixture(QStringLiteral("A1.nc1")), s.fixture(QStringLiteral("B2.nc1")),
            s.fixture(QStringLiteral("broken.nc1"))},
           width, height);
    s.setQty(0, 12);
    s.setQty(1, 10);
    s.setStockRows({{"12000", "", false}, {"6000", "", false}, {"3500", "2", true}});
    s.pause(1500); // the planner works on the worker
    if (!QTest::qWaitForWindowActive(s.window()))
        std::printf("the window did not become active\n");
    s.scrollTop();
    shot(QStringLiteral("01-top"));
    s.scrollTo(s.wb()->previewPanel());
    shot(QStringLiteral("02-preview"));
    s.scrollTo(s.find<QWidget>("paramsPanel"));
    shot(QStringLiteral("03-params"));
    s.scrollTo(s.find<QWidget>("stockList"));
    shot(QStringLiteral("03b-stock-list"));
    // Tab from the drop zone through the list and the parameters; one picture per kind.
    s.scrollTop();
    s.wb()->filePanel()->dropZone()->setFocus(Qt::MouseFocusReason);
    QStringList seen;
    for (int i = 0; i < 40; ++i) {
        QWidget* focus = s.tab();
        if (!focus)
            break;
        QString kind = focus->objectName();
        if (kind.isEmpty())
            kind = QString::fromLatin1(focus->metaObject()->className()).section(QLatin1String("::"), -1);
        const QString name = QStringLiteral("04-tab%1-%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(kind);
        if (i < 3 || !seen.contains(kind))
            shot(name);
        seen.append(kind);
        if (kind == QLatin1String("btnMerge"))
            break;
    }
    korvane::test::runMergeAndWait(*s.wb());
    s.settle();
    s.scrollTo(s.wb()->resultPanel());
    shot(QStringLiteral("05-result"));
    s.saveResult(QStringLiteral("look-%1-06-result-panel").arg(size));
}

// The generated project of 500 files in 20 groups, one group per profile and grade, on 12 m
// stock bars: the preview's statistics and sections (two open), the stock list with a profile
// column, and the parameters, at 1000 × 860 and 420 × 500.
void projectShots(Shots& s, QTemporaryDir& files, int width, int height) {
    const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
    const auto shot = [&](const QString& name) {
        s.saveWindow(QStringLiteral("project-%1-%2").arg(size, name));
    };
    QStringList paths;
    for (const auto& [name, text] : bench::projectFiles(500, 20)) {
        const QString path = files.filePath(QString::fromStdString(name));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.data(), static_cast<qint64>(text.size()));
        paths.append(path);
    }
    s.open(paths, width, height);
    s.setStock(QStringLiteral("12000"));
    s.find<QCheckBox>("autoSplit")->setChecked(true);
    s.settle();
    s.scrollTo(s.wb()->previewPanel());
    shot(QStringLiteral("01-refused-hint"));
    s.find<QCheckBox>("groupByProfile")->setChecked(true);
    s.find<QCheckBox>("optimise")->setChecked(true);
    s.pause(3000); // the worker plans the groups
    s.scrollTo(s.wb()->previewPanel());
    shot(QStringLiteral("02-preview-sections"));
    ProjectView* view = s.wb()->previewPanel()->projectView();
    // The pointer over a section's title: its header row shows the window's hover look.
    if (view->sectionCount() > 1) {
        QTest::mouseMove(view->sectionTitle(1), QPoint(10, 5));
        s.settle();
        shot(QStringLiteral("02b-header-hover"));
        QTest::mouseMove(s.wb()->previewPanel(), QPoint(1, 1));
    }
    for (int g = 0; g < 2 && g < view->sectionCount(); ++g)
        view->setSectionOpen(g, true);
    s.settle();
    s.scrollTo(view);
    shot(QStringLiteral("03-sections-open"));

    s.setStockRows({{"12000", "", false}, {"6000", "4", false}, {"3500", "2", true}});
    s.find<StockList>("stockList")
        ->setRows({{"12000", "", false}, {"6000", "4", false}, {"3500", "2", true}},
                  {"", "HEA200", "IPE200"});
    s.pause(3000);
    s.scrollTo(s.find<QWidget>("stockList"));
    shot(QStringLiteral("04-stock-list-profiles"));
    s.scrollTo(s.find<QWidget>("projectParams"));
    shot(QStringLiteral("05-params"));
    s.setStock(QStringLiteral("12000"));
    s.find<NumberField>("minRemnant")->setText(QStringLiteral("1000"));
    s.pause(3000);
    QSignalSpy merged(s.wb(), &Workbench::mergeFinished);
    s.wb()->mergeRun();
    merged.wait(20000); // the run works on another thread
    s.settle();
    s.scrollTo(s.find<QWidget>("status"));
    shot(QStringLiteral("06-merged"));
    // The result: the project's totals and verification, then one section per group (two open).
    s.scrollTo(s.wb()->resultPanel());
    shot(QStringLiteral("07-result"));
    ProjectResultView* result = s.wb()->resultPanel()->projectView();
    for (int g = 0; g < 2 && g < result->sectionCount(); ++g)
        result->setSectionOpen(g, true);
    s.settle();
    s.scrollTo(result);
    shot(QStringLiteral("08-result-sections-open"));
    s.scrollTo(result->sectionHeader(1));
    shot(QStringLiteral("08b-result-second-group"));
    // Saving into a folder: the folder picker, answered with a fresh folder, then the outcome.
    const QString saved = QDir(s.out()).filePath(QStringLiteral("project-%1-barres").arg(size));
    QDir().mkpath(saved);
    s.find<QPushButton>("btnDownload")->click();
    s.settle();
    s.answerDialog(saved, QStringLiteral("project-%1-09-folder-dialog").arg(size));
    s.pause(2000);
    s.scrollTo(s.find<QWidget>("saveMsg"));
    shot(QStringLiteral("10-saved"));
    int written = 0;
    for (const QString& sub : QDir(saved).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        written += static_cast<int>(QDir(saved + QLatin1Char('/') + sub).entryList(QDir::Files).size());
    std::printf("%s: %d sub-folders, %d files\n", qPrintable(saved),
                static_cast<int>(QDir(saved).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()), written);
    // The purchase list's export and its message.
    s.find<QPushButton>("btnPurchase")->click();
    s.settle();
    const QString csv = QDir(s.out()).filePath(QStringLiteral("project-%1-achat.csv").arg(size));
    s.answerDialog(csv, QStringLiteral("project-%1-11-purchase-dialog").arg(size));
    s.pause(1000);
    s.scrollTo(s.wb()->resultPanel());
    shot(QStringLiteral("12-purchase-exported"));
    if (const ProjectResult* project = s.wb()->projectResult()) {
        const QString pdf = QDir(s.out()).filePath(QStringLiteral("project-%1-report.pdf").arg(size));
        const auto report = printProjectContent(*project, reportDateText(project->date).toStdString());
        std::printf("%s %s\n", printReportToPdf(report, pdf) ? "wrote" : "could not write", qPrintable(pdf));
    }
}

// 150 generated pieces of 1.3 to 4.2 m on 6 m stock bars, distributed automatically: the
// preview and the merge result of about a hundred bars, each scrolled through (top, a jump
// to the middle, the end) at 1000 x 860 and 420 x 500.
void barShots(Shots& s, QTemporaryDir& files, int width, int height) {
    const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
    const auto shot = [&](const QString& name) {
        s.saveWindow(QStringLiteral("bars-%1-%2").arg(size, name));
    };
    QStringList paths;
    for (int i = 0; i < 150; ++i) {
        korvane::test::PieceText p;
        p.pos = "B" + std::to_string(100 + i);
        p.length = std::to_string(1300 + (i * 397) % 2900);
        const std::string text = korvane::test::pieceText(p);
        const QString path = files.filePath(QStringLiteral("bar_%1.nc1").arg(i));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.data(), static_cast<qint64>(text.size()));
        paths.append(path);
    }
    s.open(paths, width, height);
    s.setStock(QStringLiteral("6096"));
    s.find<QCheckBox>("autoSplit")->setChecked(true);
    s.settle();
    QWidget* preview = s.wb()->previewPanel();
    QScrollBar* bar = s.wb()->verticalScrollBar();
    s.scrollTo(preview);
    shot(QStringLiteral("01-preview-top"));
    bar->setValue(preview->mapTo(s.wb()->widget(), QPoint(0, preview->height() / 2)).y());
    s.settle();
    shot(QStringLiteral("02-preview-middle"));
    s.wb()->mergeRun();
    s.pause(3000);
    QWidget* result = s.wb()->resultPanel();
    s.scrollTo(result);
    shot(QStringLiteral("03-result-top"));
    bar->setValue(result->mapTo(s.wb()->widget(), QPoint(0, result->height() / 2)).y());
    s.settle();
    shot(QStringLiteral("04-result-middle"));
    bar->setValue(bar->maximum());
    s.settle();
    shot(QStringLiteral("05-result-end"));
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    shell::configureApplication(app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("korvane-shots");
    QDir().mkpath(out);
    QTemporaryDir files;
    Shots s(files, out);
    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("stock")) {
        stockShots(s, out);
        return 0;
    }
    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("project")) {
        projectShots(s, files, 1000, 860);
        projectShots(s, files, 420, 500);
        return 0;
    }
    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("bars")) {
        barShots(s, files, 1000, 860);
        barShots(s, files, 420, 500);
        return 0;
    }
    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("look")) {
        lookShots(s, 1000, 860);
        lookShots(s, 420, 500);
        return 0;
    }

    const QString plate = QStringLiteral("tluijken__dstv/tests__data__P1565.nc"); // PL20, holes at negative X
    const QString ipe =
        QStringLiteral("tluijken__dstv/tests__data__0008-SE0008.nc1"); // IPE 300: o, v, u, AK, IK, BO

    // One bar on a 20 ft stock bar: remnant with its hatch, waste box.
    s.open({s.fixture(QStringLiteral("A1.nc1")), s.fixture(QStringLiteral("B2.nc1"))});
    s.setStock(QStringLiteral("6096"));
    s.settle();
    s.saveWindow(QStringLiteral("01-window-remnant"));
    s.savePreview(QStringLiteral("02-preview-remnant"));
    s.find<QComboBox>("unit")->setCurrentIndex(1);
    s.settle();
    s.savePreview(QStringLiteral("03-preview-remnant-feet"));

    // A bar longer than its stock bar: the overflow zone and the stock-end marker.
    s.open({s.corpus(plate)});
    s.setStock(QStringLiteral("custom"), QStringLiteral("4000"));
    s.settle();
    s.savePreview(QStringLiteral("04-preview-overflow"));

    // Automatic distribution over two stock bars.
    s.find<NumberField>("stockCustom")->setText(QStringLiteral("3000"));
    s.find<QCheckBox>("autoSplit")->setChecked(true);
    s.settle();
    s.savePreview(QStringLiteral("05-preview-two-bars"));

    // A narrow window: boxes and headers wrap, the table scrolls sideways.
    s.open({s.corpus(plate)}, 520, 860);
    s.setStock(QStringLiteral("custom"), QStringLiteral("3000"));
    s.find<QCheckBox>("autoSplit")->setChecked(true);
    s.settle();
    s.savePreview(QStringLiteral("05b-preview-narrow"));

    // Only unreadable files.
    const QString notes = files.filePath(QStringLiteral("notes.nc1"));
    {
        QFile f(notes);
        f.open(QIODevice::WriteOnly);
        f.write("pas un fichier DSTV\n");
    }
    s.open({s.fixture(QStringLiteral("broken.nc1")),
            s.corpus(QStringLiteral("Baseflow__DSTV.Net/DSTV.Net.Test__Data__E3.nc")), notes});
    s.savePreview(QStringLiteral("06-preview-unreadable"));

    // Many pieces: the drawing scrolls sideways.
    s.open({s.corpus(plate)});
    s.setQty(0, 60);
    s.settle();
    s.savePreview(QStringLiteral("07-preview-60-pieces"));

    // Result: three IPE 300 pieces with faces o, v and u, contours and holes, zoom 1 and 2.
    s.open({s.corpus(ipe)});
    s.setQty(0, 3);
    s.settle();
    korvane::test::runMergeAndWait(*s.wb());
    s.settle();
    s.saveResult(QStringLiteral("08-result-ouv-zoom1"));
    auto* zoom = s.find<QComboBox>("zoom");
    zoom->setCurrentIndex(1);
    s.settle();
    s.saveResult(QStringLiteral("09-result-ouv-zoom2"));
    s.scrollTo(s.wb()->resultPanel());
    s.saveWindow(QStringLiteral("10-window-result-zoom2"));
    zoom->setCurrentIndex(3);
    s.settle();
    s.saveResult(QStringLiteral("09b-result-ouv-zoom8"));
    s.wb()->resultPanel()->faceView(0)->setScrollX(s.wb()->resultPanel()->faceView(0)->maxScrollX() / 2);
    s.settle();
    s.saveResult(QStringLiteral("09c-result-ouv-zoom8-middle"));

    // Result with verification findings: holes at negative X fall outside their piece.
    s.open({s.corpus(plate)});
    s.setQty(0, 3);
    s.settle();
    korvane::test::runMergeAndWait(*s.wb());
    s.settle();
    s.saveResult(QStringLiteral("11-result-findings"));

    // The printed report of two bars on 20 ft stock bars: each bar's drawing with its remnant.
    s.open({s.fixture(QStringLiteral("A1.nc1")), s.fixture(QStringLiteral("B2.nc1"))});
    s.setQty(0, 12);
    s.setQty(1, 10);
    s.setStock(QStringLiteral("6096"));
    s.find<QCheckBox>("autoSplit")->setChecked(true);
    s.settle();
    korvane::test::runMergeAndWait(*s.wb());
    s.settle();
    if (const auto& result = s.wb()->result()) {
        const QString pdf = QDir(out).filePath(QStringLiteral("12-report.pdf"));
        const auto report = printReportContent(*result, reportDateText(result->date).toStdString());
        std::printf("%s %s\n", printReportToPdf(report, pdf) ? "wrote" : "could not write", qPrintable(pdf));
    }
    stockShots(s, out);
    return 0;
}
