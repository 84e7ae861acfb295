#include <optimise/stock.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

#include <core/plan/first_fit.h>

#include "kinds.h"
#include "pricing.h"
#include "problem.h"
#include "stock_columns.h"
#include "work.h"

namespace korvane {

namespace {

// New lengths the search tries as the one length of the optimiser, longest first. The
// shorter ones only win when the job's copies share short bars well.
constexpr std::size_t BASE_LENGTHS = 2;
// The optimiser runs several times on parts of the job, whose bound it rarely proves: each
// run stops sooner than a run on a whole job would.
constexpr std::int64_t RUN_LP_ROUNDS = 400;
constexpr std::int64_t RUN_DIVES = 20;
constexpr std::int64_t RUN_LP_WORK = 100000000; // master solves times copies squared
// Above this many copies a single master solve takes seconds: the packings alone decide.
constexpr std::int64_t RUN_LP_COPIES = 5000;
constexpr std::int64_t RUN_LP_PIVOTS = 20000; // per master solve
// Each run may spend at most this share of the plan's work: the relaxation's plan comes first,
// the runs only look for what it missed.
constexpr std::int64_t RUN_WORK_SHARE = 40;
// How many of the least filled new bars are packed again together, in turn.
constexpr std::size_t TAIL_BARS[] = {2, 3, 4, 6};
// Remnants filled by an exact search, whole plan; the others by first fit decreasing.
constexpr std::int64_t REMNANT_PRICINGS = 100;
// Bars looked at while idle remnants are given copies, whole plan.
constexpr std::int64_t IDLE_BUDGET = 200000;
// Shares of the plan's work for the relaxation over every stock and for its rounding: all a
// job of 500 copies needs, up to about 0.2 s of it on such a job. The slowest such relaxation
// seen converges after 55 to 58 M units, over the 50 M of an eighth.
constexpr std::int64_t RELAXATION_SHARE = 6;
constexpr std::int64_t ROUNDING_SHARE = 16;

// The work of the whole plan on offered stock, shared by its runs of the optimiser.
struct StockWork {
    std::int64_t left = 0; // units
    bool limitReached = false;
    const std::atomic<bool>* cancel = nullptr;
};

struct Offer {
    double length = 0;
    std::int64_t left = -1; // -1: as many as needed
};

bool available(const Offer& o) {
    return o.left != 0;
}

void takeOne(Offer& o) {
    if (o.left > 0) {
        --o.left;
    }
}

// One stock bar filled copy by copy under first fit's rules.
class OneBar final {
public:
    OneBar(double length, double kerf)
        : m_fit(kerf) {
        m_fit.open(length);
    }
    bool accepts(const PlanItem& p) const { return m_fit.accepts(0, p.length, p.sc, p.ec); }
    void put(const PlanItem& p) {
        m_fit.put(0, static_cast<int>(m_items.size()), p.length, p.sc, p.ec);
        m_items.push_back(&p);
    }
    const std::vector<const PlanItem*>& items() const { return m_items; }

private:
    FirstFit m_fit;
    std::vector<const PlanItem*> m_items;
};

using opt::holds;
using opt::inCuttingOrder;

// One way of cutting the job: bars in cutting order with their stock.
struct Layout {
    struct Cut {
        std::vector<PlanItem> items;
        double stock = 0;
        bool remnant = false;
    };
    std::vector<Cut> bars;
    std::int64_t unplaced = 0;
    double newStock = 0;
    double remnantUsed = 0;

