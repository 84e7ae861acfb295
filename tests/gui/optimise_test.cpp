// The optimised distribution in the window: its check box, the preview's texts, the worker
// thread whose plan replaces first fit's, cancellation by a newer edit, and the merge run
// writing the plan shown.

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <core/merge/merge.h>
#include <core/plan/plan.h>
#include <optimise/optimise.h>
#include <workbench/workbench.h>
#include "gui_support.h"
#include "kit/inline_message.h"
#include "kit/number_field.h"
#include "params/params_panel.h"
#include "plan_source.h"
#include "preview/preview_panel.h"

using namespace korvane;
using korvane::test::pieceText;

namespace {

using namespace std::chrono_literals;

const QString OPTIMISING = QStringLiteral("Optimisation en cours…");
const QString TWO_BARS = QStringLiteral(
    "Répartition optimisée : 2 barre(s), le minimum possible. 1 barre(s) de moins qu'en répartition simple.");

// Two copies each, as the header asks; with a start cut when `startCut`.
std::string pairOf(const std::string& pos, const std::string& length, bool startCut) {
    korvane::test::PieceText p;
    p.pos = pos;
    p.length = length;
    p.qty = "2";
    p.webStart = startCut ? "30" : "0";
    return pieceText(p);
}

// Calls of an optimiser standing in for the real one, seen from the test.
struct Calls {
    std::atomic<int> started{0};
    std::atomic<bool> firstCancelled{false};
};

struct Window : korvane::test::ShownWindow<> {
    Window() {
        // Jobs in the tests are tiny: unless a test says otherwise, the window waits for them.
        wb.planSource()->setWait(10s);
    }

    // Two start-cut pieces S (5900 mm) and two plain pieces P (5998 mm) on 12 m, kerf 3:
    // first fit needs 3 bars (the plain pieces together, then one start-cut piece per bar),
    // the optimiser 2 (one of each per bar). The optimised distribution is left off.
    void loadCrowdedJob() {
        reader.add(QStringLiteral("S.nc1"), pairOf("S", "5900", true));
        reader.add(QStringLiteral("P.nc1"), pairOf("P", "5998", false));
        wb.handleFiles({QStringLiteral("/x/S.nc1"), QStringLiteral("/x/P.nc1")});
        QTRY_COMPARE(wb.files().size(), std::size_t{2});
        find<NumberField>("kerf")->setText(QStringLiteral("3"));
        find<QComboBox>("stockSel")->setCurrentIndex(5); // 12 m
        autoSplit()->setChecked(true);
    }
    QCheckBox* autoSplit() const { return find<QCheckBox>("autoSplit"); }
    QCheckBox* optimise() const { return find<QCheckBox>("optimise"); }
    InlineMessage* previewMsg() const { return find<InlineMessage>("previewMsg"); }
    int previewBars() const { return wb.previewPanel()->barCount(); }
};

// The real optimiser, after `delay` on the worker.
PlanSource::Optimiser slowOptimiser(std::chrono::milliseconds delay, std::shared_ptr<Calls> calls = {}) {
    return [delay, calls](const Plan& p, const std::atomic<bool>* cancel) {
        if (calls)
            ++calls->started;
        std::this_thread::sleep_for(delay);
        return optimisePlan(p, {}, cancel);
    };
}

} // namespace

class OptimiseTest final : public QObject {
    Q_OBJECT
private slots:
    void checkBox_followsAutoSplit();
    void checkBox_toggled_recomputesAndDiscardsResult();
    void previewMsg_texts_data();
    void previewMsg_texts();
    void worker_planReplacesFirstFit();
    void newerEdit_cancelsRunningOptimisation();
    void sameFirstFitPlan_keepsRunningOptimisation();
    void merge_waitsAndWritesThePlanShown();
    void optionOff_previewAndMergeAsBefore();
};

void OptimiseTest::checkBox_followsAutoSplit() {
    Window w;
    w.reader.add(QStringLiteral("A.nc1"), pieceText("A1", "1000"));
    w.wb.handleFiles({QStringLiteral("/x/A.nc1")});
    QTRY_COMPARE(w.wb.files().size(), std::size_t{1});
    QCheckBox* optimise = w.optimise();
    QCOMPARE(optimise->text(), QStringLiteral("Optimiser la répartition (moins de barres)"));
    QVERIFY(!optimise->isChecked());
    QVERIFY(!optimise->isEnabled());
    // In the stock row, right after the automatic distribution.
    QWidget* row = w.autoSplit()->parentWidget()->parentWidget();
    QCOMPARE(optimise->parentWidget()->parentWidget(), row);
    QCOMPARE(row->layout()->indexOf(optimise->parentWidget()),
             row->layout()->indexOf(w.autoSplit()->parentWidget()) + 1);

    auto* stockSel = w.find<QComboBox>("stockSel");
    stockSel->setCurrentIndex(5);
    QVERIFY(w.autoSplit()->isEnabled());
    QVERIFY(!optimise->isEnabled());
    w.autoSplit()->setChecked(true);
    QVERIFY(optimise->isEnabled());
    QVERIFY(!optimise->isChecked());
    optimise->setChecked(true);
    QVERIFY(w.wb.getParams().optimise);

    // Unticking the distribution clears and locks the box, with one recomputation.
    QSignalSpy previews(&w.wb, &Workbench::previewRendered);
    w.autoSplit()->setChecked(false);
    QVERIFY(!optimise->isChecked());
    QVERIFY(!optimise->isEnabled());
    QCOMPARE(previews.count(), 1);

    // So does "Non définie", which clears the distribution itself.
    w.autoSplit()->setChecked(true);
    optimise->setChecked(true);
    previews.clear();
    stockSel->setCurrentIndex(0);
    QVERIFY(!w.autoSplit()->isChecked());
    QVERIFY(!optimise->isChecked());
    QVERIFY(!optimise->isEnabled());
    QCOMPARE(previews.count(), 1);
    QVERIFY(!w.wb.getParams().optimise);
}

void OptimiseTest::checkBox_toggled_recomputesAndDiscardsResult() {
    Window w;
    w.loadCrowdedJob();
    QVERIFY(korvane::test::runMergeAndWait(w.wb));
    QVERIFY(w.wb.result());
    QCOMPARE(w.wb.result()->bars.size(), std::size_t{3});
    QSignalSpy previews(&w.wb, &Workbench::previewRendered);
    QSignalSpy discards(&w.wb, &Workbench::resultDiscarded);
    QTest::mouseClick(w.optimise(), Qt::LeftButton, {}, QPoint(8, 8));
    QVERIFY(w.optimise()->isChecked());
    QCOMPARE(previews.count(), 1);
    QCOMPARE(discards.count(), 1);
    QVERIFY(!w.wb.result());
    QCOMPARE(w.previewBars(), 2);
    QCOMPARE(w.previewMsg()->lead(), TWO_BARS);
}

void OptimiseTest::previewMsg_texts_data() {
    QTest::addColumn<QString>("job");
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("lead");
    QTest::addColumn<int>("bars");
    QTest::addRow("proven, fewer bars") << "crowded" << int(InlineMessage::Look::Ok) << TWO_BARS << 2;
    QTest::addRow("proven, as many bars")
        << "short" << int(InlineMessage::Look::Ok)
        << QStringLiteral("Répartition optimisée : 1 barre(s), le minimum possible.") << 1;
    QTest::addRow("not proven")
        << "unproven" << int(InlineMessage::Look::Ok)
        << QStringLiteral("Répartition optimisée : 2 barre(s) ; minimum possible : 1. 1 barre(s) de moins "
                          "qu'en répartition simple.")
        << 2;
    QTest::addRow("with a warning")
        << "unreadable" << int(InlineMessage::Look::Warning)
        << TWO_BARS + QStringLiteral("\n⚠ 1 fichier(s) illisible(s), non compté(s) : absent.nc1") << 2;
    QTest::addRow("too many pieces")
        << "large" << int(InlineMessage::Look::Ok)
        << QStringLiteral("Répartition optimisée indisponible pour 4 pièces : répartition simple.") << 3;
    QTest::addRow("plan errors, no optimisation")
        << "too long" << int(InlineMessage::Look::Error)
        << QStringLiteral("✕ Pièce(s) plus longue(s) que la barre en stock (12000.0 mm) : L.") << 3;
}

