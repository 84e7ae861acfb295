#pragma once
// Where the preview's plan comes from: first fit's plan, computed at every change, or with
// the optimised distribution on, the optimiser's plan worked out on a worker thread. The
// merge run takes its plan from here too, so that it writes exactly the bars shown.

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <core/plan/file_entry.h>
#include <core/plan/params.h>
#include <core/plan/plan.h>
#include <core/plan/stock_list.h>
#include <core/units/units.h>
#include <optimise/optimise.h>
#include <optimise/stock.h>
#include "worker_job.h"

namespace korvane {

// The preview's text while the optimiser works.
inline constexpr const char* OPTIMISING_TEXT = "Optimisation en cours…";

class PlanSource final : public QObject {
    Q_OBJECT
public:
    // Runs on the worker thread; `cancel` turns true when a newer edit makes the job useless.
    using Optimiser = std::function<OptimiseOutcome(const Plan&, const std::atomic<bool>*)>;
    using StockPlanner =
        std::function<StockOutcome(const std::vector<FileEntry>&, const MergeParams&,
                                   const std::vector<StockOffer>&, Unit, const std::atomic<bool>*)>;

    // What the preview shows: the plan, and the optimiser's ok text (empty without it).
    struct View {
        Plan plan;
        std::string okText;
        bool pending = false; // the optimiser still works: `plan` is first fit's meanwhile
    };

    explicit PlanSource(QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(PlanSource)
    // Cancels a running optimisation and waits for the worker to let go.
    ~PlanSource() override;

    // The plan for this list and these parameters. With the optimised distribution, the
    // optimiser starts on the worker (or goes on, when first fit's plan is the one it already
    // works on) and is waited for up to the wait time: a job that takes longer shows first
    // fit's plan with OPTIMISING_TEXT until viewChanged.
    // `stock`: the stock list when one is chosen; its rows left out become errors of the plan,
    // "Longueur en stock invalide (ligne {n}).", before the planner's own, and the plan is
    // the one over the valid rows; only its rows for the pieces' profile, or for any profile,
    // are offered ("Aucune longueur en stock pour ce profilé." when none is).
    const View& update(const std::vector<FileEntry>& files, const MergeParams& params, Unit unit,
                       const std::optional<StockRows>& stock = std::nullopt);
    const View& view() const { return m_view; }
    // Nothing to show (the list is empty): a running optimisation is cancelled.
    void clear();

    void setOptimiser(Optimiser optimiser) { m_optimiser = std::move(optimiser); }
    void setStockPlanner(StockPlanner planner) { m_stockPlanner = std::move(planner); }
    void setWait(std::chrono::milliseconds wait) { m_wait = wait; }

signals:
    // The optimiser's plan replaced first fit's in view().
    void viewChanged();

private:
    // What a job was started from: first fit's plan, and on a stock list the planner's input,
    // copied so that the worker owns it.
    struct JobInput {
        Plan firstFit;
        bool onStock = false;
        std::vector<FileEntry> files;
        MergeParams params;
        std::vector<StockOffer> offers;
        Unit unit = Unit::Mm;
    };
    // What the worker gives back: the bars and the ok text; on a stock list the whole plan,
    // since its messages (a stock too short, remnants of no use) are the planner's.
    struct Done {
        Plan plan;
        std::string okText;
    };

    void start(std::shared_ptr<const JobInput> input);
    bool apply();

    Optimiser m_optimiser;
    StockPlanner m_stockPlanner;
    std::chrono::milliseconds m_wait{30};
    WorkerJob<Done> m_worker{this};
    std::shared_ptr<const JobInput> m_input; // the job of the plan in view, running or done
    View m_view;
    // The stock list's rows left out at the last update, shown as the first errors of its plan.
    std::vector<std::string> m_listErrors;
};

} // namespace korvane