    void add(std::vector<PlanItem> items, double stock, bool remnant) {
        (remnant ? remnantUsed : newStock) += stock;
        bars.push_back({std::move(items), stock, remnant});
    }
    // Less new steel, then fewer bars, then more remnant length used.
    bool betterThan(const Layout& o) const {
        return std::make_tuple(newStock, bars.size(), -remnantUsed) <
               std::make_tuple(o.newStock, o.bars.size(), -o.remnantUsed);
    }
};

// Moves every new bar to the shortest new length left that holds it. Bars are served
// from the longest: a longer bar can use fewer lengths, and with lengths nested that way
// serving it first never leaves a bar without one when an assignment exists.
// False when some bar finds no length left.
bool addNewBars(Layout& into, std::vector<std::vector<PlanItem>> groups, std::vector<Offer> news,
                double kerf) {
    std::sort(news.begin(), news.end(), [](const Offer& a, const Offer& b) { return a.length < b.length; });
    std::vector<double> totals(groups.size());
    std::vector<std::size_t> order(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        double sum = 0;
        for (const PlanItem& it : groups[i]) {
            sum = sum + it.length;
        }
        totals[i] = sum + kerf * static_cast<double>(groups[i].size() - 1);
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return totals[a] > totals[b]; });
    std::vector<double> lengths(groups.size(), 0);
    for (std::size_t i : order) {
        for (Offer& o : news) {
            if (available(o) && holds(groups[i], kerf, o.length)) {
                lengths[i] = o.length;
                takeOne(o);
                break;
            }
        }
        if (lengths[i] == 0) {
            return false;
        }
    }
    for (std::size_t i = 0; i < groups.size(); ++i) {
        into.add(std::move(groups[i]), lengths[i], false);
    }
    return true;
}

// The copies of the job, longest first, ties in sequence order.
std::vector<const PlanItem*> decreasing(std::vector<const PlanItem*> copies) {
    std::stable_sort(copies.begin(), copies.end(), [](const PlanItem* a, const PlanItem* b) {
        if (a->length != b->length) {
            return a->length > b->length;
        }
        return a->order < b->order;
    });
    return copies;
}

// A simple distribution: first fit decreasing over the bars opened so far; a copy no open
// bar takes opens the first remnant left that holds it (shortest or longest first),
// otherwise a bar of `newLength` when it holds it, otherwise the longest new length left
// that does. New bars are then moved to the shortest length that holds them.
Layout simplePlan(const std::vector<const PlanItem*>& copies, const std::vector<Offer>& remnants,
                  const std::vector<Offer>& news, double kerf, bool longestRemnantFirst, double newLength) {
    std::vector<Offer> rLeft = remnants;
    std::sort(rLeft.begin(), rLeft.end(), [&](const Offer& a, const Offer& b) {
        return longestRemnantFirst ? a.length > b.length : a.length < b.length;
    });
    std::vector<Offer> nLeft = news; // longest first
    std::sort(nLeft.begin(), nLeft.end(), [](const Offer& a, const Offer& b) { return a.length > b.length; });
    const std::vector<const PlanItem*> order = decreasing(copies);
    FirstFit fit(kerf);
    std::vector<bool> remnant; // per bar
    Layout out;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const PlanItem& p = *order[i];
        long found = fit.find(p.length, p.sc, p.ec);
        if (found < 0) {
            const auto holdsCopy = [&](const Offer& o) { return available(o) && !(p.length > o.length); };
            Offer* offer = nullptr;
            for (Offer& r : rLeft) {
                if (holdsCopy(r)) {
                    offer = &r;
                    break;
                }
            }
            const bool isRemnant = offer != nullptr;
            for (Offer& n : nLeft) {
                if (offer == nullptr && holdsCopy(n) && n.length == newLength) {
                    offer = &n;
                }
            }
            for (Offer& n : nLeft) {
                if (offer == nullptr && holdsCopy(n)) {
                    offer = &n;
                }
            }
            if (offer == nullptr) {
                ++out.unplaced;
                continue;
            }
            takeOne(*offer);
            found = static_cast<long>(fit.open(offer->length));
            remnant.push_back(isRemnant);
        }
        fit.put(static_cast<std::size_t>(found), static_cast<int>(i), p.length, p.sc, p.ec);
    }
    std::vector<std::vector<PlanItem>> fresh;
    std::vector<int> ids;
    for (std::size_t b = 0; b < fit.bars(); ++b) {
        ids.clear();
        fit.cuttingOrder(b, ids);
        std::vector<PlanItem> items;
        for (int id : ids) {
            items.push_back(*order[static_cast<std::size_t>(id)]);
        }
        if (remnant[b]) {
            out.add(std::move(items), fit.stock(b), true);
        } else {
            fresh.push_back(std::move(items));
        }
    }
    std::vector<std::vector<PlanItem>> kept = fresh;
    if (!addNewBars(out, std::move(fresh), news, kerf)) {
        // Never expected: the bars were opened on lengths that were left.
        std::size_t k = 0;
        for (std::size_t b = 0; b < fit.bars(); ++b) {
            if (!remnant[b]) {
                out.add(std::move(kept[k++]), fit.stock(b), false);
            }
        }
    }
    return out;
}

// Every simple distribution: remnants shortest and longest first, first fit decreasing on
// each new length. The cheapest; the plan on offered stock never buys more new steel.
Layout cheapestSimplePlan(const std::vector<const PlanItem*>& copies, const std::vector<Offer>& remnants,
                          const std::vector<Offer>& news, double kerf) {
    Layout best;
    bool any = false;
    for (const bool longestFirst : {false, true}) {
        for (const Offer& n : news) {
            Layout l = simplePlan(copies, remnants, news, kerf, longestFirst, n.length);
            if (!any || l.unplaced < best.unplaced || (l.unplaced == best.unplaced && l.betterThan(best))) {
                best = std::move(l);
                any = true;
            }
        }
        if (news.empty()) {
            Layout l = simplePlan(copies, remnants, news, kerf, longestFirst, 0);
            if (!any || l.unplaced < best.unplaced || (l.unplaced == best.unplaced && l.betterThan(best))) {
                best = std::move(l);
                any = true;
            }
        }
    }
    return best;
}