void OptimiseTest::previewMsg_texts() {
    QFETCH(QString, job);
    QFETCH(int, look);
    QFETCH(QString, lead);
    QFETCH(int, bars);
    Window w;
    if (job == QLatin1String("short")) {
        w.reader.add(QStringLiteral("A.nc1"), pieceText("A1", "1000"));
        w.wb.handleFiles({QStringLiteral("/x/A.nc1")});
        QTRY_COMPARE(w.wb.files().size(), std::size_t{1});
        w.find<QComboBox>("stockSel")->setCurrentIndex(5);
        w.autoSplit()->setChecked(true);
    } else {
        w.loadCrowdedJob();
    }
    if (job == QLatin1String("unproven")) {
        // A bound below the bars found: the search could not prove its plan.
        w.wb.planSource()->setOptimiser([](const Plan& p, const std::atomic<bool>* cancel) {
            OptimiseOutcome o = optimisePlan(p, {}, cancel);
            o.lowerBound = o.bars - 1;
            o.optimal = false;
            return o;
        });
    } else if (job == QLatin1String("large")) {
        w.wb.planSource()->setOptimiser([](const Plan& p, const std::atomic<bool>* cancel) {
            OptimiseLimits limits;
            limits.maxCopies = 3;
            return optimisePlan(p, limits, cancel);
        });
    } else if (job == QLatin1String("unreadable")) {
        w.wb.handleFiles({QStringLiteral("/x/absent.nc1")});
        QTRY_COMPARE(w.wb.files().size(), std::size_t{3});
    } else if (job == QLatin1String("too long")) {
        w.reader.add(QStringLiteral("L.nc1"), pieceText("L", "12000.5"));
        w.wb.handleFiles({QStringLiteral("/x/L.nc1")});
        QTRY_COMPARE(w.wb.files().size(), std::size_t{3});
    }
    w.optimise()->setChecked(true);
    QCOMPARE(int(w.previewMsg()->look()), look);
    QCOMPARE(w.previewMsg()->lead(), lead);
    QCOMPARE(w.previewBars(), bars);
}

void OptimiseTest::worker_planReplacesFirstFit() {
    Window w;
    w.loadCrowdedJob();
    // Longer than the wait: first fit's plan is shown at once, with the waiting text.
    w.wb.planSource()->setWait(0ms);
    w.wb.planSource()->setOptimiser(slowOptimiser(200ms));
    QSignalSpy previews(&w.wb, &Workbench::previewRendered);
    w.optimise()->setChecked(true);
    QCOMPARE(previews.count(), 1);
    QCOMPARE(w.previewMsg()->look(), InlineMessage::Look::Ok);
    QCOMPARE(w.previewMsg()->lead(), OPTIMISING);
    QCOMPARE(w.previewBars(), 3);
    QVERIFY(w.wb.planSource()->view().pending);

    QTRY_COMPARE(w.previewMsg()->lead(), TWO_BARS);
    QVERIFY(previews.count() >= 2);
    QCOMPARE(w.previewBars(), 2);
    QVERIFY(!w.wb.planSource()->view().pending);
    QVERIFY(w.wb.planSource()->view().plan.optimised);
}

