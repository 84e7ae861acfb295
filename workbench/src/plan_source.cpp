#include <workbench/plan_source.h>

#include <QMetaObject>

#include <future>
#include <utility>

namespace korvane {
namespace {

// Whether two first-fit plans give the optimiser the same job: the same copies on the
// same bars, the same kerf and stock. The optimiser reads nothing else, and gives the same
// plan for the same job, so a finished optimisation stays good for a redraw, a change of
// unit or an edit that leaves the plan as it was.
bool sameJob(const Plan& a, const Plan& b) {
    if (a.kerf != b.kerf || a.stock != b.stock || a.autoSplit != b.autoSplit ||
        a.bars.size() != b.bars.size())
        return false;
    for (std::size_t i = 0; i < a.bars.size(); ++i) {
        const std::vector<PlanItem>& x = a.bars[i].items;
        const std::vector<PlanItem>& y = b.bars[i].items;
        if (x.size() != y.size() || a.bars[i].total != b.bars[i].total)
            return false;
        for (std::size_t k = 0; k < x.size(); ++k) {
            if (x[k].order != y[k].order || x[k].length != y[k].length || x[k].sc != y[k].sc ||
                x[k].ec != y[k].ec || x[k].src != y[k].src || x[k].fileIdx != y[k].fileIdx ||
                x[k].name != y[k].name || x[k].fileName != y[k].fileName)
                return false;
        }
    }
    return true;
}

} // namespace

struct PlanSource::Job {
    Plan firstFit;
    std::atomic<bool> cancel{false};
    std::promise<OptimiseOutcome> promise;
    std::shared_future<OptimiseOutcome> outcome;
    bool shown = false; // its outcome is in the view (window thread only)
};

PlanSource::PlanSource(QObject* parent)
    : QObject(parent)
    , m_optimiser([](const Plan& firstFit, const std::atomic<bool>* cancel) {
        return optimisePlan(firstFit, {}, cancel);
    }) {
    m_pool.setMaxThreadCount(1);
}

PlanSource::~PlanSource() {
    cancelJob();
    // The worker posts its outcome to this object: it must be done before the object goes.
    m_pool.waitForDone();
}

const PlanSource::View& PlanSource::update(const std::vector<FileEntry>& files, const MergeParams& params,
                                           Unit unit) {
    Plan firstFit = plan(files, params, unit);
    // Nothing to optimise: a plan with errors is shown with first fit's bars and messages.
    if (!params.optimise || !firstFit.autoSplit || !firstFit.errors.empty() || firstFit.bars.empty()) {
        cancelJob();
        m_view = View{std::move(firstFit), {}, false};
        return m_view;
    }
    if (!m_job || !sameJob(m_job->firstFit, firstFit)) {
        cancelJob();
        start(firstFit);
    }
    // The messages of the plan just made (their lengths follow the unit of this moment),
    // with the optimiser's bars once they are there.
    m_view = View{std::move(firstFit), OPTIMISING_TEXT, true};
    m_job->shown = false;
    // The caller draws what this returns: no signal for a job done within the wait.
    if (m_job->outcome.wait_for(m_wait) == std::future_status::ready)
        apply(m_job);
    return m_view;
}

const Plan& PlanSource::planForMerge(const std::vector<FileEntry>& files, const MergeParams& params,
                                     Unit unit) {
    update(files, params, unit);
    if (m_view.pending) {
        m_job->outcome.wait();
        if (apply(m_job))
            emit viewChanged();
    }
    return m_view.plan;
}

void PlanSource::clear() {
    cancelJob();
    m_view = View{};
}

void PlanSource::start(const Plan& firstFit) {
    auto job = std::make_shared<Job>();
    job->firstFit = firstFit;
    job->outcome = job->promise.get_future().share();
    m_job = job;
    m_pool.start([this, job, optimiser = m_optimiser] {
        OptimiseOutcome outcome;
        try {
            outcome = optimiser(job->firstFit, &job->cancel);
        } catch (...) {
            // Out of memory, most likely: first fit's plan stands, as for a job too large.
            outcome = OptimiseOutcome{};
            outcome.plan = job->firstFit;
            outcome.bars = outcome.firstFitBars = static_cast<int>(job->firstFit.bars.size());
        }
        job->promise.set_value(std::move(outcome));
        QMetaObject::invokeMethod(
            this,
            [this, job] {
                if (apply(job))
                    emit viewChanged();
            },
            Qt::QueuedConnection);
    });
}

void PlanSource::cancelJob() {
    if (m_job)
        m_job->cancel = true;
    m_job.reset();
}

// Puts a finished job's plan in view, once, and only while it is the job of the plan in
// view: an older job's outcome, cancelled or not, is dropped. True when the view changed.
bool PlanSource::apply(const std::shared_ptr<Job>& job) {
    if (job != m_job || job->shown || !m_view.pending)
        return false;
    const OptimiseOutcome& outcome = job->outcome.get();
    m_view.plan.bars = outcome.plan.bars;
    m_view.plan.optimised = outcome.plan.optimised;
    m_view.okText = optimiseOkText(outcome);
    m_view.pending = false;
    job->shown = true;
    return true;
}

} // namespace korvane
