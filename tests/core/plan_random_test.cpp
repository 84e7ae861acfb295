// The automatic distribution against a plain first fit that scans every open bar for
// every copy, on random lists built to hit its boundaries: equal lengths, fits within
// the millionth of a millimetre, copies with both cuts, kerf 0, pieces as long as the stock.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <core/plan/plan.h>

namespace korvane {
namespace {

// One expanded copy as the reference sees it. order is its index in the expanded sequence, the
// value compared to PlanItem::order. sc and ec come from the piece's hasStartCut and hasEndCut.
struct Copy {
    int order;
    double length;
    bool sc;
    bool ec;
};

// used is the running length checked against the stock. sc, ec and both mark that a start-cut,
// end-cut or both-cut copy already sits on the bar, which blocks any further such copy.
struct RefBar {
    std::vector<Copy> items;
    double used = 0;
    bool sc = false;
    bool ec = false;
    bool both = false;
};

struct RefStats {
    long toleranceFits = 0; // copies accepted although need exceeded the stock
    // bothCuts counts placed copies with both cuts. maxBars keeps the largest bar count of any
    // single call across all trials.
    long bothCuts = 0;
    long maxBars = 0;
};

// First-fit decreasing written as plainly as possible, one linear scan per copy.
std::vector<std::vector<int>> referenceFirstFit(const std::vector<FileEntry>& files, double kerf,
                                                double stock, RefStats& stats) {
    // Each readable entry expands into qty copies, a qty below 1 counting as one. Entries with no
    // parsed piece are skipped.
    std::vector<Copy> seq;
    for (const FileEntry& f : files) {
        if (!f.parsed) {
            continue;
        }
        const std::int64_t qty = f.qty < 1 ? 1 : f.qty;
        for (std::int64_t k = 0; k < qty; ++k) {
            seq.push_back(
                {static_cast<int>(seq.size()), f.parsed->length, f.parsed->hasStartCut, f.parsed->hasEndCut});
        }
    }
    std::vector<Copy> fit;
    for (const Copy& c : seq) {
        // Copies strictly longer than the stock are left out, with no tolerance, so a piece
        // exactly as long as the stock stays.
        if (!(c.length > stock)) {
            fit.push_back(c);
        }
    }
    // stable_sort keeps equal lengths in sequence order; the comparison by order depends on that.
    std::stable_sort(fit.begin(), fit.end(),
                     [](const Copy& a, const Copy& b) { return a.length > b.length; });
    std::vector<RefBar> bars;
    for (const Copy& p : fit) {
        RefBar* target = nullptr;
        for (RefBar& bar : bars) {
            // need is grouped as (used + kerf) + length so its rounding follows that of the plan.
            // The 1e-6 slack lets a decimal-exact fill such as 6096.000000000001 through.
            const double need = (bar.used + kerf) + p.length;
            if (need > stock + 1e-6)
                continue;
            // Rejections come in this order: a bar already closed by a both-cut copy, a copy with
            // both cuts (it always opens its own bar), a second start cut, a second end cut.
            if (bar.both)
                continue;
            if (p.sc && p.ec)
                continue;
            if (p.sc && bar.sc)
                continue;
            if (p.ec && bar.ec)
                continue;
            // A copy accepted only thanks to the slack is counted, so the test can prove such
            // cases happened.
            if (need > stock)
                ++stats.toleranceFits;
            target = &bar;
            break;
        }
        // No open bar took the copy, so a new one is opened. Its used is set just below from the
        // copy alone, with no kerf.
        if (!target) {
            bars.emplace_back();
            target = &bars.back();
        } else {
            target->used = (target->used + kerf) + p.length;
        }
        // A fresh bar has no kerf before its first copy, so used becomes the length. An existing
        // bar was already advanced above.
        if (target->items.empty()) {
            target->used = p.length;
        }
        // Cutting order: the start-cut copy goes to the front and the end-cut copy to the back. A
        // plain copy goes just before an end-cut copy if there is one, otherwise at the end. A
        // both-cut copy sits alone.
        if (p.sc && p.ec) {
            ++stats.bothCuts;
            target->items.push_back(p);
            target->sc = target->ec = target->both = true;
        } else if (p.sc) {
            target->items.insert(target->items.begin(), p);
            target->sc = true;
        } else if (p.ec) {
            target->items.push_back(p);
            target->ec = true;
        } else if (target->ec) {
            // end() - 1 is the end-cut copy, which must stay last.
            target->items.insert(target->items.end() - 1, p);
        } else {
            target->items.push_back(p);
        }
    }
    stats.maxBars = std::max(stats.maxBars, static_cast<long>(bars.size()));
    std::vector<std::vector<int>> out;
    for (const RefBar& bar : bars) {
        std::vector<int> orders;
        for (const Copy& c : bar.items) {
            orders.push_back(c.order);
        }
        out.push_back(orders);
    }
    return out;
}

// Rounds to hundredths, so lengths look like typed values while their binary sums can still miss
// the stock by a hair.
double round2(double x) {
    return std::round(x * 100) / 100;
}

FileEntry randomEntry(std::mt19937& rng, double length, int qty) {
    static const char* const NAMES[] = {"A", "B", "C", "D"};
    Piece p;
    // cut ranges over 0..19: 0-2 give a start cut only, 3-5 an end cut only, 19 both, and the rest
    // neither. That is roughly 15%, 15% and 5% of copies.
    p.pos_name = NAMES[rng() % 4];
    p.profile = "HEA 200";
    p.length = length;
    const unsigned cut = rng() % 20;
    p.hasStartCut = cut < 3 || cut == 19;
    p.hasEndCut = (cut >= 3 && cut < 6) || cut == 19;
    FileEntry e;
    e.name = p.pos_name + ".nc1";
    e.qty = qty;
    e.parsed = std::make_shared<const Piece>(std::move(p));
    return e;
}

void compareWithReference(const std::vector<FileEntry>& files, double kerf, double stock, RefStats& stats) {
    // The params are set directly, not through paramsFromTexts, so kerf and stock are used exactly
    // as given, with autoSplit on.
    MergeParams params;
    params.kerfRaw = params.kerf = kerf;
    params.stock = stock;
    params.autoSplit = true;
    const Plan got = plan(files, params, Unit::Mm);
    const std::vector<std::vector<int>> want = referenceFirstFit(files, kerf, stock, stats);
    // Bars must match in count and order. Within each bar, the copies must match by order in
    // cutting sequence.
    ASSERT_EQ(got.bars.size(), want.size());
    int running = 0;
    for (std::size_t b = 0; b < want.size(); ++b) {
        const Bar& bar = got.bars[b];
        ASSERT_EQ(bar.items.size(), want[b].size()) << "bar " << b;
        double cum = 0;
        double sum = 0;
        for (std::size_t i = 0; i < want[b].size(); ++i) {
            const PlanItem& it = bar.items[i];
            ASSERT_EQ(it.order, want[b][i]) << "bar " << b << " item " << i;
            // num runs from 1 across all bars in cutting order and never restarts per bar.
            EXPECT_EQ(it.num, ++running);
            // Positions are checked exactly against a running sum built as cum + (length + kerf).
            // For example, with kerf 12.7, a copy after a 3000 one starts at 3012.7.
            EXPECT_EQ(it.start, cum);
            EXPECT_EQ(it.end, cum + it.length);
            cum = cum + (it.length + kerf);
            sum = sum + it.length;
        }
        // The total is the sum of lengths plus one kerf per gap. This is a different rounding path
        // from the last end, so it can differ from it in the last bits.
        EXPECT_EQ(bar.total, sum + kerf * static_cast<double>(want[b].size() - 1));
    }
}

TEST(PlanRandom, AutomaticDistributionIsFirstFit) {
    std::mt19937 rng(20240611);
    // The list includes a stock that is not a whole number, and the kerfs include 0.
    const double STOCKS[] = {6096, 12192, 1000, 500.5};
    const double KERFS[] = {0, 12.7, 3.175, 10, 0.1};
    RefStats stats;
    for (int trial = 0; trial < 5000; ++trial) {
        const double stock = STOCKS[rng() % 4];
        const double kerf = KERFS[rng() % 5];
        std::uniform_real_distribution<double> frac(0.02, 1.0);
        std::vector<double> pool;
        // One to five base lengths, each between 2% and 100% of the stock.
        const int base = 1 + static_cast<int>(rng() % 5);
        for (int i = 0; i < base; ++i) {
            pool.push_back(round2(stock * frac(rng)));
        }
        // Pieces that complete a bar exactly in decimal, so that the binary sum lands
        // a hair above or below the stock.
        for (int i = 0; i < 3; ++i) {
            const double a = pool[rng() % pool.size()];
            const double b = pool[rng() % pool.size()];
            // rest2 completes a bar after a and one kerf; rest3 completes it after a, b and two
            // kerfs. Rounding them to hundredths makes the decimal sum exact, while the binary one
            // may overshoot and exercise the slack.
            const double rest2 = round2(stock - a - kerf);
            const double rest3 = round2(stock - a - b - 2 * kerf);
            if (rest2 > 0)
                pool.push_back(rest2);
            if (rest3 > 0)
                pool.push_back(rest3);
        }
        pool.push_back(stock);        // exactly as long: fits a bar of its own
        pool.push_back(stock + 0.01); // too long: left out
        std::vector<FileEntry> files;
        const int entries = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < entries; ++i) {
            const double length = pool[rng() % pool.size()];
            const int qty = static_cast<int>(rng() % 5); // 0 counts as 1
            files.push_back(randomEntry(rng, length, qty));
        }
        SCOPED_TRACE("trial " + std::to_string(trial));
        compareWithReference(files, kerf, stock, stats);
        // A fatal assertion inside compareWithReference only leaves that helper, so the loop
        // checks here and stops rather than piling up follow-on failures.
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
    // The lists did reach the cases that matter.
    EXPECT_GT(stats.toleranceFits, 20);
    EXPECT_GT(stats.bothCuts, 1000);
}

TEST(PlanRandom, ManyBarsAndCopies) {
    std::mt19937 rng(7);
    RefStats stats;
    for (int trial = 0; trial < 30; ++trial) {
        const double stock = 1000;
        // Every third trial uses a zero kerf.
        const double kerf = trial % 3 == 0 ? 0 : 5;
        std::vector<FileEntry> files;
        const int entries = 50 + static_cast<int>(rng() % 250);
        for (int i = 0; i < entries; ++i) {
            // Lengths from 50 to 999.99 in hundredths, with up to 10 copies each, so one trial can
            // need hundreds of 1000 bars.
            const double length = round2(50 + (rng() % 95000) / 100.0);
            files.push_back(randomEntry(rng, length, 1 + static_cast<int>(rng() % 10)));
        }
        SCOPED_TRACE("trial " + std::to_string(trial));
        compareWithReference(files, kerf, stock, stats);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
    EXPECT_GT(stats.maxBars, 500); // well past the first growth of the search tree
}

} // namespace
} // namespace korvane
