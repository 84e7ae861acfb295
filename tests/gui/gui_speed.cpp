// Speed of the window, measured by hand (not a test): process start to the first painted
// window; the file list's first build and rebuild with 200 and 5 000 rows (wide and narrow
// window) and the frame time of scrolling past 5 000 rows; how long the window stops
// answering while 200 dropped files are read; and "Fusionner" on 500 files that make about
// 170 optimised bars: the longest pause of the event loop from the click to the result in
// view, and of a resize while it shows. Run under a real display (xvfb-run) or offscreen.
//   korvane-gui-speed [fusion]   (the merge case alone)

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <shell/application.h>
#include <shell/main_window.h>
#include <shell/shell_services.h>
#include <workbench/workbench.h>
#include "file_list/file_panel.h"
#include "gui_support.h"
#include "plan_source.h"
#include "result/result_panel.h"
#include "speed_support.h"

using namespace korvane;
using namespace korvane::speed;

namespace {

// Milliseconds since this process started, from the kernel's record of its start.
double msSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        fields >> field; // field 22: start time in clock ticks since boot
    const double start = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 - start) * 1000.0;
}

class FirstPaint final : public QObject {
public:
    double at = -1;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && at < 0) {
            at = msSinceProcessStart();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }
};

std::vector<FileEntry> entries(int count) {
    std::vector<FileEntry> list;
    for (int i = 0; i < count; ++i) {
        korvane::test::PieceText p;
        p.pos = "P" + std::to_string(1000 + i);
        p.length = std::to_string(500 + 7 * i);
        p.webStart = i % 3 == 0 ? "45" : "0";
        if (i % 5 == 0)
            p.extraBlocks = "KA\r\n  0 0 0\r\n";
        list.push_back(
            makeFileEntry(i + 1, "piece_" + std::to_string(i) + ".nc1", korvane::test::pieceText(p)));
    }
    return list;
}

template <typename F>
double timeMs(F&& f) {
    return timed(std::forward<F>(f)).wall;
}

// Ten rebuilds of the list, each with the order turned by one and the unit switched.
void rebuildRounds(QApplication& app, QWidget& window, FilePanel* panel, const std::vector<FileEntry>& files,
                   int count) {
    std::vector<FileEntry> moved = files;
    Span worst;
    Span total;
    for (int round = 0; round < 10; ++round) {
        std::rotate(moved.begin(), moved.begin() + 1, moved.end());
        Span step = timed([&] { panel->renderList(moved, round % 2 ? Unit::Imp : Unit::Mm); });
        const Span layout = timed([&] { app.processEvents(); });
        const Span paint = timed([&] { (void)window.grab(); });
        if (count <= 200)
            std::printf("  round %d: rows %.1f ms, layout %.1f ms, paint %.1f ms\n", round, step.wall,
                        layout.wall, paint.wall);
        step += layout;
        step += paint;
        worst.wall = std::max(worst.wall, step.wall);
        worst.cpu = std::max(worst.cpu, step.cpu);
        total += step;
    }
    std::printf("rebuild of %d rows (with layout and paint): mean %.1f ms, worst %.1f ms "
                "(cpu: mean %.1f ms, worst %.1f ms)\n",
                count, total.wall / 10, worst.wall, total.cpu / 10, worst.cpu);
}

// Scrolls the column down through the list as a mouse wheel does, a notch at a time, and
// times each frame: the scroll, then the events it posts, the repaint of what came into view
// included.
void scrollFrames(QApplication& app, shell::MainWindow& window) {
    QScrollBar* bar = window.workbench()->verticalScrollBar();
    bar->setValue(0);
    app.processEvents();
    const int notch = bar->singleStep() * QApplication::wheelScrollLines();
    std::vector<double> frames;
    std::vector<double> cpu;
    for (int i = 0; i < 300 && bar->value() < bar->maximum(); ++i) {
        const Span frame = timed([&] {
            bar->setValue(bar->value() + notch);
            app.processEvents();
        });
        frames.push_back(frame.wall);
        cpu.push_back(frame.cpu);
    }
    // And a few jumps far down the list, as a drag of the scroll bar's handle does.
    double worstJump = 0;
    for (int i = 1; i <= 10; ++i) {
        worstJump = std::max(worstJump, timeMs([&] {
                                 bar->setValue(bar->maximum() / 10 * i);
                                 app.processEvents();
                             }));
    }
    std::sort(frames.begin(), frames.end());
    std::sort(cpu.begin(), cpu.end());
    double total = 0;
    for (double f : frames)
        total += f;
    double totalCpu = 0;
    for (double f : cpu)
        totalCpu += f;
    std::printf(
        "scrolling 5000 rows by %d px notches: %zu frames, mean %.2f ms, median %.2f ms, worst %.2f ms "
        "(cpu: mean %.2f ms, worst %.2f ms); worst jump %.2f ms\n",
        notch, frames.size(), total / static_cast<double>(frames.size()), frames[frames.size() / 2],
        frames.back(), totalCpu / static_cast<double>(cpu.size()), cpu.back(), worstJump);
}

// 500 files of one profile, one or two copies each, 2.4 to 4.4 m long, on 12 m stock bars
// with the optimised distribution; every fifth piece has a contour on the web and every
// piece its hole.
void mergeCase(shell::ShellServices& services) {
    constexpr int FILES = 500;
    shell::MainWindow window(services);
    Workbench* wb = window.workbench();
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < FILES; ++i) {
        korvane::test::PieceText p;
        p.pos = "P" + std::to_string(1000 + i);
        const int length = 2395 + (i * 397) % 2000;
        p.length = std::to_string(length);
        p.qty = i % 7 == 0 ? "2" : "1";
        if (i % 5 == 0)
            p.extraBlocks = "AK\r\n  v  0.00  0.00  0.00\r\n     " + std::to_string(length) +
                            ".00  0.00  0.00\r\n     " + std::to_string(length) + ".00  200.00  0.00\r\n";
        files.emplace_back("piece_" + std::to_string(i) + ".nc1", korvane::test::pieceText(p));
    }
    loadFiles(window, files);
    auto* stockSel = wb->findChild<QComboBox*>(QStringLiteral("stockSel"));
    stockSel->setCurrentIndex(stockSel->findData(QStringLiteral("12000")));
    wb->findChild<QCheckBox*>(QStringLiteral("autoSplit"))->setChecked(true);
    wb->findChild<QCheckBox*>(QStringLiteral("optimise"))->setChecked(true);
    auto* merge = wb->findChild<QPushButton*>(QStringLiteral("btnMerge"));
    wb->ensureWidgetVisible(merge);
    while (wb->planSource()->view().pending) // the optimiser's plan in the preview
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    wait(300);
    ResultPanel* result = wb->resultPanel();

    // The click, from the event loop as a user's would be, to the first bars painted in view.
    PauseMeter meter;
    bool shown = false;
    QEventLoop loop;
    QObject::connect(wb, &Workbench::resultRendered, &loop, [&] {
        if (shown || !result->isVisible())
            return;
        shown = true;
        QTimer::singleShot(0, &loop, [&] {
            wb->verticalScrollBar()->setValue(result->mapTo(wb->widget(), QPoint(0, 0)).y());
            QTimer::singleShot(0, &loop, [&] {
                window.repaint();
                QTimer::singleShot(50, &loop, &QEventLoop::quit);
            });
        });
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    meter.start();
    QTimer::singleShot(0, merge, &QPushButton::click);
    loop.exec();
    const double pause = meter.stop();
    const int bars = wb->result() ? static_cast<int>(wb->result()->bars.size()) : 0;

    // A resize while the result shows: the window answers all along, the redraw after the
    // drag's end included.
    // The blocks around the view are still being made, one per turn, just after the result
    // shows: they settle first, so that the figure is the resize's own.
    wait(1000);
    double resize = 0;
    for (const int width : {900, 1000}) {
        meter.start();
        window.resize(width, 860);
        wait(400);
        resize = std::max(resize, meter.stop());
    }
    std::printf("fusion %d fichiers : %d barres, pause max %.0f ms, redimensionnement %.0f ms\n", FILES, bars,
                pause, resize);
    // Where a resize's time goes, in processor time of the window's thread (which a busy
    // machine moves far less than the wall clock): the layout pass, the redraw at the new
    // width once the resize settles, the paint.
    Span layout;
    Span redraw;
    Span paint;
    for (int round = 0; round < 6; ++round) {
        const int width = round % 2 ? 1000 : 900;
        layout += timed([&] {
            window.resize(width, 860);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        });
        while (wb->resizeTimer().isActive()) { // the turn in which the redraw runs
            const Span turn =
                timed([] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5); });
            if (!wb->resizeTimer().isActive())
                redraw += turn;
        }
        redraw += timed([] { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); });
        paint += timed([&] { window.repaint(); });
    }
    std::printf("  resize, mean of 6 (processor time): layout %.1f ms, redraw %.1f ms, paint %.1f ms\n",
                layout.cpu / 6, redraw.cpu / 6, paint.cpu / 6);
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    shell::configureApplication(app);
    // A safety net: no step may keep the measurement waiting forever.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &app, [] {
        std::puts("timed out");
        QCoreApplication::exit(1);
    });
    guard.start(20000);
    shell::ShellServices services;
    if (argc > 1 && QByteArray(argv[1]) == "fusion") {
        guard.stop();
        mergeCase(services);
        return 0;
    }
    shell::MainWindow window(services);
    FirstPaint firstPaint;
    app.installEventFilter(&firstPaint);
    window.show();
    app.exec();
    app.removeEventFilter(&firstPaint);
    guard.stop();
    std::printf("start-up to first paint: %.0f ms after process start\n", firstPaint.at);

    Workbench* wb = window.workbench();
    FilePanel* panel = wb->filePanel();
    const std::vector<FileEntry> files = entries(200);
    const Span build = timed([&] {
        panel->renderList(files, Unit::Mm);
        app.processEvents(); // layout of the new rows
        (void)window.grab(); // and the window painted with them
    });
    std::printf("first build of 200 rows (with layout and paint): %.1f ms (cpu %.1f ms)\n", build.wall,
                build.cpu);
    rebuildRounds(app, window, panel, files, 200);

    // 5 000 rows in fresh windows, at the usual width and at the narrowest.
    const std::vector<FileEntry> many = entries(5000);
    for (const int width : {shell::START_WIDTH, shell::MIN_WIDTH}) {
        shell::MainWindow big(services);
        big.resize(width, shell::START_HEIGHT);
        big.show();
        app.processEvents();
        FilePanel* bigPanel = big.workbench()->filePanel();
        const Span rows = timed([&] { bigPanel->renderList(many, Unit::Mm); });
        const Span layout = timed([&] { app.processEvents(); });
        const Span paint = timed([&] { (void)big.grab(); });
        std::printf("first build of 5000 rows, window %d px wide (with layout and paint): %.1f ms "
                    "(rows %.1f, layout %.1f, paint %.1f; cpu %.1f ms)\n",
                    width, rows.wall + layout.wall + paint.wall, rows.wall, layout.wall, paint.wall,
                    rows.cpu + layout.cpu + paint.cpu);
        rebuildRounds(app, big, bigPanel, many, 5000);
        scrollFrames(app, big);
    }

    // A drop of 200 files: the window keeps answering while they are read.
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 200; ++i) {
        const QString path = dir.filePath(QStringLiteral("drop_%1.nc1").arg(i));
        std::ofstream(path.toStdString(), std::ios::binary)
            << korvane::test::pieceText("D" + std::to_string(i));
        paths.append(path);
    }
    Workbench fresh(services);
    fresh.resize(1000, 860);
    fresh.show();
    app.processEvents();
    QElapsedTimer gap;
    double maxGap = 0;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        maxGap = std::max(maxGap, static_cast<double>(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });
    QElapsedTimer whole;
    QObject::connect(&fresh, &Workbench::listRendered,
                     [&] { QTimer::singleShot(50, qApp, &QCoreApplication::quit); });
    whole.start();
    gap.start();
    tick.start();
    fresh.handleFiles(paths);
    const double handOff = static_cast<double>(whole.nsecsElapsed()) / 1e6;
    app.exec();
    std::printf(
        "drop of 200 files: handleFiles returned after %.1f ms; longest pause of the event loop %.1f ms "
        "(the batch landing: rows, plan, preview), all in list after %.0f ms\n",
        handOff, maxGap, static_cast<double>(whole.nsecsElapsed()) / 1e6 - 50);
    mergeCase(services);
    return 0;
}
