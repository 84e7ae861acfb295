#include "project_source.h"

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <future>
#include <utility>

#include <optimise/project.h>

namespace korvane {
namespace {

// What a plan is made from, as one text: each entry's id, quantity and piece (a new reading
// of a file gives a new piece), the parameters, the unit (in the plan's messages) and the
// stock list.
std::string planKey(const std::vector<FileEntry>& files, const MergeParams& params, Unit unit,
                    const std::optional<StockRows>& stock) {
    std::string key;
    key.reserve(files.size() * 32 + 64);
    const auto add = [&key](const auto& value) {
        key += std::to_string(value);
        key += ',';
    };
    for (const FileEntry& f : files) {
        add(f.id);
        add(f.qty);
        add(reinterpret_cast<std::uintptr_t>(f.parsed.get()));
    }
    key += '|';
    add(params.kerfRaw);
    add(params.kerf);
    add(params.stock);
    add(static_cast<int>(params.autoSplit));
    add(static_cast<int>(params.optimise));
    add(static_cast<int>(unit));
    if (stock) {
        key += '|';
        for (const StockOffer& o : stock->offers) {
            add(o.length);
            add(o.quantity);
            add(static_cast<int>(o.remnant));
        }
        for (const std::string& p : stock->profiles) {
            key += p;
            key += '\x1f';
        }
        for (int row : stock->invalidRows)
            add(row);
    }
    return key;
}

// The entries as the planner reads them: without the files' texts, which it never reads.
std::vector<FileEntry> planEntries(const std::vector<FileEntry>& files) {
    std::vector<FileEntry> out;
    out.reserve(files.size());
    for (const FileEntry& f : files) {
        FileEntry e;
        e.id = f.id;
        e.name = f.name;
        e.encoding = f.encoding;
        e.qty = f.qty;
        e.parsed = f.parsed;
        e.parseErr = f.parseErr;
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace

struct ProjectSource::Job {
    std::atomic<bool> cancel{false};
    std::promise<ProjectPlan> promise;
    std::shared_future<ProjectPlan> outcome;
    bool shown = false;
};

ProjectSource::ProjectSource(QObject* parent)
    : QObject(parent) {
    m_pool.setMaxThreadCount(1);
}

ProjectSource::~ProjectSource() {
    cancelJob();
    m_pool.waitForDone();
}

const ProjectSource::View& ProjectSource::update(const std::vector<FileEntry>& files,
                                                 const MergeParams& params, Unit unit,
                                                 const std::optional<StockRows>& stock) {
    std::string key = planKey(files, params, unit, stock);
    if (key == m_key && (m_job || !m_view.pending))
        return m_view;
    m_key = std::move(key);
    cancelJob();
    // First fit on one stock length is quick: it is the plan itself.
    if (!params.optimise && !stock) {
        m_view = View{planProject(files, params, unit), false};
        return m_view;
    }
    auto job = std::make_shared<Job>();
    job->outcome = job->promise.get_future().share();
    m_job = job;
    m_pool.start([this, job, entries = planEntries(files), params, unit, stock] {
        ProjectPlan plan;
        try {
            plan = planProject(entries, params, unit, stock, {}, &job->cancel);
        } catch (...) {
            // Out of memory, most likely: the project is refused rather than shown half.
            plan = ProjectPlan{};
            plan.errors.emplace_back("Mémoire insuffisante pour planifier le projet.");
        }
        job->promise.set_value(std::move(plan));
        QMetaObject::invokeMethod(
            this,
            [this, job] {
                if (apply(job))
                    emit viewChanged();
            },
            Qt::QueuedConnection);
    });
    if (job->outcome.wait_for(m_wait) == std::future_status::ready) {
        m_view.pending = true;
        apply(job);
        return m_view;
    }
    // Meanwhile: first fit, on the longest length of the stock list when there is one.
    MergeParams firstFit = params;
    firstFit.optimise = false;
    if (stock) {
        double longest = 0;
        for (const StockOffer& o : stock->offers)
            longest = std::max(longest, o.length);
        firstFit.stock = longest;
        firstFit.autoSplit = longest > 0;
    }
    m_view = View{planProject(files, firstFit, unit), true};
    return m_view;
}

const ProjectPlan& ProjectSource::planForMerge(const std::vector<FileEntry>& files, const MergeParams& params,
                                               Unit unit, const std::optional<StockRows>& stock) {
    update(files, params, unit, stock);
    if (m_view.pending && m_job) {
        m_job->outcome.wait();
        if (apply(m_job))
            emit viewChanged();
    }
    return m_view.plan;
}

void ProjectSource::clear() {
    cancelJob();
    m_key.clear();
    m_view = View{};
}

void ProjectSource::cancelJob() {
    if (m_job)
        m_job->cancel = true;
    m_job.reset();
}

bool ProjectSource::apply(const std::shared_ptr<Job>& job) {
    if (job != m_job || job->shown || !m_view.pending)
        return false;
    m_view.plan = job->outcome.get();
    m_view.pending = false;
    job->shown = true;
    return true;
}

} // namespace korvane
