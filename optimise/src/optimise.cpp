/*
 * Optimises a first-fit cutting plan. It checks that the plan can be optimised, groups its copies
 * into kinds and runs the search on those kinds. It then turns the best bins back into plan copies
 * in a fixed, repeatable order. Bars of a copy with both cuts stay outside the search and are
 * added back both in the layout and in the lower bound. A plan that cannot be optimised is
 * returned unchanged. optimiseOkText words the outcome for the user.
 */
#include <optimise/optimise.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "kinds.h"
#include "problem.h"
#include "search.h"
#include "work.h"

namespace korvane {

namespace {

using opt::Bin;
using opt::Kind;

// The copies of the job grouped by kind, and first fit's bars as kinds.
struct Job {
    opt::KindGroups groups;
    std::vector<std::vector<int>> firstFitBins; // without the bars of a copy with both cuts
};

// Rejects NaN, infinities, zero and negatives.
bool usable(double v) {
    return std::isfinite(v) && v > 0;
}

// The job keeps pointers into ff's copies, so ff must outlive the Job.
Job makeJob(const Plan& ff) {
    Job job;
    std::vector<const PlanItem*> copies;
    for (const Bar& bar : ff.bars) {
        for (const PlanItem& it : bar.items) {
            copies.push_back(&it);
        }
    }
    job.groups = opt::groupKinds(copies);
    for (const Bar& bar : ff.bars) {
        // Only a bar whose single copy has both cuts is left out; that copy is already in
        // bothCuts.
        if (bar.items.size() == 1 && bar.items.front().sc && bar.items.front().ec) {
            continue;
        }
        std::vector<int>& bin = job.firstFitBins.emplace_back();
        for (const PlanItem& it : bar.items) {
            bin.push_back(job.groups.kindOf(it));
        }
    }
    return job;
}

// The bars of a packing turned back into copies of the job, in the order the user sees:
// bars by decreasing length (ties: the earlier first copy), and in each bar the start-cut
// copy, the plain copies longest first (ties: sequence order), the end-cut copy.
// Empty when a bar fails the plan's own fit test.
std::vector<std::vector<PlanItem>> layOut(const Job& job, const std::vector<std::vector<int>>& bins,
                                          double kerf, double stock) {
    const std::vector<Kind>& kinds = job.groups.kinds;
    // The rank puts the end-cut class first and the kind index second, so plain kinds come
    // heaviest first.
    const auto rank = [&](int kind) {
        const Kind& k = kinds[static_cast<std::size_t>(kind)];
        return std::make_tuple(k.end == opt::End::Start ? 0 : k.end == opt::End::Plain ? 1 : 2, kind);
    };
    // Kinds are numbered heaviest first, so sorting a bar's kinds by rank gives its
    // cutting order before copies are handed out.
    std::vector<std::vector<int>> sorted = bins;
    for (std::vector<int>& bin : sorted) {
        std::sort(bin.begin(), bin.end(), [&](int a, int b) { return rank(a) < rank(b); });
    }
    const auto totalOf = [&](const std::vector<int>& bin) {
        double sum = 0;
        for (int kind : bin) {
            sum = sum + kinds[static_cast<std::size_t>(kind)].length;
        }
        // n copies need n - 1 kerfs: two copies of 1000 with kerf 3 total 2003.
        return bin.size() > 1 ? sum + kerf * static_cast<double>(bin.size() - 1) : sum;
    };
    // Copies are handed out along a first ordering by content, so equal runs give equal plans.
    std::vector<std::size_t> order(sorted.size());
    std::vector<double> totals(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        order[i] = i;
        totals[i] = totalOf(sorted[i]);
    }
    // Fuller bars come first, and ties are broken by the kind lists, so equal inputs always hand
    // out copies the same way.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (totals[a] != totals[b]) {
            return totals[a] > totals[b];
        }
        return sorted[a] < sorted[b];
    });

    // next[k] points to kind k's next unused copy; copies of a kind are handed out in sequence
    // order along the ordering above.
    std::vector<std::size_t> next(kinds.size(), 0);
    std::size_t nextBoth = 0;
    std::vector<std::vector<PlanItem>> groups;
    groups.reserve(sorted.size() + job.groups.bothCuts.size());
    for (std::size_t i : order) {
        std::vector<PlanItem>& g = groups.emplace_back();
        for (int kind : sorted[i]) {
            g.push_back(
                *job.groups.copies[static_cast<std::size_t>(kind)][next[static_cast<std::size_t>(kind)]++]);
        }
    }
    // Each copy with both cuts gets a bar of its own, after the searched bars.
    for (; nextBoth < job.groups.bothCuts.size(); ++nextBoth) {
        groups.push_back({*job.groups.bothCuts[nextBoth]});
    }
    for (std::vector<PlanItem>& g : groups) {
        // This re-sorts by the real copies; stable, so equal keys keep the order in which they
        // were handed out.
        std::stable_sort(g.begin(), g.end(), opt::cutsBefore);
    }
    std::vector<double> groupTotals(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        double sum = 0;
        for (const PlanItem& it : groups[i]) {
            sum = sum + it.length;
        }
        groupTotals[i] = groups[i].size() > 1 ? sum + kerf * static_cast<double>(groups[i].size() - 1) : sum;
    }
    std::vector<std::size_t> final(groups.size());
    for (std::size_t i = 0; i < final.size(); ++i) {
        final[i] = i;
    }
    // The user's order: fuller bars first, and on a tie the bar whose first copy comes earlier in
    // the sequence.
    std::sort(final.begin(), final.end(), [&](std::size_t a, std::size_t b) {
        if (groupTotals[a] != groupTotals[b]) {
            return groupTotals[a] > groupTotals[b];
        }
        return groups[a].front().order < groups[b].front().order;
    });
    std::vector<std::vector<PlanItem>> out;
    out.reserve(groups.size());
    for (std::size_t i : final) {
        // The plan's own test, copy by copy in cutting order, as first fit filled its bars.
        if (!opt::holds(groups[i], kerf, stock)) {
            // A single bar that fails rejects the whole layout; the caller then falls back.
            return {};
        }
        out.push_back(std::move(groups[i]));
    }
    return out;
}

} // namespace