// Fills the remnants, longest first, each with the fullest set of copies left that it
// holds (exact knapsack under the angle-cut rule, or a copy with both cuts alone).
// Returns the copies left over.
std::vector<const PlanItem*> fillRemnants(const std::vector<const PlanItem*>& copies,
                                          std::vector<Offer> remnants, double kerf,
                                          const OptimiseLimits& limits, opt::Work& work, Layout& into) {
    opt::KindGroups groups = opt::groupKinds(decreasing(copies));
    const std::vector<opt::Kind>& kinds = groups.kinds;
    const std::vector<std::vector<const PlanItem*>>& kindCopies = groups.copies;
    const std::vector<const PlanItem*>& both = groups.bothCuts;
    std::vector<int> left(kinds.size());
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        left[k] = kinds[k].demand;
    }
    std::vector<std::size_t> next(kinds.size(), 0);
    std::vector<bool> bothTaken(both.size(), false);
    std::sort(remnants.begin(), remnants.end(),
              [](const Offer& a, const Offer& b) { return a.length > b.length; });

    bool anyLeft = !copies.empty();
    std::int64_t pricings = 0;
    for (Offer& r : remnants) {
        if (!anyLeft || work.stopped()) {
            break;
        }
        const opt::Problem problem = opt::makeProblem(kinds, kerf, r.length);
        opt::Pricer pricer(problem);
        std::vector<double> values(kinds.size());
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            values[k] = kinds[k].length + kerf;
        }
        while (available(r) && !work.stopped()) {
            // Kinds longer than the remnant are left out: the grid gives them the whole
            // capacity, as if they fitted alone.
            std::vector<int> limit(left);
            for (std::size_t k = 0; k < kinds.size(); ++k) {
                if (kinds[k].length > r.length) {
                    limit[k] = 0;
                }
            }
            opt::Priced priced;
            if (pricings < REMNANT_PRICINGS) {
                ++pricings;
                priced = pricer.best(values, limit, false, limits.maxPricingNodes, work);
            } else {
                // Past the budget, first fit decreasing fills the remnant.
                OneBar bar(r.length, kerf);
                for (std::size_t k = 0; k < kinds.size(); ++k) {
                    int count = 0;
                    for (; count < limit[k]; ++count) {
                        const PlanItem& copy = *kindCopies[k][next[k] + static_cast<std::size_t>(count)];
                        if (!bar.accepts(copy)) {
                            break;
                        }
                        bar.put(copy);
                    }
                    if (count > 0) {
                        priced.pattern.emplace_back(static_cast<int>(k), count);
                    }
                }
            }
            std::vector<const PlanItem*> chosen;
            double usedLength = -kerf;
            for (const auto& [kind, count] : priced.pattern) {
                for (int c = 0; c < count; ++c) {
                    chosen.push_back(kindCopies[static_cast<std::size_t>(
                        kind)][next[static_cast<std::size_t>(kind)] + static_cast<std::size_t>(c)]);
                    usedLength += kinds[static_cast<std::size_t>(kind)].length + kerf;
                }
            }
            std::vector<PlanItem> g = inCuttingOrder(chosen);
            if (!chosen.empty() && !holds(g, kerf, r.length)) {
                chosen.clear(); // never expected: the strict grid keeps every bar within the fit test
                g.clear();
            }
            // A copy with both cuts takes a bar alone: the longest one the remnant holds.
            for (std::size_t i = 0; i < both.size(); ++i) {
                if (!bothTaken[i] && !(both[i]->length > r.length)) {
                    if (chosen.empty() || both[i]->length > usedLength) {
                        chosen = {both[i]};
                        g = inCuttingOrder(chosen);
                        bothTaken[i] = true;
                        usedLength = both[i]->length;
                    }
                    break;
                }
            }
            if (chosen.empty()) {
                break; // nothing left fits this remnant, nor any shorter one
            }
            if (!(chosen.size() == 1 && chosen.front()->sc && chosen.front()->ec)) {
                for (const auto& [kind, count] : priced.pattern) {
                    left[static_cast<std::size_t>(kind)] -= count;
                    next[static_cast<std::size_t>(kind)] += static_cast<std::size_t>(count);
                }
            }
            into.add(std::move(g), r.length, true);
            takeOne(r);
            anyLeft = false;
            for (std::size_t k = 0; k < kinds.size() && !anyLeft; ++k) {
                anyLeft = left[k] > 0;
            }
            for (std::size_t i = 0; i < both.size() && !anyLeft; ++i) {
                anyLeft = !bothTaken[i];
            }
            if (!anyLeft) {
                break;
            }
        }
    }
    std::vector<const PlanItem*> rest;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        for (std::size_t i = next[k]; i < kindCopies[k].size(); ++i) {
            rest.push_back(kindCopies[k][i]);
        }
    }
    for (std::size_t i = 0; i < both.size(); ++i) {
        if (!bothTaken[i]) {
            rest.push_back(both[i]);
        }
    }
    return rest;
}

