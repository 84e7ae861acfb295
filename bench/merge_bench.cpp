// Merge run of one long bar: 1 000 pieces, each with 50 holes and a 20-point outer contour.
// Reported counters: peak resident memory of the process (MB) and the bar file size (MB).

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <core/bar/verify.h>
#include <core/bar/writer.h>
#include <core/merge/merge.h>
#include <core/nc1/piece.h>
#include <core/plan/plan.h>

namespace {

using namespace korvane;

constexpr int PIECES = 1000;
constexpr int HOLES = 50;
constexpr int CONTOUR_POINTS = 20;

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

std::string num2(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// A plate of its own length with holes along it and a rectangular contour with extra points
// along its sides.
std::string pieceText(int k) {
    const double length = 400 + (k % 37) * 5.5;
    std::string t = "ST\r\n** bench piece\r\n  ORD\r\n  DWG\r\n  1\r\n  P";
    t += std::to_string(k);
    t += "\r\n  S355\r\n  1\r\n  PL20*300\r\n  B\r\n  ";
    t += num2(length);
    t += "\r\n  300.00\r\n  20.00\r\n  20.00\r\n  20.00\r\n  0.00\r\n  47.100\r\n  0.600\r\n"
         "  0.000\r\n  0.000\r\n  0.000\r\n  0.000\r\n\r\n\r\n\r\n\r\nBO\r\n";
    for (int h = 0; h < HOLES; ++h) {
        const double x = 10 + (length - 20) * h / (HOLES - 1);
        t += "  v   ";
        t += num2(x);
        t += "s   ";
        t += num2(30 + (h % 9) * 30);
        t += "   22.00   0.00\r\n";
    }
    t += "AK\r\n";
    // Runs from the end's top corner along the top, down the start, along the bottom and up
    // the end, then closes on the first point.
    std::vector<std::pair<double, double>> pts;
    const int sides[4] = {5, 5, 5, CONTOUR_POINTS - 16};
    for (int i = 0; i < sides[0]; ++i)
        pts.emplace_back(length - length * i / sides[0], 300);
    for (int i = 0; i < sides[1]; ++i)
        pts.emplace_back(0, 300 - 300.0 * i / sides[1]);
    for (int i = 0; i < sides[2]; ++i)
        pts.emplace_back(length * i / sides[2], 0);
    for (int i = 0; i < sides[3]; ++i)
        pts.emplace_back(length, 300.0 * i / sides[3]);
    pts.emplace_back(length, 300);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        t += i == 0 ? "  v   " : "       ";
        t += num2(pts[i].first);
        t += i == 0 ? "u   " : "   ";
        t += num2(pts[i].second);
        t += "   0.00\r\n";
    }
    t += "EN\r\n";
    return t;
}

std::vector<FileEntry> entries() {
    std::vector<FileEntry> out;
    out.reserve(PIECES);
    for (int k = 0; k < PIECES; ++k) {
        // Built by appending: GCC 12 at -O3 warns falsely on "literal" + std::string.
        std::string name = std::to_string(k);
        name.insert(0, 1, 'P');
        name.append(".nc1");
        out.push_back(makeFileEntry(k + 1, std::move(name), pieceText(k)));
    }
    return out;
}

MergeParams params() {
    MergeParams p;
    p.kerfRaw = 12.7;
    p.kerf = 12.7;
    return p;
}

// The whole run: plan, build, read back and check.
void BM_MergeRun(benchmark::State& state) {
    const std::vector<FileEntry> list = entries();
    std::size_t textBytes = 0;
    for (auto _ : state) {
        MergeOutcome out =
            runMerge(list, params(), "", Unit::Mm, [] { return std::chrono::system_clock::now(); });
        if (!out.ok()) {
            state.SkipWithError(out.error.c_str());
            return;
        }
        textBytes = out.result->bars[0].text.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["peak_rss_MB"] = peakRssMb();
    state.counters["bar_file_MB"] = static_cast<double>(textBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_MergeRun)->Unit(benchmark::kMillisecond);

// The two stages on their own, on the same bar.
void BM_BuildBar(benchmark::State& state) {
    const Plan p = plan(entries(), params(), Unit::Mm);
    for (auto _ : state) {
        BuiltBar built = buildBar(p.bars[0], p.kerf, "BENCH", p.tab);
        benchmark::DoNotOptimize(built);
    }
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_BuildBar)->Unit(benchmark::kMillisecond);

void BM_VerifyBar(benchmark::State& state) {
    const Plan p = plan(entries(), params(), Unit::Mm);
    const BuiltBar built = buildBar(p.bars[0], p.kerf, "BENCH", p.tab);
    for (auto _ : state) {
        BarCheck check = verifyBar("BENCH.nc1", built.text, p.bars[0].total, p.bars[0].items, Unit::Mm);
        if (!check.warns.empty()) {
            state.SkipWithError(check.warns.front().c_str());
            return;
        }
        benchmark::DoNotOptimize(check);
    }
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_VerifyBar)->Unit(benchmark::kMillisecond);

} // namespace
