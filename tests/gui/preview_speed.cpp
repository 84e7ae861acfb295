// Speed of the live preview, measured by hand (not a test): one keystroke in the kerf field
// recomputes the plan and redraws the whole preview; the figure is the time from the edit to
// the window painted with the new preview in view. Run under a display (xvfb-run) or
// offscreen:  korvane-gui-preview-speed [rounds [case]]
// On a stock list, and for a whole project with the optimised distribution, the plan is worked
// out on the worker: the time until it is in view is given apart, and for the project the time
// the window's thread takes to show it. For the project, the longest pause of the window's
// event loop from a click on "Fusionner" to its outcome in view is given too.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <shell/application.h>
#include <shell/main_window.h>
#include <shell/shell_services.h>
#include <workbench/workbench.h>
#include "drawing/drawing_view.h"
#include "gui_support.h"
#include "kit/number_field.h"
#include "params/stock_list.h"
#include "plan_source.h"
#include "preview/preview_panel.h"
#include "preview/project_view.h"
#include "project_job.h"
#include "project_source.h"
#include "speed_support.h"

using namespace korvane;
using namespace korvane::speed;

namespace {

struct Figures {
    double median = 0;
    double worst = 0;
    double plan = 0;      // median of the edit's own work: plan and panel update
    double layout = 0;    // median of the layout pass
    double paint = 0;     // median of the paint
    double drawings = 0;  // median of the drawing boxes' paints, part of the paint
    double threadCpu = 0; // median of the whole keystroke's processor time on the window's thread
    double threadCpuWorst = 0;
    double planCpu = 0; // the same two as processor time
    double drawingsCpu = 0;
    double planned = 0; // on a stock list: median time from the edit to the worker's plan in view
    double plannedWorst = 0;
    double handed = 0; // project: the window's thread showing the worker's plan, median and worst
    double handedWorst = 0;
};

// Times the events of one type given to the objects it watches (the drawing boxes' paints, the
// worker's outcome handed to the window): each is delivered once more from here, with the
// clocks around it.
class PaintClock final : public QObject {
public:
    explicit PaintClock(QEvent::Type type = QEvent::Paint)
        : m_type(type) {}
    double takeMs() { return std::exchange(m_ms, 0); }
    double takeCpuMs() { return std::exchange(m_cpuMs, 0); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != m_type || m_inside)
            return false;
        m_inside = true;
        QElapsedTimer t;
        t.start();
        const double cpu = processCpuMs();
        QCoreApplication::sendEvent(watched, event);
        m_cpuMs += processCpuMs() - cpu;
        m_ms += msSince(t);
        m_inside = false;
        return true;
    }

private:
    QEvent::Type m_type;
    double m_ms = 0;
    double m_cpuMs = 0;
    bool m_inside = false;
};

// The longest time the window's event loop goes without turning, from start() on: a timer
// without interval fires at every turn of an idle loop.
class LoopPauses final {
public:
    LoopPauses() {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        m_worst = 0;
        m_last.start();
        m_timer.start();
    }
    double worst() const { return m_worst; }
    // The time since the loop last turned.
    double sinceTurn() const { return msSince(m_last); }
    // The longest pause, the one still going included.
    double stop() {
        tick();
        m_timer.stop();
        return m_worst;
    }

private:
    void tick() {
        m_worst = std::max(m_worst, msSince(m_last));
        m_last.start();
    }
    QTimer m_timer;
    QElapsedTimer m_last;
    double m_worst = 0;
};