// The copies spread over bars of one length by the optimiser, starting from first fit on
// that length. False when the caller cancelled or the plan's work is spent.
bool optimiseOn(const std::vector<const PlanItem*>& copies, double length, double kerf,
                const OptimiseLimits& limits, StockWork& sw, std::vector<std::vector<PlanItem>>& out) {
    if (sw.left <= 0) {
        sw.limitReached = true;
        return false;
    }
    const std::vector<const PlanItem*> order = decreasing(copies);
    FirstFit fit(kerf);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const PlanItem& p = *order[i];
        const long found = fit.find(p.length, p.sc, p.ec);
        fit.put(found < 0 ? fit.open(length) : static_cast<std::size_t>(found), static_cast<int>(i), p.length,
                p.sc, p.ec);
    }
    std::vector<std::vector<PlanItem>> groups;
    std::vector<int> ids;
    for (std::size_t b = 0; b < fit.bars(); ++b) {
        ids.clear();
        fit.cuttingOrder(b, ids);
        std::vector<PlanItem>& g = groups.emplace_back();
        for (int id : ids) {
            g.push_back(*order[static_cast<std::size_t>(id)]);
        }
    }
    Plan ff;
    ff.kerf = kerf;
    ff.stock = length;
    ff.autoSplit = true;
    ff.bars = numberBars(std::move(groups), kerf);
    OptimiseLimits lim = limits;
    lim.maxLpRounds = std::min(lim.maxLpRounds, RUN_LP_ROUNDS);
    lim.maxDives = std::min(lim.maxDives, RUN_DIVES);
    // A master solve grows with the job in rows and in columns: large jobs get far fewer.
    const auto n = std::max<std::int64_t>(1, static_cast<std::int64_t>(copies.size()));
    lim.maxLpRounds = n > RUN_LP_COPIES ? 0 : std::min(lim.maxLpRounds, RUN_LP_WORK / n / n);
    lim.maxLpPivots = std::min(lim.maxLpPivots, RUN_LP_PIVOTS);
    lim.maxWork = std::min(sw.left, limits.maxWork / RUN_WORK_SHARE);
    const OptimiseOutcome o = optimisePlan(ff, lim, sw.cancel);
    sw.left -= o.work.units;
    if (o.status == OptimiseStatus::Cancelled) {
        return false;
    }
    out.clear();
    for (const Bar& b : o.plan.bars) {
        out.push_back(b.items);
    }
    return true;
}

// The copies on new bars: for a few lengths that hold every copy, the optimiser on that
// length alone, its bars then moved to the shortest lengths that hold them; the cheapest
// way is added to `base`. False when no length gave a plan within the quantities.
bool newBars(const Layout& base, const std::vector<const PlanItem*>& copies, const std::vector<Offer>& news,
             const Plan& like, const OptimiseLimits& limits, StockWork& sw, Layout& best, bool& found) {
    if (copies.empty()) {
        if (!found || base.betterThan(best)) {
            best = base;
            found = true;
        }
        return true;
    }
    double longestCopy = 0;
    for (const PlanItem* p : copies) {
        longestCopy = std::max(longestCopy, p->length);
    }
    std::vector<double> lengths;
    for (const Offer& o : news) {
        if (o.length >= longestCopy && std::find(lengths.begin(), lengths.end(), o.length) == lengths.end()) {
            lengths.push_back(o.length);
        }
    }
    std::sort(lengths.begin(), lengths.end(), std::greater<>());
    if (lengths.size() > BASE_LENGTHS) {
        lengths.resize(BASE_LENGTHS);
    }
    bool any = false;
    for (double length : lengths) {
        std::vector<std::vector<PlanItem>> optimised;
        if (!optimiseOn(copies, length, like.kerf, limits, sw, optimised)) {
            return any;
        }
        Layout candidate = base;
        if (addNewBars(candidate, std::move(optimised), news, like.kerf)) {
            any = true;
            if (!found || candidate.betterThan(best)) {
                best = std::move(candidate);
                found = true;
            }
        }
    }
    return any;
}

