#include <optimise/stock.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

#include "pricing.h"
#include "problem.h"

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
// How many of the least filled new bars are packed again together, in turn.
constexpr std::size_t TAIL_BARS[] = {2, 3, 4, 6};
// Remnants filled by an exact search, whole plan; the others by first fit decreasing.
constexpr std::int64_t REMNANT_PRICINGS = 100;
// Bars looked at while idle remnants are given copies, whole plan.
constexpr std::int64_t IDLE_BUDGET = 200000;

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

// The working record of one bar while copies are assigned, under the same rules as the
// plan's automatic distribution.
struct OpenBar {
    std::vector<const PlanItem*> items;
    double used = 0;
    double length = 0;
    bool remnant = false;
    bool sc = false;
    bool ec = false;
    bool both = false;
};

bool accepts(const OpenBar& bar, const PlanItem& p, double kerf) {
    if (bar.items.empty()) {
        return !(p.length > bar.length);
    }
    return fitsOnBar(bar.used, kerf, p.length, bar.length) && !bar.both && !(p.sc && p.ec) &&
           !(p.sc && bar.sc) && !(p.ec && bar.ec);
}

// First fit: the first open bar that takes the copy, if any.
OpenBar* firstAccepting(std::vector<OpenBar>& bars, const PlanItem& copy, double kerf) {
    for (OpenBar& b : bars) {
        if (accepts(b, copy, kerf)) {
            return &b;
        }
    }
    return nullptr;
}

void put(OpenBar& bar, const PlanItem& p, double kerf) {
    bar.used = bar.items.empty() ? p.length : (bar.used + kerf) + p.length;
    bar.items.push_back(&p);
    bar.sc = bar.sc || p.sc;
    bar.ec = bar.ec || p.ec;
    bar.both = bar.both || (p.sc && p.ec);
}

// A bar's copies in cutting order: the start-cut copy, the plain copies longest first
// (ties: sequence order), the end-cut copy.
std::vector<PlanItem> cuttingOrder(const std::vector<const PlanItem*>& items) {
    std::vector<PlanItem> g;
    g.reserve(items.size());
    for (const PlanItem* it : items) {
        g.push_back(*it);
    }
    std::stable_sort(g.begin(), g.end(), opt::cutsBefore);
    return g;
}

// Whether a stock bar of `length` holds the copies in this cutting order, tested copy by
// copy exactly as the plan fills a bar: the first copy needs no kerf before it.
bool holds(const std::vector<PlanItem>& g, double kerf, double length) {
    if (g.empty() || g.front().length > length) {
        return false;
    }
    double used = g.front().length;
    for (std::size_t k = 1; k < g.size(); ++k) {
        if (!fitsOnBar(used, kerf, g[k].length, length)) {
            return false;
        }
        used = (used + kerf) + g[k].length;
    }
    return true;
}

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

// The simple distribution and the bound of the search: first fit decreasing over the
// bars opened so far; a copy no open bar takes opens the shortest remnant left that holds
// it, otherwise a bar of the longest new length left that holds it. New bars are then
// moved to the shortest length that holds them.
Layout fallback(const std::vector<const PlanItem*>& copies, const std::vector<Offer>& remnants,
                const std::vector<Offer>& news, double kerf) {
    std::vector<Offer> rLeft = remnants; // shortest first
    std::sort(rLeft.begin(), rLeft.end(), [](const Offer& a, const Offer& b) { return a.length < b.length; });
    std::vector<Offer> nLeft = news; // longest first
    std::sort(nLeft.begin(), nLeft.end(), [](const Offer& a, const Offer& b) { return a.length > b.length; });
    std::vector<OpenBar> bars;
    Layout out;
    for (const PlanItem* p : decreasing(copies)) {
        OpenBar* target = firstAccepting(bars, *p, kerf);
        if (target == nullptr) {
            for (std::vector<Offer>* list : {&rLeft, &nLeft}) {
                for (Offer& o : *list) {
                    if (available(o) && !(p->length > o.length)) {
                        takeOne(o);
                        target = &bars.emplace_back();
                        target->length = o.length;
                        target->remnant = list == &rLeft;
                        break;
                    }
                }
                if (target != nullptr) {
                    break;
                }
            }
        }
        if (target == nullptr) {
            ++out.unplaced;
            continue;
        }
        put(*target, *p, kerf);
    }
    std::vector<std::vector<PlanItem>> fresh;
    for (const OpenBar& b : bars) {
        if (b.remnant) {
            out.add(cuttingOrder(b.items), b.length, true);
        } else {
            fresh.push_back(cuttingOrder(b.items));
        }
    }
    if (!addNewBars(out, std::move(fresh), news, kerf)) {
        // Never expected: the bars were opened on lengths that were left.
        for (const OpenBar& b : bars) {
            if (!b.remnant) {
                out.add(cuttingOrder(b.items), b.length, false);
            }
        }
    }
    return out;
}

