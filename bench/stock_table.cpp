// Hand-run: plans generated steel jobs on 12 m and 6 m new bars (both unlimited) and five
// remnants of 1.5 to 5 m each, and prints per size the new steel bought against first fit
// and the optimiser on 12 m bars alone, and against the simple distribution (remnants first, first fit on the
// longest length, each bar moved to the shortest length that holds it), the share of
// usable remnants cut (a remnant is usable when it is cut or when it holds a copy the plan
// put on a new bar), the plan's own lower bound on new steel (lp bd: the relaxation over
// every length and remnant, rounded up to what the new lengths can make), the jobs that reach
// it and those a work limit cut short, and the times.
// Usage: stock_table [x: one line per job | the start of jobs' names, e.g. j500a50_9 or j500: those alone].
// Build in Release for figures; times are the processor time of the whole plan, first fit and messages
// included.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <optimise/stock.h>

#include "optimise_families.h"

namespace {

using namespace korvane;

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Row {
    int jobs = 0;
    int overFallback = 0; // jobs where the plan bought more new steel than the simple one
    double firstFit12 = 0, optimised12 = 0, fallback = 0, bought = 0;
    double bound = 0;   // no plan buys less: the copies' length beyond every remnant's, kerfs left out
    double lpBound = 0; // the plan's own bound (newStockLowerBound)
    int atBound = 0, limited = 0;
    int usable = 0, used = 0;          // remnants that hold a copy of the job, and those cut
    int jobsUsable = 0, jobsUsing = 0; // jobs with a remnant that holds a copy, and those that cut one
    std::vector<double> ms;
};

double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void print(const std::string& label, const Row& r) {
    std::printf(
        "%-10s %5d %9.0f %9.0f %9.0f %9.0f %9.0f %9.0f %7.2f %% %7.2f %% %7.2f %% %5d %5d %4d %5.1f %% "
        "%5.1f %% %8.1f %8.1f\n",
        label.c_str(), r.jobs, r.firstFit12 / 1000, r.optimised12 / 1000, r.fallback / 1000, r.bought / 1000,
        r.bound / 1000, r.lpBound / 1000, (1 - r.bought / r.firstFit12) * 100,
        (1 - r.bought / r.fallback) * 100, (r.bought / r.lpBound - 1) * 100, r.overFallback, r.atBound,
        r.limited, r.usable ? 100.0 * r.used / r.usable : 100.0,
        r.jobsUsable ? 100.0 * r.jobsUsing / r.jobsUsable : 100.0, median(r.ms),
        r.ms.empty() ? 0 : *std::max_element(r.ms.begin(), r.ms.end()));
}

} // namespace

int main(int argc, char** argv) {
    const bool perJob = argc > 1;
    const std::string only = argc > 1 ? argv[1] : "";
    std::map<int, Row> rows;
    Row all;
    for (int a : {0, 30, 50}) {
        for (int n : {20, 50, 100, 200, 500}) {
            for (int s = 0; s < 20; ++s) {
                const bench::Instance in = bench::steelJob(n, a, s);
                if (only.size() > 1 && in.name.compare(0, only.size(), only) != 0) {
                    continue;
                }
                bench::Rng rng(900000 + static_cast<std::uint64_t>(n) * 100 +
                               static_cast<std::uint64_t>(a) * 7 + static_cast<std::uint64_t>(s));
                std::vector<StockOffer> offers{{12000, -1, false}, {6000, -1, false}};
                std::vector<double> remnants;
                for (int r = 0; r < 5; ++r) {
                    remnants.push_back(rng.between(1500, 5000));
                    offers.push_back({remnants.back(), 1, true});
                }
                const Plan ff = plan(in.files, in.params, Unit::Mm);
                const double opt12 = 12000.0 * static_cast<double>(optimisePlan(ff).plan.bars.size());
                double pieces = 0;
                for (const Bar& b : ff.bars) {
                    for (const PlanItem& it : b.items) {
                        pieces += it.length;
                    }
                }
                double free = 0;
                for (double r : remnants) {
                    free += r;
                }
                const double c0 = cpuMs();
                const StockOutcome o = planWithStock(in.files, in.params, offers, Unit::Mm);
                const double ms = cpuMs() - c0;
                // A remnant counts once it is cut, or when it stays idle although it holds a
                // copy the plan put on a new bar.
                double shortestOnNew = 1e300;
                std::vector<double> cut;
                for (const Bar& b : o.plan.bars) {
                    if (b.remnant) {
                        cut.push_back(b.stock);
                    }
                    for (const PlanItem& it : b.items) {
                        shortestOnNew = b.remnant ? shortestOnNew : std::min(shortestOnNew, it.length);
                    }
                }
                int usable = 0;
                for (double r : remnants) {
                    const auto at = std::find(cut.begin(), cut.end(), r);
                    if (at != cut.end()) {
                        cut.erase(at);
                        ++usable;
                    } else if (r >= shortestOnNew) {
                        ++usable;
                    }
                }
                for (Row* row : {&rows[n], &all}) {
                    ++row->jobs;
                    row->overFallback += o.newStock > o.fallbackNewStock ? 1 : 0;
                    row->firstFit12 += 12000.0 * static_cast<double>(ff.bars.size());
                    row->optimised12 += opt12;
                    row->fallback += o.fallbackNewStock;
                    row->bought += o.newStock;
                    row->bound += std::max(0.0, pieces - free);
                    row->lpBound += o.newStockLowerBound;
                    row->atBound += stockAtBound(o) ? 1 : 0;
                    row->limited += o.limitReached ? 1 : 0;
                    row->usable += usable;
                    row->used += o.remnantBars;
                    row->jobsUsable += usable > 0 ? 1 : 0;
                    row->jobsUsing += o.remnantBars > 0 ? 1 : 0;
                    row->ms.push_back(ms);
                }
                if (perJob) {
                    std::printf("%s new %.0f bound %.0f fallback %.0f ff12 %.0f remnants %d/%d %.1f ms%s%s\n",
                                in.name.c_str(), o.newStock, o.newStockLowerBound, o.fallbackNewStock,
                                12000.0 * static_cast<double>(ff.bars.size()), o.remnantBars, usable, ms,
                                o.limitReached ? " limit" : "", o.plan.errors.empty() ? "" : " ERRORS");
                }
            }
        }
    }
    std::printf("%-10s %5s %9s %9s %9s %9s %9s %9s %9s %9s %9s %5s %5s %4s %7s %7s %8s %8s\n", "copies",
                "jobs", "ff12 m", "opt12 m", "simple m", "bought m", "bound m", "lp bd m", "vs ff12",
                "vs simple", "vs lp bd", "worse", "at bd", "lim", "remn.", "jobs", "med ms", "max ms");
    for (const auto& [n, r] : rows) {
        print(std::to_string(n), r);
    }
    print("all", all);
    return 0;
}