// The least filled new bars packed again together, on each length that holds their
// copies: a few half-empty long bars may go onto fewer or shorter ones. Only with
// unlimited lengths, where the other bars keep theirs.
void repackTail(Layout& layout, const std::vector<Offer>& news, double kerf, const OptimiseLimits& limits,
                StockWork& sw) {
    for (const Offer& o : news) {
        if (o.left >= 0) {
            return;
        }
    }
    for (const std::size_t m : TAIL_BARS) {
        std::vector<std::size_t> fresh;
        std::vector<double> fill(layout.bars.size(), 0);
        for (std::size_t i = 0; i < layout.bars.size(); ++i) {
            if (!layout.bars[i].remnant) {
                fresh.push_back(i);
                double sum = 0;
                for (const PlanItem& it : layout.bars[i].items) {
                    sum += it.length;
                }
                fill[i] = sum / layout.bars[i].stock;
            }
        }
        if (fresh.size() < 2) {
            return;
        }
        std::stable_sort(fresh.begin(), fresh.end(),
                         [&](std::size_t a, std::size_t b) { return fill[a] < fill[b]; });
        fresh.resize(std::min(m, fresh.size()));
        std::vector<PlanItem> items;
        double cost = 0;
        double longest = 0;
        for (std::size_t i : fresh) {
            cost += layout.bars[i].stock;
            for (const PlanItem& it : layout.bars[i].items) {
                items.push_back(it);
                longest = std::max(longest, it.length);
            }
        }
        std::vector<const PlanItem*> copies;
        for (const PlanItem& it : items) {
            copies.push_back(&it);
        }
        std::vector<double> lengths;
        for (const Offer& o : news) {
            if (o.length >= longest) {
                lengths.push_back(o.length);
            }
        }
        for (double length : lengths) {
            std::vector<std::vector<PlanItem>> groups;
            if (!optimiseOn(copies, length, kerf, limits, sw, groups)) {
                return;
            }
            Layout packed;
            if (!addNewBars(packed, std::move(groups), news, kerf) || !(packed.newStock < cost)) {
                continue;
            }
            Layout next;
            next.unplaced = layout.unplaced;
            for (std::size_t i = 0; i < layout.bars.size(); ++i) {
                if (std::find(fresh.begin(), fresh.end(), i) == fresh.end()) {
                    next.add(std::move(layout.bars[i].items), layout.bars[i].stock, layout.bars[i].remnant);
                }
            }
            for (Layout::Cut& cut : packed.bars) {
                next.add(std::move(cut.items), cut.stock, false);
            }
            layout = std::move(next);
            break;
        }
    }
}

// The layout with its new bars replaced by `groups`, each moved to the shortest new length
// that holds it. False when the quantities do not allow it.
bool withNewBars(const Layout& from, std::vector<std::vector<PlanItem>> groups,
                 const std::vector<Offer>& news, double kerf, Layout& out) {
    out = Layout{};
    out.unplaced = from.unplaced;
    for (const Layout::Cut& cut : from.bars) {
        if (cut.remnant) {
            out.add(cut.items, cut.stock, true);
        }
    }
    return addNewBars(out, std::move(groups), news, kerf);
}

// Remnants the plan leaves idle, longest first, each given copies of one new bar, longest
// first. `saving`: a move is kept only when it buys less new steel (the whole bar, or
// enough for the rest to drop to a shorter length). Otherwise the remnant takes as many
// copies of the bar as it holds while no more new steel is bought: a remnant is used
// before new bars, even when that adds a bar to cut. `budget` counts the bars looked at,
// so that hundreds of idle remnants on a large job stay quick.
void useIdleRemnants(Layout& layout, const std::vector<Offer>& remnants, const std::vector<Offer>& news,
                     double kerf, bool saving, std::int64_t& budget) {
    bool limited = false;
    for (const Offer& o : news) {
        limited = limited || o.left >= 0;
    }
    std::vector<Offer> shortestFirst = news;
    std::sort(shortestFirst.begin(), shortestFirst.end(),
              [](const Offer& a, const Offer& b) { return a.length < b.length; });
    std::vector<Offer> idle = remnants;
    std::sort(idle.begin(), idle.end(), [](const Offer& a, const Offer& b) { return a.length > b.length; });
    for (const Layout::Cut& cut : layout.bars) {
        for (Offer& r : idle) {
            if (cut.remnant && r.length == cut.stock && r.left > 0) {
                --r.left;
                break;
            }
        }
    }
    for (Offer& r : idle) {
        while (r.left > 0 && budget > 0) {
            std::vector<std::size_t> byStock; // the new bars, longest stock first
            for (std::size_t i = 0; i < layout.bars.size(); ++i) {
                if (!layout.bars[i].remnant) {
                    byStock.push_back(i);
                }
            }
            std::stable_sort(byStock.begin(), byStock.end(), [&](std::size_t a, std::size_t b) {
                return layout.bars[a].stock > layout.bars[b].stock;
            });
            bool moved = false;
            for (std::size_t i : byStock) {
                if (--budget <= 0) {
                    break;
                }
                const Layout::Cut& source = layout.bars[i];
                OneBar into(r.length, kerf);
                std::vector<const PlanItem*> sorted;
                for (const PlanItem& it : source.items) {
                    sorted.push_back(&it);
                }
                sorted = decreasing(sorted);
                std::vector<bool> taken(sorted.size(), false);
                // The best move found on this bar: the copies it takes, and what stays.
                std::vector<PlanItem> keptOnRemnant;
                std::vector<PlanItem> keptLeft;
                double keptLength = 0; // of what stays, unlimited lengths
                Layout kept;           // the whole layout, limited lengths
                for (std::size_t k = 0; k < sorted.size() && !(moved && saving); ++k) {
                    if (!into.accepts(*sorted[k])) {
                        continue;
                    }
                    into.put(*sorted[k]);
                    taken[k] = true;
                    std::vector<const PlanItem*> rest;
                    for (std::size_t m = 0; m < sorted.size(); ++m) {
                        if (!taken[m]) {
                            rest.push_back(sorted[m]);
                        }
                    }
                    std::vector<PlanItem> onRemnant = inCuttingOrder(into.items());
                    if (!holds(onRemnant, kerf, r.length)) {
                        break;
                    }
                    std::vector<PlanItem> left = inCuttingOrder(rest);
                    if (!limited) {
                        // Unlimited lengths: only this bar changes, to the shortest length
                        // that holds what stays on it.
                        double length = 0;
                        for (const Offer& o : shortestFirst) {
                            if (!left.empty() && holds(left, kerf, o.length)) {
                                length = o.length;
                                break;
                            }
                        }
                        const bool ok = left.empty() || length > 0;
                        if (ok && (saving ? length < source.stock : length <= source.stock)) {
                            keptOnRemnant = std::move(onRemnant);
                            keptLeft = std::move(left);
                            keptLength = length;
                            moved = true;
                        }
                        continue;
                    }
                    budget -= static_cast<std::int64_t>(layout.bars.size());
                    std::vector<std::vector<PlanItem>> groups;
                    for (std::size_t g = 0; g < layout.bars.size(); ++g) {
                        if (layout.bars[g].remnant) {
                            continue;
                        }
                        if (g != i) {
                            groups.push_back(layout.bars[g].items);
                        } else if (!left.empty()) {
                            groups.push_back(std::move(left));
                        }
                    }
                    Layout trial;
                    if (withNewBars(layout, std::move(groups), news, kerf, trial) &&
                        (saving ? trial.newStock < layout.newStock : trial.newStock <= layout.newStock)) {
                        keptOnRemnant = std::move(onRemnant);
                        kept = std::move(trial);
                        moved = true;
                    }
                }
                if (moved) {
                    if (!limited) {
                        layout.newStock += keptLength - source.stock;
                        if (keptLeft.empty()) {
                            layout.bars.erase(layout.bars.begin() + static_cast<std::ptrdiff_t>(i));
                        } else {
                            layout.bars[i].items = std::move(keptLeft);
                            layout.bars[i].stock = keptLength;
                        }
                    } else {
                        layout = std::move(kept);
                    }
                    layout.add(std::move(keptOnRemnant), r.length, true);
                    break;
                }
            }
            if (!moved) {
                break;
            }
            --r.left;
        }
    }
}