// Loads `files` piece files of `qty` copies each, one profile, into a fresh window.
// `groups` > 0: the generated project of `files` files over that many groups instead, in the
// project mode (`qty` unused).
Figures measure(shell::ShellServices& services, int files, int qty, int rounds, const char* stock,
                bool autoSplit, int groups = 0, bool optimise = false) {
    shell::MainWindow window(services);
    Workbench* wb = window.workbench();
    std::vector<std::pair<std::string, std::string>> texts;
    if (groups > 0)
        texts = bench::projectFiles(files, groups);
    for (int i = 0; groups == 0 && i < files; ++i) {
        korvane::test::PieceText p;
        p.pos = "P" + std::to_string(1000 + i);
        p.length = std::to_string(300 + 13 * (i % 40));
        p.qty = std::to_string(qty);
        texts.emplace_back("piece_" + std::to_string(i) + ".nc1", korvane::test::pieceText(p));
    }
    loadFiles(window, texts);
    auto* stockSel = wb->findChild<QComboBox*>(QStringLiteral("stockSel"));
    stockSel->setCurrentIndex(stockSel->findData(QString::fromLatin1(stock)));
    const bool onStock = QString::fromLatin1(stock) == QLatin1String("multi");
    if (onStock) // 12 m and 6 m as needed, five remnants of 1.5 to 5 m
        wb->findChild<StockList*>(QStringLiteral("stockList"))
            ->setRows({{"12000", "", false},
                       {"6000", "", false},
                       {"1500", "1", true},
                       {"2400", "1", true},
                       {"3100", "1", true},
                       {"4200", "1", true},
                       {"5000", "1", true}});
    if (autoSplit && !onStock)
        wb->findChild<QCheckBox*>(QStringLiteral("autoSplit"))->setChecked(true);
    if (optimise)
        wb->findChild<QCheckBox*>(QStringLiteral("optimise"))->setChecked(true);
    if (groups > 0)
        wb->findChild<QCheckBox*>(QStringLiteral("groupByProfile"))->setChecked(true);
    wait(300);
    while (wb->projectSource()->view().pending)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The preview in view: the bars' drawings are what a keystroke has to repaint.
    PreviewPanel* preview = wb->previewPanel();
    wb->verticalScrollBar()->setValue(preview->mapTo(wb->widget(), QPoint(0, 0)).y());
    wait(300);

    auto* kerf = wb->findChild<NumberField*>(QStringLiteral("kerf"));
    PaintClock clock;
    std::vector<double> total;
    std::vector<double> plan;
    std::vector<double> layout;
    std::vector<double> paint;
    std::vector<double> drawings;
    std::vector<double> planCpu;
    std::vector<double> drawingsCpu;
    std::vector<double> planned;
    std::vector<double> handed;
    std::vector<double> threadCpu;
    PaintClock handOver(QEvent::MetaCall);
    wb->projectSource()->installEventFilter(&handOver);
    for (int round = 0; round < rounds; ++round) {
        // A new value each time (12.7, 12.8, ... 13.6, then again): nothing can be reused.
        const QString value = QString::number(12.7 + 0.1 * (round % 10), 'f', 1);
        QElapsedTimer t;
        t.start();
        const double cpu = processCpuMs();
        const double ownCpu = threadCpuMs();
        kerf->setText(value); // the field's edit signal: plan, figures, drawings, table
        const double a = msSince(t);
        planCpu.push_back(processCpuMs() - cpu);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const double b = msSince(t);
        // Boxes made by this edit are watched from now on; a box is watched once.
        for (DrawingView* view : preview->findChildren<DrawingView*>()) {
            view->removeEventFilter(&clock);
            view->installEventFilter(&clock);
        }
        clock.takeMs();
        clock.takeCpuMs();
        const double watched = msSince(t);
        window.repaint(); // synchronous paint of everything in view
        threadCpu.push_back(threadCpuMs() - ownCpu);
        const double c = msSince(t) - (watched - b);
        total.push_back(c);
        plan.push_back(a);
        layout.push_back(b - a);
        paint.push_back(c - b);
        drawings.push_back(clock.takeMs());
        drawingsCpu.push_back(clock.takeCpuMs());
        QCoreApplication::processEvents();
        if (onStock) {
            while (wb->planSource()->view().pending)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            planned.push_back(msSince(t));
        }
        if (groups > 0 && optimise) {
            handOver.takeMs();
            while (wb->projectSource()->view().pending)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            const double shown = handOver.takeMs();
            QElapsedTimer p;
            p.start();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            window.repaint();
            handed.push_back(shown + msSince(p));
            planned.push_back(msSince(t));
        }
    }
    if (groups > 0) {
        // "Fusionner" on the plan in view: the time the click holds the window's thread, and
        // the longest pause of its event loop until the outcome is painted.
        std::vector<double> clicks;
        std::vector<double> pauses;
        std::vector<double> running; // the longest pause while the run works on the worker
        std::vector<double> shown;   // the outcome shown and painted
        LoopPauses loopPauses;
        for (int round = 0; round < std::min(rounds, 5); ++round) {
            QEventLoop loop;
            bool finished = false; // a run on the window's thread is over when mergeRun returns
            const QMetaObject::Connection c = QObject::connect(wb, &Workbench::mergeFinished, &loop, [&] {
                finished = true;
                loop.quit();
            });
            QTimer::singleShot(20000, &loop, &QEventLoop::quit); // a safety net
            loopPauses.start();
            QElapsedTimer t;
            t.start();
            wb->mergeRun();
            clicks.push_back(msSince(t));
            if (!finished)
                loop.exec();
            QObject::disconnect(c);
            running.push_back(loopPauses.worst());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            window.repaint();
            shown.push_back(loopPauses.sinceTurn());
            pauses.push_back(loopPauses.stop());
        }
        std::printf("    %d group(s); \"Fusionner\": the click holds the window's thread median %.1f ms, "
                    "worst %.1f ms; longest event-loop pause until the outcome is painted: median %.1f ms, "
                    "worst %.1f ms\n",
                    preview->projectView()->sectionCount(), median(clicks),
                    *std::max_element(clicks.begin(), clicks.end()), median(pauses),
                    *std::max_element(pauses.begin(), pauses.end()));
        std::printf(
            "      while the run works: longest pause median %.1f ms, worst %.1f ms; the last turn, the "
            "outcome shown and painted: median %.1f ms, worst %.1f ms\n",
            median(running), *std::max_element(running.begin(), running.end()), median(shown),
            *std::max_element(shown.begin(), shown.end()));
    }
    const DrawingView* first = preview->barView(0);
    std::printf("    %d bar(s); first drawing %dx%d, painted %dx%d with %d shapes and %d texts\n",
                preview->barCount(), first ? first->drawing()->size().width() : 0,
                first ? first->drawing()->size().height() : 0,
                first ? static_cast<int>(first->lastPainted().width()) : 0,
                first ? static_cast<int>(first->lastPainted().height()) : 0,
                first ? first->lastPaintCount().shapes : 0, first ? first->lastPaintCount().texts : 0);
    Figures f;
    f.median = median(total);
    f.worst = *std::max_element(total.begin(), total.end());
    f.plan = median(plan);
    f.layout = median(layout);
    f.paint = median(paint);
    f.drawings = median(drawings);
    f.planCpu = median(planCpu);
    f.drawingsCpu = median(drawingsCpu);
    f.planned = median(planned);
    f.plannedWorst = planned.empty() ? 0 : *std::max_element(planned.begin(), planned.end());
    f.threadCpu = median(threadCpu);
    f.threadCpuWorst = *std::max_element(threadCpu.begin(), threadCpu.end());
    f.handed = median(handed);
    f.handedWorst = handed.empty() ? 0 : *std::max_element(handed.begin(), handed.end());
    return f;
}

