// Hand-run: optimises every generated instance once and prints one line per family and
// size: proven share, bars over the bound, waste, times, and bars against first fit.
// Usage: optimise_table [family-prefix]. Build in Release for figures.

#include <algorithm>
#include <chrono>
#include <cstdio>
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
    int safetyStops = 0;
    std::vector<double> ms;
};

std::string sizeOf(const korvane::bench::Instance& in) {
    long copies = 0;
    for (const korvane::FileEntry& f : in.files) {
        copies += f.qty;
    }
    return std::to_string(copies);
}

void print(const std::string& name, Row& r) {
    std::sort(r.ms.begin(), r.ms.end());
    const double median = r.ms[r.ms.size() / 2];
    std::printf("%-14s %5d %7.1f%% %6ld %5d %7.2f%% %7.2f%% %8.2f %8.2f %7ld %7ld %6.1f%% %4d\n",
                name.c_str(), r.instances, 100.0 * r.proven / r.instances, r.extra, r.withGap,
                100.0 * (1 - r.length / r.stockUsed), 100.0 * (1 - r.length / r.stockFirstFit), median,
                r.ms.back(), r.bars, r.firstFit, 100.0 * (r.firstFit - r.bars) / r.firstFit, r.safetyStops);
}

} // namespace

int main(int argc, char** argv) {
    using namespace korvane;
    const std::string only = argc > 1 ? argv[1] : "";
    std::map<std::string, Row> byFamily;
    std::map<std::string, Row> bySize;
    for (const bench::Instance& in : bench::allFamilies()) {
        if (in.family.rfind(only, 0) != 0) {
            continue;
        }
        const Plan ff = plan(in.files, in.params, Unit::Mm);
        const auto t0 = std::chrono::steady_clock::now();
        const OptimiseOutcome out = optimisePlan(ff);
        const auto t1 = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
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
            r->safetyStops += out.safetyStop ? 1 : 0;
            r->ms.push_back(ms);
        }
        if (out.status != OptimiseStatus::Optimised) {
            std::printf("! %s not optimised\n", in.name.c_str());
        }
        if (argc > 2) {
            std::printf("%-20s bars %4d lb %4d ff %4d %8.2f ms  rounds %lld columns %lld nodes %lld moves "
                        "%lld dives %lld\n",
                        in.name.c_str(), out.bars, out.lowerBound, out.firstFitBars, ms,
                        static_cast<long long>(out.work.lpRounds), static_cast<long long>(out.work.columns),
                        static_cast<long long>(out.work.packingNodes), static_cast<long long>(out.work.moves),
                        static_cast<long long>(out.work.dives));
        }
    }
    std::printf("%-14s %5s %8s %6s %5s %8s %8s %8s %8s %7s %7s %7s %4s\n", "family", "jobs", "proven",
                "extra", "gap", "waste", "wasteFF", "med ms", "max ms", "bars", "barsFF", "fewer", "safe");
    for (auto& [name, r] : byFamily) {
        print(name, r);
    }
    std::printf("\n");
    for (auto& [name, r] : bySize) {
        print(name, r);
    }
    return 0;
}