OptimiseOutcome optimisePlan(const Plan& firstFit, const OptimiseLimits& limits,
                             const std::atomic<bool>* cancel) {
    OptimiseOutcome out;
    // The first-fit plan is the starting point, so every early return gives it back unchanged with
    // the default status.
    out.plan = firstFit;
    out.bars = out.firstFitBars = static_cast<int>(firstFit.bars.size());
    for (const Bar& bar : firstFit.bars) {
        out.copies += static_cast<std::int64_t>(bar.items.size());
    }
    // Only automatic-split plans without errors, with bars, a usable stock and a finite,
    // non-negative kerf are optimised.
    if (!firstFit.autoSplit || !firstFit.errors.empty() || firstFit.bars.empty() || !usable(firstFit.stock) ||
        !std::isfinite(firstFit.kerf) || firstFit.kerf < 0) {
        return out;
    }
    for (const Bar& bar : firstFit.bars) {
        for (const PlanItem& it : bar.items) {
            // Every copy must be positive and no longer than the stock, or no bar could hold it.
            if (!usable(it.length) || it.length > firstFit.stock) {
                return out;
            }
        }
    }
    if (out.copies > limits.maxCopies) {
        out.status = OptimiseStatus::TooLarge;
        return out;
    }
    Job job = makeJob(firstFit);
    if (static_cast<std::int64_t>(job.groups.kinds.size()) > limits.maxKinds) {
        out.status = OptimiseStatus::TooLarge;
        return out;
    }
    opt::Work work(limits, cancel);
    // A problem whose capacity is below 1 cannot be searched, so the first-fit plan stands.
    const opt::Problem problem = opt::makeProblem(job.groups.kinds, firstFit.kerf, firstFit.stock);
    if (problem.capacity < 1) {
        return out;
    }
    std::int64_t columns = 0;
    const opt::Incumbent found = opt::search(problem, work, job.firstFitBins, columns);
    // Work counters are recorded before the cancel check, so they are reported even for a
    // cancelled run.
    out.work = {work.lpRounds, columns, work.packingNodes, work.moves, work.dives, work.units()};
    if (work.cancelled()) {
        out.status = OptimiseStatus::Cancelled;
        return out;
    }

    std::vector<std::vector<int>> bins;
    // An empty best means the search found nothing better, so first fit's own bins are laid out.
    if (found.best.empty()) {
        bins = job.firstFitBins;
    } else {
        for (const Bin& b : found.best) {
            bins.push_back(b.items);
        }
    }
    std::vector<std::vector<PlanItem>> groups = layOut(job, bins, firstFit.kerf, firstFit.stock);
    // Falls back to the first-fit bins when the searched bins fail the fit test.
    if (groups.empty() && !found.best.empty()) {
        // Never expected: the strict grid keeps every bar within the fit test.
        groups = layOut(job, job.firstFitBins, firstFit.kerf, firstFit.stock);
    }
    if (groups.empty()) {
        return out;
    }
    out.plan.bars = numberBars(std::move(groups), firstFit.kerf);
    out.plan.optimised = true;
    out.status = OptimiseStatus::Optimised;
    out.bars = static_cast<int>(out.plan.bars.size());
    // The search never sees the bars of copies with both cuts: a bound of 7 with 2 such copies
    // gives 9.
    out.lowerBound = static_cast<int>(found.bound + job.groups.bothCuts.size());
    out.optimal = out.bars == out.lowerBound;
    // A limit is reported only when it may have stopped the search short of the bound.
    out.limitReached = !out.optimal && work.limitReached();
    return out;
}

std::string optimiseOkText(const OptimiseOutcome& outcome) {
    switch (outcome.status) {
    // Too large: the text gives the copy count and says the simple plan is kept.
    case OptimiseStatus::TooLarge:
        return "Répartition optimisée indisponible pour " + std::to_string(outcome.copies) +
               " pièces : répartition simple.";
    case OptimiseStatus::Optimised: {
        std::string text = "Répartition optimisée : " + std::to_string(outcome.bars) + " barre(s)";
        // Optimal runs say the minimum was reached; other runs show the lower bound, and
        // limitReached marks a limited search.
        text += outcome.optimal ? ", le minimum possible."
                                : " ; minimum possible : " + std::to_string(outcome.lowerBound);
        if (!outcome.optimal) {
            text += outcome.limitReached ? " (recherche limitée)." : ".";
        }
        // The saving over first fit is shown only when it is positive.
        const int fewer = outcome.firstFitBars - outcome.bars;
        if (fewer > 0) {
            text += " " + std::to_string(fewer) + " barre(s) de moins qu'en répartition simple.";
        }
        return text;
    }
    case OptimiseStatus::NotAutomatic:
    case OptimiseStatus::Cancelled:
        break;
    }
    // No text for not automatic or cancelled.
    return {};
}

} // namespace korvane