// The plan from the relaxation over every offered length and remnant: its bars rounded one
// by one, the copies left (when its work ran out) placed the simple way or by the optimiser
// on one length. `start`: a plan that places every copy within the quantities, whose bars
// start the master. `bound` receives the least new steel any plan buys, rounded up to what
// the new lengths can make (0 when none was proved). False when no plan came of it.
bool relaxationPlan(const std::vector<const PlanItem*>& copies, const std::vector<Offer>& remnants,
                    const std::vector<Offer>& news, const Plan& like, const Layout& start,
                    const OptimiseLimits& limits, StockWork& sw, opt::Work& work, double& bound,
                    Layout& out) {
    const double kerf = like.kerf;
    std::vector<opt::StockType> types;
    for (const Offer& r : remnants) {
        types.push_back({r.length, r.left, true});
    }
    for (const Offer& n : news) {
        types.push_back({n.length, n.left, false});
    }
    std::map<int, const PlanItem*> byOrder;
    for (const PlanItem* c : copies) {
        byOrder[c->order] = c;
    }
    opt::StockMaster master(copies, types, kerf, work);
    for (const Layout::Cut& cut : start.bars) {
        std::size_t t = 0;
        while (t < types.size() && !(types[t].length == cut.stock && types[t].remnant == cut.remnant)) {
            ++t;
        }
        if (t == types.size()) {
            return false; // never expected: every bar is cut from an offered length
        }
        std::vector<const PlanItem*> items;
        for (const PlanItem& it : cut.items) {
            items.push_back(byOrder.at(it.order));
        }
        master.addBar(items, t);
    }
    master.generate(limits.maxWork / RELAXATION_SHARE, start.newStock);
    bound = master.bound() > 0 ? opt::roundUpToStock(master.bound(), types) : 0;
    if (work.cancelled()) {
        return false;
    }
    const opt::StockBars relaxed = master.round(limits.maxWork / ROUNDING_SHARE);
    if (work.cancelled()) {
        return false;
    }
    std::vector<Offer> rLeft = remnants;
    std::vector<Offer> nLeft = news;
    out = Layout{};
    for (std::size_t b = 0; b < relaxed.bars.size(); ++b) {
        const std::size_t t = relaxed.types[b];
        Offer& offer = t < rLeft.size() ? rLeft[t] : nLeft[t - rLeft.size()];
        std::vector<PlanItem> g = inCuttingOrder(relaxed.bars[b]);
        if (!available(offer) || !holds(g, kerf, offer.length)) {
            return false; // never expected: the strict grid keeps every bar within the fit test
        }
        takeOne(offer);
        out.add(std::move(g), offer.length, types[t].remnant);
    }
    // Each new bar on the shortest length left that holds it: the relaxation pays the same for
    // a bar on a longer one when it has no use for the shorter lengths.
    std::vector<std::vector<PlanItem>> groups;
    for (const Layout::Cut& cut : out.bars) {
        if (!cut.remnant) {
            groups.push_back(cut.items);
        }
    }
    Layout shorter;
    if (withNewBars(out, std::move(groups), news, kerf, shorter)) {
        out = std::move(shorter);
        nLeft = news;
        for (const Layout::Cut& cut : out.bars) {
            for (Offer& o : nLeft) {
                if (!cut.remnant && o.length == cut.stock) {
                    takeOne(o);
                    break;
                }
            }
        }
    }
    const std::vector<const PlanItem*>& rest = relaxed.rest;
    if (rest.empty()) {
        return true;
    }
    // The copies left: the simple way, or the one-length optimiser on new bars (the
    // remnants left then come in through the idle remnants' pass).
    Layout rounded = out;
    Layout tail = cheapestSimplePlan(rest, rLeft, nLeft, kerf);
    const bool simple = tail.unplaced == 0;
    if (simple) {
        for (Layout::Cut& cut : tail.bars) {
            out.add(std::move(cut.items), cut.stock, cut.remnant);
        }
    }
    Layout optimised;
    bool found = false;
    newBars(rounded, rest, nLeft, like, limits, sw, optimised, found);
    if (found && (!simple || optimised.betterThan(out))) {
        out = std::move(optimised);
        return true;
    }
    return simple;
}

