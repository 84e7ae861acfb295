// Planning is redone at every keystroke in the kerf field: it must stay interactive
// for large jobs, in automatic distribution and in manual order alike.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <core/plan/plan.h>

namespace korvane {
namespace {

// `copies` copies over copies / 5 files of mixed lengths: about 5 % of the files with a
// start cut, 5 % with an end cut and 1 % with both.
std::vector<FileEntry> makeJob(int copies) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> centimetres(30000, 600000); // 300 to 6000 mm
    std::uniform_int_distribution<int> percent(0, 99);
    const int files = copies / 5;
    std::vector<FileEntry> entries;
    entries.reserve(static_cast<std::size_t>(files));
    for (int i = 0; i < files; ++i) {
        Piece p;
        // Built by appending: g++ 12 warns falsely on "literal" + std::string at -O3.
        p.pos_name = "B";
        p.pos_name += std::to_string(i % 1500);
        p.profile = "HEA 200";
        p.length = centimetres(rng) / 100.0;
        const int cut = percent(rng);
        p.hasStartCut = cut < 5 || cut == 99;
        p.hasEndCut = (cut >= 5 && cut < 10) || cut == 99;
        FileEntry e;
        e.id = i + 1;
        e.name = "2024-0815_";
        e.name += p.pos_name;
        e.name += "_rev";
        e.name += std::to_string(i);
        e.name += ".nc1";
        e.qty = 5;
        e.parsed = std::make_shared<const Piece>(std::move(p));
        entries.push_back(std::move(e));
    }
    return entries;
}

void run(benchmark::State& state, bool autoSplit) {
    const std::vector<FileEntry> job = makeJob(static_cast<int>(state.range(0)));
    MergeParams params;
    params.kerfRaw = params.kerf = 3.175;
    params.stock = 12192;
    params.autoSplit = autoSplit;
    std::size_t bars = 0;
    std::size_t errors = 0;
    for (auto _ : state) {
        Plan p = plan(job, params, Unit::Mm);
        bars = p.bars.size();
        errors = p.errors.size();
        benchmark::DoNotOptimize(p);
    }
    state.counters["bars"] = static_cast<double>(bars);
    state.counters["errors"] = static_cast<double>(errors);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlanAutomatic(benchmark::State& state) {
    run(state, true);
}
void BM_PlanManual(benchmark::State& state) {
    run(state, false);
}

BENCHMARK(BM_PlanAutomatic)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanManual)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvane
