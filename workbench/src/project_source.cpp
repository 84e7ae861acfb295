#include "project_source.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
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

ProjectSource::ProjectSource(QObject* parent)
    : QObject(parent)
    , m_planner([](const std::vector<FileEntry>& entries, const MergeParams& params, Unit unit,
                   const std::optional<StockRows>& stock, const std::atomic<bool>* cancel) {
        return planProject(entries, params, unit, stock, {}, cancel);
    }) {}

ProjectSource::~ProjectSource() = default;

const ProjectSource::View& ProjectSource::update(const std::vector<FileEntry>& files,
                                                 const MergeParams& params, Unit unit,
                                                 const std::optional<StockRows>& stock) {
    std::string key = planKey(files, params, unit, stock);
    if (key == m_key && (m_worker.active() || !m_view.pending))
        return m_view;
    m_key = std::move(key);
    m_worker.cancel();
    // First fit on one stock length is quick: it is the plan itself.
    if (!params.optimise && !stock) {
        m_view = View{planProject(files, params, unit), false};
        return m_view;
    }
    m_worker.start(
        [entries = planEntries(files), params, unit, stock,
         planner = m_planner](const std::atomic<bool>& cancel) {
            try {
                return planner(entries, params, unit, stock, &cancel);
            } catch (...) {
                // Out of memory, most likely: the project is refused rather than shown half.
                ProjectPlan plan;
                plan.errors.emplace_back("Mémoire insuffisante pour planifier le projet.");
                return plan;
            }
        },
        [this] {
            if (apply())
                emit viewChanged();
        });
    // Meanwhile: first fit, on the longest length of the stock list when there is one. The
    // worker's outcome comes through the event loop, after this view is set.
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

void ProjectSource::clear() {
    m_worker.cancel();
    m_key.clear();
    m_view = View{};
}

// Puts the latest planning's outcome in view, once, while first fit's plan stands in for it.
bool ProjectSource::apply() {
    const ProjectPlan* plan = m_view.pending ? m_worker.outcome() : nullptr;
    if (!plan)
        return false;
    m_view.plan = *plan;
    m_view.pending = false;
    return true;
}

} // namespace korvane
