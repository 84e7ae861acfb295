// Pictures of the preview and the result panel, made by hand (not a test) to look at them as a
// user would: real piece files are loaded into the window, the parameters set, and the
// panels grabbed to PNG files. Run under a display (xvfb-run) or offscreen:
//   korvane-gui-preview-shots [output folder] [stock|look]   (default: ./korvane-shots;
//   "stock": only the pictures of the stock list; "look": the whole window at its usual and
//   its smallest size, scrolled through, with the keyboard focus on each kind of control, to
//   compare two builds picture for picture; "project": the generated 20-group project in the
//   project mode at both sizes)

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QScrollBar>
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
#include "params/stock_list.h"
#include "preview/preview_panel.h"
#include "preview/project_view.h"
#include "print/print_report.h"
#include "project_job.h"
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
    s.wb()->mergeRun();
    s.settle();
    s.scrollTo(s.find<QWidget>("status"));
    shot(QStringLiteral("06-merged"));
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
