// Hand-run: optimises every generated instance once and prints one line per family and
// size: proven share, bars over the bound, waste, times, and bars against first fit.
// Usage: optimise_table [prefix of family/size, e.g. steel-30/500, or one job's name]
// [any: one line per job]; optimise_table --pick-hard N: the seeds the hard family keeps
// among the first N.
// Build in Release for figures; times are the processor time of the search.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <optimise/optimise.h>

#include "optimise_families.h"

namespace {

struct Row {
    int instances = 0;
    int proven = 0;
    long extra = 0; // bars over the lower bound, all instances
    int withGap = 0;
    long bars = 0;
    long firstFit = 0;
    double length = 0; // of all copies
    double stockUsed = 0, stockFirstFit = 0;
    int limited = 0; // jobs whose search a work limit cut short
    std::vector<double> ms;
};

std::string sizeOf(const korvane::bench::Instance& in) {
    if (in.family == "hard") {
        return "160-200"; // one row: the sizes vary from job to job
    }
    long copies = 0;
    for (const korvane::FileEntry& f : in.files) {
        copies += f.qty;
    }
    return std::to_string(copies);
}

void print(const std::string& name, Row& r) {
    std::sort(r.ms.begin(), r.ms.end());
    const double median = r.ms[r.ms.size() / 2];
    std::printf("%-22s %5d %7.1f%% %6ld %5d %7.2f%% %7.2f%% %8.2f %8.2f %7ld %7ld %6.1f%% %4d\n",
                name.c_str(), r.instances, 100.0 * r.proven / r.instances, r.extra, r.withGap,
                100.0 * (1 - r.length / r.stockUsed), 100.0 * (1 - r.length / r.stockFirstFit), median,
                r.ms.back(), r.bars, r.firstFit, 100.0 * (r.firstFit - r.bars) / r.firstFit, r.limited);
}

// The processor time of this thread: the machine is shared, and wall time under load says
// more about the neighbours than about the search.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    using namespace korvane;
    const std::string only = argc > 1 ? argv[1] : "";
    const OptimiseLimits limits;
    if (only == "--pick-hard" && argc > 2) {
        // The seeds of hard jobs whose first fit is two or more bars over the bound.
        const int count = std::atoi(argv[2]);
        for (int seed = 0; seed < count; ++seed) {
            const bench::Instance in = bench::hardJob(seed);
            const OptimiseOutcome out = optimisePlan(plan(in.files, in.params, Unit::Mm), limits);
            if (out.firstFitBars - out.lowerBound >= 2) {
                std::printf("%d, ", seed);
                std::fflush(stdout);
            }
        }
        std::printf("\n");
        return 0;
    }
    std::map<std::string, Row> byFamily;
    std::map<std::string, Row> bySize;
    for (const bench::Instance& in : bench::allFamilies()) {
        if (bench::cat(in.family, "/", sizeOf(in)).rfind(only, 0) != 0 && in.name != only) {
            continue;
        }
        const Plan ff = plan(in.files, in.params, Unit::Mm);
        const double c0 = cpuMs();
        const OptimiseOutcome out = optimisePlan(ff, limits);
        const double ms = cpuMs() - c0;
        double length = 0;
        for (const Bar& b : ff.bars) {
            for (const PlanItem& it : b.items) {
                length += it.length;
            }
        }
        for (Row* r : {&byFamily[in.family], &bySize[bench::cat(in.family, "/", sizeOf(in))]}) {
            ++r->instances;
            r->proven += out.optimal ? 1 : 0;
            r->extra += out.bars - out.lowerBound;
            r->withGap += out.bars > out.lowerBound ? 1 : 0;
            r->bars += out.bars;
            r->firstFit += out.firstFitBars;
            r->length += length;
            r->stockUsed += out.bars * ff.stock;
            r->stockFirstFit += out.firstFitBars * ff.stock;
            r->limited += out.limitReached ? 1 : 0;
            r->ms.push_back(ms);
        }
        if (out.status != OptimiseStatus::Optimised) {
            std::printf("! %s not optimised\n", in.name.c_str());
        }
        if (argc > 2) {
            std::printf("%-20s bars %4d lb %4d ff %4d %8.2f ms  rounds %lld columns %lld nodes %lld moves "
                        "%lld dives %lld units %lld%s\n",
                        in.name.c_str(), out.bars, out.lowerBound, out.firstFitBars, ms,
                        static_cast<long long>(out.work.lpRounds), static_cast<long long>(out.work.columns),
                        static_cast<long long>(out.work.packingNodes), static_cast<long long>(out.work.moves),
                        static_cast<long long>(out.work.dives), static_cast<long long>(out.work.units),
                        out.limitReached ? " limit" : "");
        }
    }
    std::printf("%-22s %5s %8s %6s %5s %8s %8s %8s %8s %7s %7s %7s %4s\n", "family", "jobs", "proven",
                "extra", "gap", "waste", "wasteFF", "med ms", "max ms", "bars", "barsFF", "fewer", "lim");
    for (auto& [name, r] : byFamily) {
        print(name, r);
    }
    std::printf("\n");
    for (auto& [name, r] : bySize) {
        print(name, r);
    }
    return 0;
}