void report(const char* what, const Figures& f) {
    std::printf(
        "%s: median %.1f ms (edit %.2f + layout %.2f + paint %.2f, of which drawings %.2f), worst %.1f ms; "
        "processor time: edit %.2f, drawings %.2f ms\n",
        what, f.median, f.plan, f.layout, f.paint, f.drawings, f.worst, f.planCpu, f.drawingsCpu);
    std::printf(
        "    the window's thread's own processor time for the keystroke: median %.1f ms, worst %.1f ms\n",
        f.threadCpu, f.threadCpuWorst);
    if (f.planned > 0)
        std::printf("    the worker's plan in view: median %.1f ms, worst %.1f ms\n", f.planned,
                    f.plannedWorst);
    if (f.handed > 0)
        std::printf("    the window's thread showing and painting it: median %.1f ms, worst %.1f ms\n",
                    f.handed, f.handedWorst);
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    shell::configureApplication(app);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 31;
    shell::ShellServices services;
    // A second argument runs one case only, by its number from 1.
    const int only = argc > 2 ? std::atoi(argv[2]) : 0;
    std::printf("kerf keystroke to painted preview, %d rounds each\n", rounds);
    if (only == 0 || only == 1)
        report("500 copies (50 files x 10), one bar", measure(services, 50, 10, rounds, "0", false));
    if (only == 0 || only == 2)
        report("500 copies on 6096 mm stock bars, automatic",
               measure(services, 50, 10, rounds, "6096", true));
    if (only == 0 || only == 3)
        report("10 000 copies (100 files x 100), one bar", measure(services, 100, 100, rounds, "0", false));
    if (only == 0 || only == 4)
        report("10 000 copies on 12 m stock bars, automatic",
               measure(services, 100, 100, rounds, "12000", true));
    if (only == 0 || only == 5)
        report("500 copies on a stock list (12 m, 6 m, five remnants)",
               measure(services, 50, 10, rounds, "multi", true));
    if (only == 0 || only == 6)
        report("project of 500 files in 20 groups, 12 m stock bars, automatic",
               measure(services, 500, 0, rounds, "12000", true, 20));
    if (only == 0 || only == 7)
        report("project of 500 files in 20 groups, 12 m stock bars, optimised",
               measure(services, 500, 0, rounds, "12000", true, 20, true));
    return 0;
}