// Fills the remnants, longest first, each with the fullest set of copies left that it
// holds (exact knapsack under the angle-cut rule, or a copy with both cuts alone).
// Returns the copies left over.
std::vector<const PlanItem*> fillRemnants(const std::vector<const PlanItem*>& copies,
                                          std::vector<Offer> remnants, double kerf,
                                          const OptimiseLimits& limits, opt::Work& work, Layout& into) {
    // Kinds by (length, cuts), longest first, with their copies in sequence order.
    std::map<std::tuple<double, opt::End>, std::vector<const PlanItem*>> byKind;
    std::vector<const PlanItem*> both;
    for (const PlanItem* p : decreasing(copies)) {
        if (p->sc && p->ec) {
            both.push_back(p);
        } else {
            byKind[{-p->length, p->sc   ? opt::End::Start
                                : p->ec ? opt::End::End
                                        : opt::End::Plain}]
                .push_back(p);
        }
    }
    std::vector<opt::Kind> kinds;
    std::vector<std::vector<const PlanItem*>> kindCopies;
    for (auto& [key, list] : byKind) {
        opt::Kind k;
        k.length = -std::get<0>(key);
        k.end = std::get<1>(key);
        k.demand = static_cast<int>(list.size());
        kinds.push_back(k);
        kindCopies.push_back(std::move(list));
    }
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
        if (!anyLeft || work.stoppedNow()) {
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
                OpenBar bar;
                bar.length = r.length;
                for (std::size_t k = 0; k < kinds.size(); ++k) {
                    int count = 0;
                    for (; count < limit[k]; ++count) {
                        const PlanItem& copy = *kindCopies[k][next[k] + static_cast<std::size_t>(count)];
                        if (!accepts(bar, copy, kerf)) {
                            break;
                        }
                        put(bar, copy, kerf);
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
            std::vector<PlanItem> g = cuttingOrder(chosen);
            if (!chosen.empty() && !holds(g, kerf, r.length)) {
                chosen.clear(); // never expected: the strict grid keeps every bar within the fit test
                g.clear();
            }
            // A copy with both cuts takes a bar alone: the longest one the remnant holds.
            for (std::size_t i = 0; i < both.size(); ++i) {
                if (!bothTaken[i] && !(both[i]->length > r.length)) {
                    if (chosen.empty() || both[i]->length > usedLength) {
                        chosen = {both[i]};
                        g = cuttingOrder(chosen);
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
// that length. False when the caller cancelled or the safety clock is spent.
bool optimiseOn(const std::vector<const PlanItem*>& copies, double length, double kerf,
                const OptimiseLimits& limits, std::chrono::steady_clock::time_point started,
                const std::atomic<bool>* cancel, std::vector<std::vector<PlanItem>>& out) {
    std::vector<OpenBar> bars;
    for (const PlanItem* p : decreasing(copies)) {
        OpenBar* target = firstAccepting(bars, *p, kerf);
        if (target == nullptr) {
            target = &bars.emplace_back();
            target->length = length;
        }
        put(*target, *p, kerf);
    }
    std::vector<std::vector<PlanItem>> groups;
    for (const OpenBar& b : bars) {
        groups.push_back(cuttingOrder(b.items));
    }
    Plan ff;
    ff.kerf = kerf;
    ff.stock = length;
    ff.autoSplit = true;
    ff.bars = numberBars(std::move(groups), kerf);
    // One safety clock for the whole plan, not one per run of the optimiser.
    OptimiseLimits lim = limits;
    lim.maxLpRounds = std::min(lim.maxLpRounds, RUN_LP_ROUNDS);
    lim.maxDives = std::min(lim.maxDives, RUN_DIVES);
    // A master solve grows with the job in rows and in columns: large jobs get far fewer.
    const auto n = std::max<std::int64_t>(1, static_cast<std::int64_t>(copies.size()));
    lim.maxLpRounds = n > RUN_LP_COPIES ? 0 : std::min(lim.maxLpRounds, RUN_LP_WORK / n / n);
    lim.maxLpPivots = std::min(lim.maxLpPivots, RUN_LP_PIVOTS);
    lim.safetySeconds -= std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (lim.safetySeconds <= 0) {
        return false;
    }
    const OptimiseOutcome o = optimisePlan(ff, lim, cancel);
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
             const Plan& like, const OptimiseLimits& limits, std::chrono::steady_clock::time_point started,
             const std::atomic<bool>* cancel, Layout& best, bool& found) {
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
        if (!optimiseOn(copies, length, like.kerf, limits, started, cancel, optimised)) {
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
                std::chrono::steady_clock::time_point started, const std::atomic<bool>* cancel) {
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
            if (!optimiseOn(copies, length, kerf, limits, started, cancel, groups)) {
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
                OpenBar into;
                into.length = r.length;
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
                    if (!accepts(into, *sorted[k], kerf)) {
                        continue;
                    }
                    put(into, *sorted[k], kerf);
                    taken[k] = true;
                    std::vector<const PlanItem*> rest;
                    for (std::size_t m = 0; m < sorted.size(); ++m) {
                        if (!taken[m]) {
                            rest.push_back(sorted[m]);
                        }
                    }
                    std::vector<PlanItem> onRemnant = cuttingOrder(into.items);
                    if (!holds(onRemnant, kerf, r.length)) {
                        break;
                    }
                    std::vector<PlanItem> left = cuttingOrder(rest);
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
    const auto started = std::chrono::steady_clock::now();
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

    Layout chosen = fallback(copies, remnants, news, base.kerf);
    out.fallbackNewStock = chosen.newStock;
    if (base.errors.empty() && chosen.unplaced == 0 && !copies.empty()) {
        opt::Work work(limits, cancel);
        Layout filled;
        const std::vector<const PlanItem*> rest =
            fillRemnants(copies, remnants, base.kerf, limits, work, filled);
        bool found = false;
        Layout best;
        bool cancelled = work.cancelled();
        if (!cancelled) {
            // The remnants filled to the brim, and as the simple distribution filled them.
            newBars(filled, rest, news, base, limits, started, cancel, best, found);
            Layout asFallback;
            std::vector<const PlanItem*> fallbackRest;
            std::map<int, const PlanItem*> byOrder;
            for (const PlanItem* c : copies) {
                byOrder[c->order] = c;
            }
            for (const Layout::Cut& cut : chosen.bars) {
                if (cut.remnant) {
                    asFallback.add(cut.items, cut.stock, true);
                } else {
                    for (const PlanItem& it : cut.items) {
                        fallbackRest.push_back(byOrder.at(it.order));
                    }
                }
            }
            if (!asFallback.bars.empty()) {
                newBars(asFallback, fallbackRest, news, base, limits, started, cancel, best, found);
            }
            cancelled = cancel != nullptr && cancel->load();
        }
        out.cancelled = cancelled;
        out.searched = !cancelled;
        if (!cancelled && found) {
            repackTail(best, news, base.kerf, limits, started, cancel);
        }
        if (!cancelled && found && best.betterThan(chosen)) {
            chosen = std::move(best);
        }
        if (!cancelled) {
            std::int64_t budget = IDLE_BUDGET;
            useIdleRemnants(chosen, remnants, news, base.kerf, true, budget);
            useIdleRemnants(chosen, remnants, news, base.kerf, false, budget);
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
            result.warnings.push_back("Aucune chute utilisable.");
        }
    }
    out.plan = std::move(result);
    out.newStock = chosen.newStock;
    out.remnantUsed = chosen.remnantUsed;
    return out;
}

std::string stockOkText(const StockOutcome& outcome, Unit unit) {
    if (!outcome.plan.errors.empty() || outcome.plan.bars.empty()) {
        return {};
    }
    std::string text = "Répartition sur stock : " + std::to_string(outcome.plan.bars.size()) + " barre(s)";
    if (outcome.remnantBars > 0) {
        text += " dont " + std::to_string(outcome.remnantBars) + " chute(s)";
    }
    text += " ; neuf acheté : " + fmtLen(outcome.newStock, unit) + ".";
    return text;
}

} // namespace korvane