std::string stockShortText(std::int64_t unplaced) {
    return "Stock insuffisant : " + std::to_string(unplaced) + " pièce(s) sans barre.";
}

} // namespace

std::vector<StockOffer> mergeOffers(const std::vector<StockOffer>& offers) {
    constexpr std::int64_t MAX_QTY = std::numeric_limits<std::int64_t>::max();
    std::map<std::pair<double, bool>, std::int64_t> merged; // (-length, new) -> quantity
    for (const StockOffer& o : offers) {
        if (!(std::isfinite(o.length) && o.length > 0) || o.quantity == 0) {
            continue;
        }
        const std::int64_t q = o.quantity < 0 ? (o.remnant ? 1 : -1) : o.quantity;
        const auto key = std::make_pair(-o.length, !o.remnant);
        auto [at, inserted] = merged.try_emplace(key, q);
        if (!inserted) {
            if (at->second < 0 || q < 0) {
                at->second = -1;
            } else {
                // Quantities far beyond any job are the same as many: saturate.
                at->second = at->second > MAX_QTY - q ? MAX_QTY : at->second + q;
            }
        }
    }
    std::vector<StockOffer> out;
    for (const auto& [key, q] : merged) {
        out.push_back({-key.first, q, !key.second});
    }
    return out;
}

