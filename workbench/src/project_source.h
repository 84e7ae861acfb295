#pragma once
// Where the preview of a whole project comes from: every group of one profile and grade
// planned with the run's parameters. First fit alone is quick and is worked out at once; the
// optimised distribution and the stock list run on a worker thread, first fit's groups shown
// meanwhile. The merge run takes its plan from here too, so that it writes the bars shown.

#include <QObject>
#include <QThreadPool>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <core/plan/file_entry.h>
#include <core/plan/params.h>
#include <core/plan/project.h>
#include <core/plan/stock_list.h>
#include <core/units/units.h>

namespace korvane {

class ProjectSource final : public QObject {
    Q_OBJECT
public:
    struct View {
        ProjectPlan plan;
        bool pending = false; // the worker still plans: `plan` is first fit's meanwhile
    };

    explicit ProjectSource(QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ProjectSource)
    // Cancels a running planning and waits for the worker to let go.
    ~ProjectSource() override;

    // The project's plan for this list and these parameters; a planning on the worker that
    // takes longer than the wait time shows first fit's plan until viewChanged.
    const View& update(const std::vector<FileEntry>& files, const MergeParams& params, Unit unit,
                       const std::optional<StockRows>& stock);
    const View& view() const { return m_view; }
    void clear();
    // The plan a merge run writes: update()'s, once the worker is done (waited for here).
    const ProjectPlan& planForMerge(const std::vector<FileEntry>& files, const MergeParams& params, Unit unit,
                                    const std::optional<StockRows>& stock);

    void setWait(std::chrono::milliseconds wait) { m_wait = wait; }

signals:
    // The worker's plan replaced first fit's in view().
    void viewChanged();

private:
    struct Job;

    void cancelJob();
    bool apply(const std::shared_ptr<Job>& job);

    std::chrono::milliseconds m_wait{30};
    QThreadPool m_pool;
    std::shared_ptr<Job> m_job;
    std::string m_key; // what the plan in view was made from
    View m_view;
};

} // namespace korvane
