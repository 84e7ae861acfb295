#pragma once
// Where the preview of a whole project comes from: every group of one profile and grade
// planned with the run's parameters. First fit alone is quick and is worked out at once; the
// optimised distribution and the stock list run on a worker thread, first fit's groups shown
// meanwhile. The merge run takes its plan from here too, so that it writes the bars shown.

#include <QObject>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <core/plan/file_entry.h>
#include <core/plan/params.h>
#include <core/plan/project.h>
#include <core/plan/stock_list.h>
#include <core/units/units.h>
#include "worker_job.h"

namespace korvane {

class ProjectSource final : public QObject {
    Q_OBJECT
public:
    // Runs on the worker; `cancel` turns true when a newer edit makes the planning useless.
    using Planner = std::function<ProjectPlan(const std::vector<FileEntry>&, const MergeParams&, Unit,
                                              const std::optional<StockRows>&, const std::atomic<bool>*)>;

    struct View {
        ProjectPlan plan;
        bool pending = false; // the worker still plans: `plan` is first fit's meanwhile
    };

    explicit ProjectSource(QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ProjectSource)
    // Cancels a running planning and waits for the worker to let go.
    ~ProjectSource() override;

    // The project's plan for this list and these parameters. With the optimised distribution
    // or a stock list the worker plans it, never waited for: first fit's plan is shown
    // (`pending`) until viewChanged.
    const View& update(const std::vector<FileEntry>& files, const MergeParams& params, Unit unit,
                       const std::optional<StockRows>& stock);
    const View& view() const { return m_view; }
    void clear();

    void setPlanner(Planner planner) { m_planner = std::move(planner); }

signals:
    // The worker's plan replaced first fit's in view().
    void viewChanged();

private:
    bool apply();

    Planner m_planner;
    WorkerJob<ProjectPlan> m_worker{this};
    std::string m_key; // what the plan in view was made from
    View m_view;
};

} // namespace korvane
