#include "plan_source.h"

#include <utility>

#include <core/plan/project.h>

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

// The profile of the job: its first readable piece's; none without a readable piece.
std::optional<std::string> jobProfile(const std::vector<FileEntry>& files) {
    for (const FileEntry& f : files) {
        if (f.parsed)
            return f.parsed->profile;
    }
    return std::nullopt;
}

bool sameOffers(const std::vector<StockOffer>& a, const std::vector<StockOffer>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].length != b[i].length || a[i].quantity != b[i].quantity || a[i].remnant != b[i].remnant)
            return false;
    }
    return true;
}

} // namespace

PlanSource::PlanSource(QObject* parent)
    : QObject(parent)
    , m_optimiser([](const Plan& firstFit, const std::atomic<bool>* cancel) {
        return optimisePlan(firstFit, {}, cancel);
    })
    , m_stockPlanner([](const std::vector<FileEntry>& files, const MergeParams& params,
                        const std::vector<StockOffer>& offers, Unit unit, const std::atomic<bool>* cancel) {
        return planWithStock(files, params, offers, unit, {}, cancel);
    }) {}

PlanSource::~PlanSource() = default;

const PlanSource::View& PlanSource::update(const std::vector<FileEntry>& files, const MergeParams& params,
                                           Unit unit, const std::optional<StockRows>& stock) {
    std::vector<std::string>& listErrors = m_listErrors;
    listErrors.clear();
    std::vector<StockOffer> offers;
    MergeParams p = params;
    if (stock) {
        for (int row : stock->invalidRows)
            listErrors.push_back(invalidStockRowText(row));
        // Rows for another profile than the job's are not offered.
        const std::optional<std::string> profile = jobProfile(files);
        offers =
            mergeOffers(StockPool(stock->offers, stock->profiles).offersFor(profile.value_or(std::string())));
        if (offers.empty() && !stock->offers.empty() && profile)
            listErrors.emplace_back(NO_STOCK_FOR_PROFILE);
        // The plan shown while the planner works, and the job's key: first fit on the longest
        // length offered.
        p.stock = offers.empty() ? 0 : offers.front().length;
        p.autoSplit = p.stock > 0;
        p.optimise = true;
    }
    Plan firstFit = plan(files, p, unit);
    // A row left out is only an error of the list: the plan shown is the one over the valid
    // rows, and the error stays beside it (it blocks a merge run).
    const bool planErrors = !firstFit.errors.empty();
    firstFit.errors.insert(firstFit.errors.begin(), listErrors.begin(), listErrors.end());
    const bool onStock = stock && !offers.empty();
    // Nothing to optimise: a plan with errors is shown with first fit's bars and messages.
    if (!p.optimise || !firstFit.autoSplit || planErrors || firstFit.bars.empty()) {
        clear();
        m_view = View{std::move(firstFit), {}, false};
        return m_view;
    }
    if (!m_worker.active() || !m_input || m_input->onStock != onStock ||
        !sameJob(m_input->firstFit, firstFit) ||
        (onStock && (!sameOffers(m_input->offers, offers) || m_input->unit != unit))) {
        auto input = std::make_shared<JobInput>();
        input->firstFit = firstFit;
        if (onStock) {
            input->onStock = true;
            input->files = files;
            input->params = p;
            input->offers = offers;
            input->unit = unit;
        }
        start(std::move(input));
    }
    // The messages of the plan just made (their lengths follow the unit of this moment),
    // with the optimiser's bars once they are there.
    m_view = View{std::move(firstFit), OPTIMISING_TEXT, true};
    // The caller draws what this returns: no signal for a job done within the wait. On a
    // stock list the planner takes longer than a keystroke may: first fit's plan shows at
    // once and the planner's replaces it.
    if (m_worker.waitFor(onStock ? std::chrono::milliseconds(0) : m_wait))
        apply();
    return m_view;
}

void PlanSource::clear() {
    m_worker.cancel();
    m_input.reset();
    m_view = View{};
}

void PlanSource::start(std::shared_ptr<const JobInput> input) {
    m_input = input;
    m_worker.start(
        [input, optimiser = m_optimiser, planner = m_stockPlanner](const std::atomic<bool>& cancel) {
            Done done;
            try {
                if (input->onStock) {
                    StockOutcome outcome =
                        planner(input->files, input->params, input->offers, input->unit, &cancel);
                    done.okText = stockOkText(outcome, input->unit);
                    done.plan = std::move(outcome.plan);
                } else {
                    OptimiseOutcome outcome = optimiser(input->firstFit, &cancel);
                    done.okText = optimiseOkText(outcome);
                    done.plan = std::move(outcome.plan);
                }
            } catch (...) {
                // Out of memory, most likely: first fit's plan stands, as for a job too large.
                // (Without its offers: its bars are first fit's on the longest length, and no new
                // steel figure would be true of them.)
                done = Done{};
                done.plan = input->firstFit;
            }
            return done;
        },
        [this] {
            if (apply())
                emit viewChanged();
        });
}

// Puts the latest job's plan in view once it is done, while first fit's stands in for it;
// an older job's outcome, cancelled or not, never comes here. True when the view changed.
bool PlanSource::apply() {
    const Done* found = m_view.pending ? m_worker.outcome() : nullptr;
    if (!found)
        return false;
    const Done& done = *found;
    if (m_input->onStock) {
        m_view.plan = done.plan;
        m_view.plan.errors.insert(m_view.plan.errors.begin(), m_listErrors.begin(), m_listErrors.end());
    } else {
        m_view.plan.bars = done.plan.bars;
        m_view.plan.optimised = done.plan.optimised;
    }
    m_view.okText = done.okText;
    m_view.pending = false;
    return true;
}

} // namespace korvane
