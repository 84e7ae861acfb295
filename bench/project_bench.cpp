// A whole project at once: grouping, planning every group (first fit, or the optimised
// distribution, on the worker in the window), merging every group, and listing a big folder.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <core/merge/project.h>
#include <core/plan/file_entry.h>
#include <core/plan/project.h>
#include <optimise/project.h>
#include <save/folder.h>

#include "project_job.h"

namespace korvane {
namespace {

// Builds one entry per generated file from bench::projectFiles with 20 groups, numbering ids from
// 1 in the order the generator returns the files.
std::vector<FileEntry> project(int files) {
    std::vector<FileEntry> entries;
    int id = 1;
    for (const auto& [name, text] : bench::projectFiles(files, 20)) {
        entries.push_back(makeFileEntry(id, name, text));
        ++id;
    }
    return entries;
}

// All benchmarks here share these settings: kerf 3, stock 12000, automatic split on. Only the
// optimise flag differs between runs.
MergeParams params(bool optimise) {
    MergeParams p;
    p.kerfRaw = p.kerf = 3;
    p.stock = 12000;
    p.autoSplit = true;
    p.optimise = optimise;
    return p;
}

void BM_GroupEntries(benchmark::State& state) {
    // The entries are built outside the timing loop, so only grouping is measured.
    const std::vector<FileEntry> entries = project(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(groupEntries(entries));
}
BENCHMARK(BM_GroupEntries)->Arg(500)->Arg(5000);

void BM_PlanProject(benchmark::State& state) {
    const std::vector<FileEntry> entries = project(static_cast<int>(state.range(0)));
    // The second argument selects the planner: 0 for first fit, anything else for the optimised
    // distribution. The label below reports which one was used.
    const MergeParams p = params(state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(planProject(entries, p, Unit::Mm));
    state.SetLabel(state.range(1) != 0 ? "optimisée" : "premier ajustement");
}
// Each Args pair is {files, optimise}. The optimised planner is timed only at 500 files.
BENCHMARK(BM_PlanProject)->Args({500, 0})->Args({500, 1})->Args({5000, 0})->Unit(benchmark::kMillisecond);

void BM_ProjectMerge(benchmark::State& state) {
    const std::vector<FileEntry> entries = project(static_cast<int>(state.range(0)));
    // The project is planned once, before the loop, with optimisation on, so that only the merge
    // is timed. The clock always returns a default time point, which gives every iteration the
    // same time.
    const ProjectPlan planned = planProject(entries, params(true), Unit::Mm);
    const Clock clock = [] { return std::chrono::system_clock::time_point(); };
    for (auto _ : state)
        benchmark::DoNotOptimize(runProjectMerge(planned, entries, "", Unit::Mm, clock));
}
BENCHMARK(BM_ProjectMerge)->Arg(500)->Unit(benchmark::kMillisecond);

// A folder of 10 000 piece files in 100 sub-folders, listed in natural order.
void BM_ListFolder(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "korvane_bench_folder";
    // Leftovers from an earlier run are cleared first, so the folder holds exactly range(0) files.
    std::filesystem::remove_all(dir);
    for (int i = 0; i < state.range(0); ++i) {
        // Files are spread round-robin over 100 sub-folders; for example, i = 250 becomes
        // lot50/P250.nc1.
        const std::filesystem::path sub = dir / ("lot" + std::to_string(i % 100));
        std::filesystem::create_directories(sub);
        // The temporary stream writes "ST\n" and closes at the end of the statement.
        std::ofstream(sub / ("P" + std::to_string(i) + ".nc1")) << "ST\n";
    }
    const std::string path = dir.string();
    for (auto _ : state)
        benchmark::DoNotOptimize(save::listPieceFiles(path));
    // The folder is deleted after timing, so the temporary directory does not keep 10 000 files.
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ListFolder)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvane
