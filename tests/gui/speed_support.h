#pragma once
// What the window's speed programs share: clocks (wall and processor time), the longest pause
// of the event loop, medians, and a window loaded with generated piece files.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <shell/main_window.h>
#include <workbench/workbench.h>
#include "gui_support.h"

namespace korvane::speed {

// Runs the event loop for `ms` milliseconds.
inline void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline double msSince(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Milliseconds of processor time: on a machine shared with other work, figures that move far
// less than the wall clock. This thread's alone, or the whole process's (workers included).
inline double cpuMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}
inline double threadCpuMs() {
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}
inline double processCpuMs() {
    return cpuMs(CLOCK_PROCESS_CPUTIME_ID);
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A step's duration, by the wall clock and in this thread's processor time.
struct Span {
    double wall = 0;
    double cpu = 0;
    Span& operator+=(const Span& o) {
        wall += o.wall;
        cpu += o.cpu;
        return *this;
    }
};

template <typename F>
Span timed(F&& f) {
    QElapsedTimer t;
    t.start();
    const double cpu = threadCpuMs();
    std::forward<F>(f)();
    return {msSince(t), threadCpuMs() - cpu};
}

// The longest gap between the ticks of a 2 ms timer while the event loop runs: the longest
// time the window could not answer.
class PauseMeter final {
public:
    PauseMeter() {
        m_tick.setInterval(2);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_max = std::max(m_max, msSince(m_gap));
            m_gap.restart();
        });
    }
    void start() {
        m_max = 0;
        m_gap.start();
        m_tick.start();
    }
    double stop() {
        m_tick.stop();
        return std::max(m_max, msSince(m_gap));
    }

private:
    QTimer m_tick;
    QElapsedTimer m_gap;
    double m_max = 0;
};

// Shows `window` at 1000 x 860 and drops `files` (name, text) on it; returns once every file is
// in the list (or after a minute, a safety net).
inline void loadFiles(shell::MainWindow& window,
                      const std::vector<std::pair<std::string, std::string>>& files) {
    Workbench* wb = window.workbench();
    test::TextReader reader;
    QStringList paths;
    for (const auto& [name, text] : files) {
        reader.add(QString::fromStdString(name), text);
        paths.append(QStringLiteral("/speed/") + QString::fromStdString(name));
    }
    wb->loader()->setReader(reader.fn());
    window.resize(1000, 860);
    window.show();
    wait(100);
    QEventLoop loop;
    QObject::connect(wb, &Workbench::listRendered, &loop, [&] {
        if (wb->files().size() >= files.size())
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    wb->handleFiles(paths);
    if (wb->files().size() < files.size())
        loop.exec();
}

} // namespace korvane::speed
