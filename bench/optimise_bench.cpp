// The optimised distribution on one instance of each family, first fit's plan made once.

#include <benchmark/benchmark.h>

#include <optimise/optimise.h>

#include "optimise_families.h"

namespace korvane {
namespace {

// Makes the first-fit plan once, outside the timed loop, so each iteration times only optimisePlan
// on that same plan; the counters read the outcome of the last iteration.
void run(benchmark::State& state, const bench::Instance& in) {
    const Plan ff = plan(in.files, in.params, Unit::Mm);
    OptimiseOutcome out;
    for (auto _ : state) {
        out = optimisePlan(ff);
        benchmark::DoNotOptimize(out);
    }
    state.counters["bars"] = out.bars;
    state.counters["bound"] = out.lowerBound;
    state.counters["firstFit"] = out.firstFitBars;
}

void BM_FalkenauerU(benchmark::State& state) {
    run(state, bench::falkenauerU(static_cast<int>(state.range(0)), 0));
}
// Here the argument is the seed, with the item count fixed at 100, unlike the other families,
// where it is the size.
void BM_Schwerin(benchmark::State& state) {
    run(state, bench::schwerin(100, static_cast<int>(state.range(0))));
}
void BM_Triplets(benchmark::State& state) {
    run(state, bench::triplets(static_cast<int>(state.range(0)), 0));
}
// The first argument is the number of copies and the second the percentage of files with an angle
// cut, on seed 0.
void BM_Steel(benchmark::State& state) {
    run(state, bench::steelJob(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0));
}

BENCHMARK(BM_FalkenauerU)->Arg(120)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Schwerin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Triplets)->Arg(60)->Arg(501)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Steel)->Args({100, 0})->Args({100, 50})->Args({500, 0})->Args({500, 30})->Args({500, 50})->Unit(
    benchmark::kMillisecond);

} // namespace
} // namespace korvane
