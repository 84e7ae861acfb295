// Speed of the live preview, measured by hand (not a test): one keystroke in the kerf field
// recomputes the plan and redraws the whole preview; the figure is the time from the edit to
// the window painted with the new preview in view. Run under a display (xvfb-run) or
// offscreen:  korvane-gui-preview-speed [rounds]

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <shell/application.h>
#include <shell/main_window.h>
#include <shell/shell_services.h>
#include <workbench/drawing_view.h>
#include <workbench/number_field.h>
#include <workbench/preview_panel.h>
#include <workbench/workbench.h>
#include "gui_support.h"

using namespace korvane;

namespace {

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double msSince(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

struct Figures {
    double median = 0;
    double worst = 0;
    double plan = 0;     // median of the edit's own work: plan and panel update
    double layout = 0;   // median of the layout pass
    double paint = 0;    // median of the paint
    double boxes = 0;    // median of the drawing boxes' paints, part of the paint
    double drawings = 0; // median of the drawings painted in those boxes, part of the boxes
};

// Times the paint events of the drawing boxes: each is delivered once more from here, inside
// the same paint, with a clock around it.
class PaintClock final : public QObject {
public:
    double takeMs() {
        const double ms = static_cast<double>(m_ns) / 1e6;
        m_ns = 0;
        return ms;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_inside)
            return false;
        m_inside = true;
        QElapsedTimer t;
        t.start();
        QCoreApplication::sendEvent(watched, event);
        m_ns += t.nsecsElapsed();
        m_inside = false;
        return true;
    }

private:
    qint64 m_ns = 0;
    bool m_inside = false;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Loads `files` piece files of `qty` copies each, one profile, into a fresh window.
Figures measure(shell::ShellServices& services, int files, int qty, int rounds, const char* stock,
                bool autoSplit) {
    shell::MainWindow window(services);
    Workbench* wb = window.workbench();
    korvane::test::TextReader reader;
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        korvane::test::PieceText p;
        p.pos = "P" + std::to_string(1000 + i);
        p.length = std::to_string(300 + 13 * (i % 40));
        p.qty = std::to_string(qty);
        const QString name = QStringLiteral("piece_%1.nc1").arg(i);
        reader.add(name, korvane::test::pieceText(p));
        paths.append(QStringLiteral("/speed/") + name);
    }
    wb->setReader(reader.fn());
    window.resize(1000, 860);
    window.show();
    wait(100);
    {
        QEventLoop loop;
        QObject::connect(wb, &Workbench::listRendered, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit); // a safety net
        wb->handleFiles(paths);
        if (wb->files().size() < static_cast<std::size_t>(files))
            loop.exec();
    }
    auto* stockSel = wb->findChild<QComboBox*>(QStringLiteral("stockSel"));
    stockSel->setCurrentIndex(stockSel->findData(QString::fromLatin1(stock)));
    if (autoSplit)
        wb->findChild<QCheckBox*>(QStringLiteral("autoSplit"))->setChecked(true);
    wait(300);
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
    std::vector<double> boxes;
    std::vector<double> drawings;
    for (int round = 0; round < rounds; ++round) {
        // A new value each time (12.7, 12.8, ... 13.6, then again): nothing can be reused.
        const QString value = QString::number(12.7 + 0.1 * (round % 10), 'f', 1);
        QElapsedTimer t;
        t.start();
        kerf->setText(value); // the field's edit signal: plan, figures, drawings, table
        const double a = msSince(t);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const double b = msSince(t);
        // Boxes made by this edit are watched from now on; a box is watched once.
        for (DrawingView* view : preview->findChildren<DrawingView*>()) {
            view->removeEventFilter(&clock);
            view->installEventFilter(&clock);
        }
        clock.takeMs();
        const double watched = msSince(t);
        window.repaint(); // synchronous paint of everything in view
        const double c = msSince(t) - (watched - b);
        total.push_back(c);
        plan.push_back(a);
        layout.push_back(b - a);
        paint.push_back(c - b);
        boxes.push_back(clock.takeMs());
        double drawn = 0;
        for (int i = 0; i < preview->barCount(); ++i) {
            const DrawingView* view = preview->barView(i);
            if (!view->visibleRegion().isEmpty())
                drawn += static_cast<double>(view->lastPaintNs()) / 1e6;
        }
        drawings.push_back(drawn);
        QCoreApplication::processEvents();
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
    f.boxes = median(boxes);
    f.drawings = median(drawings);
    return f;
}

void report(const char* what, const Figures& f) {
    std::printf(
        "%s: median %.1f ms (edit %.2f + layout %.2f + paint %.2f, of which drawing boxes %.2f, of which "
        "drawings %.2f), worst %.1f ms\n",
        what, f.median, f.plan, f.layout, f.paint, f.boxes, f.drawings, f.worst);
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    shell::configureApplication(app);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 31;
    shell::ShellServices services;
    std::printf("kerf keystroke to painted preview, %d rounds each\n", rounds);
    report("500 copies (50 files x 10), one bar", measure(services, 50, 10, rounds, "0", false));
    report("500 copies on 6096 mm stock bars, automatic", measure(services, 50, 10, rounds, "6096", true));
    report("10 000 copies (100 files x 100), one bar", measure(services, 100, 100, rounds, "0", false));
    report("10 000 copies on 12 m stock bars, automatic", measure(services, 100, 100, rounds, "12000", true));
    return 0;
}
