// Cost of the drawings' layouts, rebuilt on every edit, and of their whole SVG documents, which
// korvane-merge writes with --svg.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <report/check_svg.h>
#include <report/preview_svg.h>

namespace {

using namespace korvane;

// Pieces are laid end to end with a 12.7 gap between them. Lengths cycle through seven values from
// 250 to 913, names repeat every 37 items, and copy goes up by one every 37 items. For example,
// item 0 spans 0–250, and item 1 starts at 262.7 and ends at 623.2.
Bar makeBar(int count) {
    Bar bar;
    double pos = 0;
    for (int i = 0; i < count; ++i) {
        PlanItem it;
        it.fileIdx = i % 5;
        it.name = "POS-" + std::to_string(100 + i % 37);
        it.length = 250 + (i % 7) * 110.5;
        it.num = i + 1;
        it.copy = 1 + i / 37;
        it.start = pos;
        it.end = pos + it.length;
        pos = it.end + 12.7;
        bar.items.push_back(it);
    }
    // The trailing gap after the last piece is removed, so total equals the last item's end.
    bar.total = pos - 12.7;
    return bar;
}

// A bar file as read back: per piece one web contour, one flange hole and two web holes.
MergedBar makeMerged(int count) {
    MergedBar mb;
    const Bar bar = makeBar(count);
    mb.items = bar.items;
    mb.total = bar.total;
    // A single Piece is shared by every item as its source.
    auto src = std::make_shared<Piece>();
    src->dim1 = "300";
    src->dim2 = "150";
    Block ak{"AK", {}};
    Block bo{"BO", {}};
    for (auto& it : mb.items) {
        it.src = src;
        const std::string s = std::to_string(it.start);
        const std::string e = std::to_string(it.end);
        // Each item gets its own AK block with four corner lines, from its start to its end and
        // from height 0 to 300.
        mb.check.parsed.blocks.push_back(Block{
            "AK",
            {"  v  " + s + "  0.00", "  " + e + "  0.00", "  " + e + "  300.00", "  " + s + "  300.00"}});
        // For each piece, the BO block gathers two v-face holes, at start + 40 and start + 80, and
        // one o-face hole at start + 60.
        bo.lines.push_back("  v  " + std::to_string(it.start + 40) + "  60.00  22.00  0.00");
        bo.lines.push_back("  v  " + std::to_string(it.start + 80) + "  240.00  22.00  0.00");
        bo.lines.push_back("  o  " + std::to_string(it.start + 60) + "  75.00  18.00  0.00");
    }
    // BO is appended once after the loop, so all hole lines follow all contour blocks.
    mb.check.parsed.blocks.push_back(bo);
    return mb;
}

void BM_BarSvg(benchmark::State& state) {
    const Bar bar = makeBar(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    // Only the size of the last SVG is kept; it is reported as the bytes counter.
    for (auto _ : state) {
        std::string svg = barSvg(bar, 6096, "p0", 1200, Unit::Mm);
        bytes = svg.size();
        benchmark::DoNotOptimize(svg);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BarSvg)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);

// What the window computes per bar on each edit: the layout its painter and its tooltips use.
void BM_BarLayout(benchmark::State& state) {
    const Bar bar = makeBar(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(barLayout(bar, 6096, "p0", 1200, Unit::Mm));
}
BENCHMARK(BM_BarLayout)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);

// This repeats BM_BarSvg but with Unit::Imp, so the cost of feet-and-inches labels can be
// compared.
void BM_BarSvgFeetInches(benchmark::State& state) {
    const Bar bar = makeBar(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(barSvg(bar, 6096, "p0", 1200, Unit::Imp));
}
BENCHMARK(BM_BarSvgFeetInches)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CheckSvg(benchmark::State& state) {
    const MergedBar bar = makeMerged(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string svg = checkSvg(bar, 1200, 1);
        bytes = svg.size();
        benchmark::DoNotOptimize(svg);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CheckSvg)->Arg(2000)->Unit(benchmark::kMillisecond);

// This times the layout alone, with 8 as the last argument where BM_CheckSvg passes 1.
void BM_CheckLayoutZoom8(benchmark::State& state) {
    const MergedBar bar = makeMerged(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(checkLayout(bar, 1200, 8));
}
BENCHMARK(BM_CheckLayoutZoom8)->Arg(2000)->Unit(benchmark::kMillisecond);

// The window's hit-test on the largest preview drawing: one pointer move.
void BM_PieceAt(benchmark::State& state) {
    // The layout is built once, outside the loop, so only the hit-test is timed.
    const BarLayout layout = barLayout(makeBar(10000), 6096, "p0", 1200, Unit::Mm);
    double x = 14;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pieceAt(layout, x, 40));
        // The probe moves right by 97.3 on each iteration and wraps back to 14 once it passes the
        // layout's width, so successive calls sweep the whole drawing at a fixed y of 40.
        x = x > layout.width ? 14 : x + 97.3;
    }
}
BENCHMARK(BM_PieceAt);

} // namespace