StockOutcome planWithStock(const std::vector<FileEntry>& entries, const MergeParams& params,
                           const std::vector<StockOffer>& offers, Unit unit, const OptimiseLimits& limits,
                           const std::atomic<bool>* cancel) {
    StockOutcome out;
    const std::vector<StockOffer> merged = mergeOffers(offers);
    MergeParams p = params;
    p.stock = merged.empty() ? 0 : merged.front().length; // the longest
    p.autoSplit = p.stock > 0;
    Plan base = plan(entries, p, unit);
    base.offers = merged;
    if (merged.empty()) {
        out.plan = std::move(base);
        return out;
    }

    std::vector<Offer> remnants;
    std::vector<Offer> news;
    for (const StockOffer& o : merged) {
        (o.remnant ? remnants : news).push_back({o.length, o.quantity});
    }
    // The copies plan() placed: those longer than every offered length are its error.
    std::vector<const PlanItem*> copies;
    double shortest = INFINITY;
    for (const Bar& bar : base.bars) {
        for (const PlanItem& it : bar.items) {
            copies.push_back(&it);
            shortest = std::min(shortest, it.length);
        }
    }

    Layout chosen = cheapestSimplePlan(copies, remnants, news, base.kerf);
    const Layout simplest = chosen;
    out.fallbackNewStock = chosen.newStock;
    // Lengths the reader never yields (not a positive number) are placed by the simple plan
    // alone: the search groups copies by length.
    const bool usableLengths = std::all_of(copies.begin(), copies.end(), [](const PlanItem* p) {
        return std::isfinite(p->length) && p->length > 0;
    });
    if (base.errors.empty() && chosen.unplaced == 0 && !copies.empty() && usableLengths) {
        StockWork sw{limits.maxWork, false, cancel};
        opt::Work work(limits, cancel);
        const auto isCancelled = [&] { return cancel != nullptr && cancel->load(); };
        // The relaxation first: its bound tells whether anything is left to look for.
        Layout best;
        double bound = 0;
        bool found = relaxationPlan(copies, remnants, news, base, chosen, limits, sw, work, bound, best);
        out.newStockLowerBound = bound;
        sw.left -= work.units();
        const auto atBound = [&] { return found && bound > 0 && best.newStock <= bound + 1e-6 * bound; };
        if (!isCancelled() && !atBound()) {
            // The remnants filled to the brim, and as the simple distribution filled them, the
            // rest by the optimiser on one length.
            Layout filled;
            opt::Work fillWork(limits, cancel);
            const std::vector<const PlanItem*> rest =
                fillRemnants(copies, remnants, base.kerf, limits, fillWork, filled);
            sw.left -= fillWork.units();
            sw.limitReached = sw.limitReached || fillWork.limitReached();
            newBars(filled, rest, news, base, limits, sw, best, found);
            Layout asSimple;
            std::vector<const PlanItem*> simpleRest;
            std::map<int, const PlanItem*> byOrder;
            for (const PlanItem* c : copies) {
                byOrder[c->order] = c;
            }
            for (const Layout::Cut& cut : chosen.bars) {
                if (cut.remnant) {
                    asSimple.add(cut.items, cut.stock, true);
                } else {
                    for (const PlanItem& it : cut.items) {
                        simpleRest.push_back(byOrder.at(it.order));
                    }
                }
            }
            if (!asSimple.bars.empty() && !atBound()) {
                newBars(asSimple, simpleRest, news, base, limits, sw, best, found);
            }
        }
        if (!isCancelled() && found && !atBound()) {
            repackTail(best, news, base.kerf, limits, sw);
        }
        if (!isCancelled() && found && best.betterThan(chosen)) {
            chosen = std::move(best);
        }
        if (!isCancelled()) {
            std::int64_t budget = IDLE_BUDGET;
            useIdleRemnants(chosen, remnants, news, base.kerf, true, budget);
            useIdleRemnants(chosen, remnants, news, base.kerf, false, budget);
        }
        out.cancelled = isCancelled();
        out.searched = !out.cancelled;
        const bool proven = chosen.newStock == 0 || (bound > 0 && chosen.newStock <= bound + 1e-6 * bound);
        out.limitReached = !proven && (sw.limitReached || work.limitReached());
        if (out.cancelled || simplest.newStock < chosen.newStock) {
            chosen = simplest;
        }
    }

    // Remnants first, then new bars; longer stock first, then fuller bars.
    std::vector<std::size_t> order(chosen.bars.size());
    std::vector<double> totals(chosen.bars.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
        double sum = 0;
        for (const PlanItem& it : chosen.bars[i].items) {
            sum = sum + it.length;
        }
        totals[i] = sum;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Layout::Cut& x = chosen.bars[a];
        const Layout::Cut& y = chosen.bars[b];
        return std::make_tuple(!x.remnant, -x.stock, -totals[a], x.items.front().order) <
               std::make_tuple(!y.remnant, -y.stock, -totals[b], y.items.front().order);
    });
    std::vector<std::vector<PlanItem>> groups;
    groups.reserve(order.size());
    for (std::size_t i : order) {
        groups.push_back(std::move(chosen.bars[i].items));
    }
    Plan result = base;
    result.bars = numberBars(std::move(groups), base.kerf);
    for (std::size_t b = 0; b < order.size(); ++b) {
        result.bars[b].stock = chosen.bars[order[b]].stock;
        result.bars[b].remnant = chosen.bars[order[b]].remnant;
        if (result.bars[b].remnant) {
            ++out.remnantBars;
        }
    }
    result.optimised = out.searched;
    result.newStock = chosen.newStock;
    if (chosen.unplaced > 0) {
        result.errors.push_back(stockShortText(chosen.unplaced));
    }
    if (!remnants.empty() && !copies.empty()) {
        bool usable = false;
        for (const Offer& r : remnants) {
            usable = usable || !(shortest > r.length);
        }
        if (!usable) {
            result.warnings.push_back("Aucun reste de barre utilisable.");
        }
    }
    out.plan = std::move(result);
    out.newStock = chosen.newStock;
    out.remnantUsed = chosen.remnantUsed;
    return out;
}

bool stockAtBound(const StockOutcome& outcome) {
    // The bound is a sum of new lengths added in another order than the plan's.
    const double bound = outcome.newStockLowerBound;
    return outcome.newStock == 0 || (bound > 0 && outcome.newStock <= bound + 1e-6 * bound);
}

std::string stockOkText(const StockOutcome& outcome, Unit unit) {
    if (!outcome.plan.errors.empty() || outcome.plan.bars.empty()) {
        return {};
    }
    std::string text = "Répartition sur stock : " + std::to_string(outcome.plan.bars.size()) + " barre(s)";
    if (outcome.remnantBars > 0) {
        text += " dont " + std::to_string(outcome.remnantBars) + " reste(s) de barre";
    }
    text += " ; neuf acheté : " + fmtLen(outcome.newStock, unit);
    if (stockAtBound(outcome)) {
        return text + ", le minimum possible.";
    }
    if (outcome.newStockLowerBound > 0) {
        text += " ; minimum possible : " + fmtLen(outcome.newStockLowerBound, unit);
    }
    return text + (outcome.limitReached ? " (recherche limitée)." : ".");
}

} // namespace korvane