void OptimiseTest::newerEdit_cancelsRunningOptimisation() {
    Window w;
    w.loadCrowdedJob();
    w.wb.planSource()->setWait(0ms);
    auto calls = std::make_shared<Calls>();
    // The first job works until it is cancelled; the next ones are quick.
    w.wb.planSource()->setOptimiser([calls](const Plan& p, const std::atomic<bool>* cancel) {
        if (++calls->started == 1) {
            const auto until = std::chrono::steady_clock::now() + 10s;
            while (!cancel->load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(1ms);
            calls->firstCancelled = cancel->load();
            // What a cancelled job hands back must never be shown.
            OptimiseOutcome stale = optimisePlan(p);
            stale.plan.bars.resize(1);
            return stale;
        }
        return optimisePlan(p, {}, cancel);
    });
    w.optimise()->setChecked(true);
    QCOMPARE(w.previewMsg()->lead(), OPTIMISING);

    // The kerf changes the plan: the running job is cancelled and a new one started.
    QSignalSpy previews(&w.wb, &Workbench::previewRendered);
    w.find<NumberField>("kerf")->setText(QStringLiteral("2"));
    QCOMPARE(previews.count(), 1);
    QTRY_VERIFY(calls->firstCancelled.load());
    QTRY_COMPARE(w.previewMsg()->lead(), TWO_BARS);
    QCOMPARE(calls->started.load(), 2);
    QCOMPARE(w.previewBars(), 2);
    QCOMPARE(w.wb.planSource()->view().plan.kerf, 2.0);
    // The cancelled job's outcome arrived meanwhile and was dropped.
    QTest::qWait(100);
    QCOMPARE(w.previewBars(), 2);
    QCOMPARE(w.previewMsg()->lead(), TWO_BARS);
}

void OptimiseTest::sameFirstFitPlan_keepsRunningOptimisation() {
    Window w;
    w.loadCrowdedJob();
    w.wb.planSource()->setWait(0ms);
    auto calls = std::make_shared<Calls>();
    w.wb.planSource()->setOptimiser(slowOptimiser(300ms, calls));
    w.optimise()->setChecked(true);
    QCOMPARE(w.previewMsg()->lead(), OPTIMISING);
    // A change of unit redraws the preview from the same plan: the job goes on.
    w.find<QComboBox>("unit")->setCurrentIndex(1);
    QCOMPARE(w.previewMsg()->lead(), OPTIMISING);
    QTRY_COMPARE(w.previewMsg()->lead(), TWO_BARS);
    QCOMPARE(calls->started.load(), 1);
    // And once done it is reused, not computed again.
    w.find<QComboBox>("unit")->setCurrentIndex(0);
    QCOMPARE(w.previewMsg()->lead(), TWO_BARS);
    QCOMPARE(calls->started.load(), 1);
}

void OptimiseTest::merge_waitsAndWritesThePlanShown() {
    Window w;
    w.loadCrowdedJob();
    w.wb.planSource()->setWait(0ms);
    w.wb.planSource()->setOptimiser(slowOptimiser(200ms));
    w.optimise()->setChecked(true);
    QCOMPARE(w.previewMsg()->lead(), OPTIMISING);

    QSignalSpy previews(&w.wb, &Workbench::previewRendered);
    QVERIFY(korvane::test::awaitMerge(
        w.wb, [&] { QTest::mouseClick(w.find<QPushButton>("btnMerge"), Qt::LeftButton); }));
    // The run waited for the optimiser, showed its plan, and wrote exactly those bars (the
    // window may redraw once more meanwhile for a resize of its own).
    QVERIFY(previews.count() >= 1);
    QCOMPARE(w.previewMsg()->lead(), TWO_BARS);
    QVERIFY2(w.wb.result(), qPrintable(w.find<InlineMessage>("status")->plainText()));
    const Plan& shown = w.wb.planSource()->view().plan;
    const MergeResult& result = *w.wb.result();
    QVERIFY(result.optimised);
    QCOMPARE(result.bars.size(), shown.bars.size());
    for (std::size_t b = 0; b < shown.bars.size(); ++b) {
        QCOMPARE(result.bars[b].total, shown.bars[b].total);
        QCOMPARE(result.bars[b].items.size(), shown.bars[b].items.size());
        for (std::size_t i = 0; i < shown.bars[b].items.size(); ++i) {
            QCOMPARE(result.bars[b].items[i].order, shown.bars[b].items[i].order);
            QCOMPARE(result.bars[b].items[i].start, shown.bars[b].items[i].start);
        }
        QVERIFY(result.bars[b].check.warns.empty());
    }
    QCOMPARE(w.find<InlineMessage>("status")->lead(),
             QStringLiteral(
                 "✓ Fusion réussie : 2 barre(s), 4 pièce(s). Testez sur un bout de rebut avant production."));
    // The worker's own delivery comes afterwards and changes nothing.
    QTest::qWait(300);
    QCOMPARE(w.previewMsg()->lead(), TWO_BARS);
    QCOMPARE(w.previewBars(), 2);
}

void OptimiseTest::optionOff_previewAndMergeAsBefore() {
    Window w;
    w.loadCrowdedJob();
    const MergeParams params = w.wb.getParams();
    QVERIFY(params.autoSplit && !params.optimise);
    const Plan expected = plan(w.wb.files(), params, Unit::Mm);
    const Plan& shown = w.wb.planSource()->view().plan;
    QCOMPARE(shown.bars.size(), expected.bars.size());
    for (std::size_t b = 0; b < expected.bars.size(); ++b) {
        QCOMPARE(shown.bars[b].total, expected.bars[b].total);
        for (std::size_t i = 0; i < expected.bars[b].items.size(); ++i) {
            QCOMPARE(shown.bars[b].items[i].order, expected.bars[b].items[i].order);
            QCOMPARE(shown.bars[b].items[i].start, expected.bars[b].items[i].start);
        }
    }
    QVERIFY(!shown.optimised);
    QCOMPARE(w.previewMsg()->look(), InlineMessage::Look::Hidden);

    const auto date = [] { return std::chrono::system_clock::time_point{}; };
    w.wb.setClock(date);
    QVERIFY(korvane::test::runMergeAndWait(w.wb));
    QVERIFY(w.wb.result());
    const MergeOutcome direct = runMerge(w.wb.files(), params, "", Unit::Mm, date);
    QVERIFY(direct.ok());
    QCOMPARE(w.wb.result()->bars.size(), direct.result->bars.size());
    for (std::size_t b = 0; b < direct.result->bars.size(); ++b)
        QCOMPARE(w.wb.result()->bars[b].text, direct.result->bars[b].text);
    QVERIFY(!w.wb.result()->optimised);
}

QTEST_MAIN(OptimiseTest)
#include "optimise_test.moc"
