// The optimised distribution: every plan it returns is a valid cut plan (each copy once,
// within the stock with the kerf and the millionth, angle cuts at the free ends), never
// worse than first fit, ordered and numbered as the plan numbers items, the same on every
// run; bad input leaves first fit standing.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <core/merge/merge.h>
#include <core/plan/file_entry.h>
#include <optimise/optimise.h>

#include "support/busy_threads.h"
#include "support/merge_fixtures.h"
#include "support/nc1_text.h"

namespace korvane {
namespace {

using test::Cut;
using test::entry;

MergeParams autoParams(double kerf, double stock) {
    MergeParams mp;
    mp.kerfRaw = mp.kerf = kerf;
    mp.stock = stock;
    mp.autoSplit = true;
    return mp;
}

int barCount(const OptimiseOutcome& o) {
    return static_cast<int>(o.plan.bars.size());
}

// Everything an optimised plan must satisfy, checked against first fit's plan.
void expectValidPlan(const Plan& ff, const OptimiseOutcome& o) {
    ASSERT_EQ(o.status, OptimiseStatus::Optimised);
    const Plan& p = o.plan;
    EXPECT_EQ(p.errors, ff.errors);
    EXPECT_EQ(p.warnings, ff.warnings);
    EXPECT_EQ(o.firstFitBars, static_cast<int>(ff.bars.size()));
    EXPECT_EQ(o.bars, barCount(o));
    EXPECT_LE(o.bars, o.firstFitBars);
    EXPECT_LE(o.lowerBound, o.bars);
    EXPECT_EQ(o.optimal, o.bars == o.lowerBound);
    EXPECT_TRUE(p.optimised);

    // Each copy of first fit exactly once, with its own fields unchanged.
    std::map<int, const PlanItem*> before;
    for (const Bar& b : ff.bars) {
        for (const PlanItem& it : b.items) {
            before[it.order] = &it;
        }
    }
    std::map<int, int> seen;
    int num = 0;
    std::map<std::string, int> perName;
    for (std::size_t b = 0; b < p.bars.size(); ++b) {
        SCOPED_TRACE("bar " + std::to_string(b + 1));
        const Bar& bar = p.bars[b];
        ASSERT_FALSE(bar.items.empty());
        double cum = 0;
        double sum = 0;
        double used = 0;
        for (std::size_t i = 0; i < bar.items.size(); ++i) {
            const PlanItem& it = bar.items[i];
            ++seen[it.order];
            ASSERT_EQ(before.count(it.order), 1u);
            const PlanItem& src = *before[it.order];
            EXPECT_EQ(it.fileIdx, src.fileIdx);
            EXPECT_EQ(it.name, src.name);
            EXPECT_EQ(it.length, src.length);
            EXPECT_EQ(it.src, src.src);
            EXPECT_EQ(it.sc, src.sc);
            EXPECT_EQ(it.ec, src.ec);
            // Numbering and positions exactly as the plan lays a bar.
            EXPECT_EQ(it.num, ++num);
            EXPECT_EQ(it.copy, ++perName[it.name]);
            EXPECT_EQ(it.start, cum);
            EXPECT_EQ(it.end, cum + it.length);
            cum = cum + (it.length + p.kerf);
            sum = sum + it.length;
            // The plan's own fit test, in cutting order.
            if (i == 0) {
                used = it.length;
            } else {
                EXPECT_TRUE(fitsOnBar(used, p.kerf, it.length, p.stock)) << "item " << i;
                used = (used + p.kerf) + it.length;
            }
            // Angle cuts at the free ends only; a copy with both cuts alone.
            if (it.sc) {
                EXPECT_EQ(i, 0u);
            }
            if (it.ec) {
                EXPECT_EQ(i, bar.items.size() - 1);
            }
            if (it.sc && it.ec) {
                EXPECT_EQ(bar.items.size(), 1u);
            }
            // Plain copies longest first, then in sequence order.
            if (i > 0 && !it.ec && !bar.items[i - 1].sc) {
                const PlanItem& prev = bar.items[i - 1];
                EXPECT_TRUE(prev.length > it.length || (prev.length == it.length && prev.order < it.order));
            }
        }
        EXPECT_EQ(bar.total,
                  bar.items.size() > 1 ? sum + p.kerf * static_cast<double>(bar.items.size() - 1) : sum);
        // Bars by decreasing length, ties by their first copy's place in the sequence.
        if (b > 0) {
            const Bar& prev = p.bars[b - 1];
            EXPECT_TRUE(prev.total > bar.total ||
                        (prev.total == bar.total && prev.items.front().order < bar.items.front().order));
        }
    }
    EXPECT_EQ(seen.size(), before.size());
    for (const auto& [order, count] : seen) {
        EXPECT_EQ(count, 1) << "order " << order;
    }
}

// Equal, a length that is no number included (first fit places such copies too).
// A plan of `bars` bars, fewer than first fit's, proven minimal within the limits.
void expectProvenBelowFirstFit(const Plan& ff, const OptimiseOutcome& o, int bars) {
    expectValidPlan(ff, o);
    EXPECT_EQ(o.bars, bars);
    EXPECT_LT(o.bars, o.firstFitBars);
    EXPECT_TRUE(o.optimal);
    EXPECT_FALSE(o.limitReached);
}

void expectSameValue(double a, double b) {
    if (!(std::isnan(a) && std::isnan(b))) {
        EXPECT_EQ(a, b);
    }
}

// The same plan, field by field.
void expectSamePlan(const Plan& a, const Plan& b) {
    ASSERT_EQ(a.bars.size(), b.bars.size());
    for (std::size_t i = 0; i < a.bars.size(); ++i) {
        ASSERT_EQ(a.bars[i].items.size(), b.bars[i].items.size());
        expectSameValue(a.bars[i].total, b.bars[i].total);
        for (std::size_t k = 0; k < a.bars[i].items.size(); ++k) {
            const PlanItem& x = a.bars[i].items[k];
            const PlanItem& y = b.bars[i].items[k];
            EXPECT_EQ(x.order, y.order);
            EXPECT_EQ(x.num, y.num);
            EXPECT_EQ(x.copy, y.copy);
            expectSameValue(x.start, y.start);
            expectSameValue(x.end, y.end);
        }
    }
}

// Random jobs: lengths repeating from a small pool, pieces completing a bar exactly in
// decimal (so binary sums land a hair over the stock), angle cuts of every kind, kerf 0.
std::vector<FileEntry> randomJob(std::mt19937& rng, double stock, double kerf, int anglePercent) {
    std::vector<double> pool;
    const int distinct = 2 + static_cast<int>(rng() % 12);
    for (int i = 0; i < distinct; ++i) {
        pool.push_back(std::round(stock * (0.03 + 0.9 * (rng() % 1000) / 1000.0) * 100) / 100);
    }
    for (int i = 0; i < 3; ++i) {
        const double a = pool[rng() % pool.size()];
        const double rest = std::round((stock - a - kerf) * 100) / 100;
        if (rest > 0) {
            pool.push_back(rest);
        }
    }
    pool.push_back(stock);
    std::vector<FileEntry> files;
    const int entries = 1 + static_cast<int>(rng() % 25);
    for (int i = 0; i < entries; ++i) {
        Cut cut = Cut::None;
        if (static_cast<int>(rng() % 100) < anglePercent) {
            const unsigned k = rng() % 10;
            cut = k < 4 ? Cut::Start : k < 8 ? Cut::End : Cut::Both;
        }
        files.push_back(entry(std::string(1, static_cast<char>('A' + rng() % 6)), pool[rng() % pool.size()],
                              1 + static_cast<int>(rng() % 6), cut));
    }
    return files;
}

// A shop's large job: `copies` copies of `distinct` lengths spread log-uniformly between
// 200 mm and 11 m, a third of them with an angle cut, for a 12 m bar.
std::vector<FileEntry> largeJob(std::mt19937& rng, int copies, int distinct) {
    std::vector<double> pool;
    for (int i = 0; i < distinct; ++i) {
        pool.push_back(std::round(200.0 * std::pow(55.0, (rng() % 1001) / 1000.0)));
    }
    std::vector<FileEntry> files;
    for (int placed = 0; placed < copies;) {
        const int qty = std::min(1 + static_cast<int>(rng() % 4), copies - placed);
        const unsigned k = rng() % 30;
        const Cut cut = k < 4 ? Cut::Start : k < 8 ? Cut::End : k < 9 ? Cut::Both : Cut::None;
        files.push_back(
            entry(std::string(1, static_cast<char>('A' + rng() % 6)), pool[rng() % pool.size()], qty, cut));
        placed += qty;
    }
    return files;
}

TEST(Optimise, RandomJobsGiveValidPlansNeverWorseThanFirstFitAndTheSameTwice) {
    std::mt19937 rng(20250114);
    const double STOCKS[] = {6096, 12000, 1000};
    const double KERFS[] = {0, 3, 12.7, 3.175};
    int beaten = 0;
    int proven = 0;
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const double stock = STOCKS[rng() % 3];
        const double kerf = KERFS[rng() % 4];
        const int angle = static_cast<int>(rng() % 3) * 25;
        const std::vector<FileEntry> files = randomJob(rng, stock, kerf, angle);
        const Plan ff = plan(files, autoParams(kerf, stock), Unit::Mm);
        ASSERT_TRUE(ff.errors.empty());
        const OptimiseOutcome first = optimisePlan(ff);
        expectValidPlan(ff, first);
        const OptimiseOutcome second = optimisePlan(ff);
        expectSamePlan(first.plan, second.plan);
        EXPECT_EQ(first.lowerBound, second.lowerBound);
        if (::testing::Test::HasFailure()) {
            return;
        }
        beaten += first.bars < first.firstFitBars ? 1 : 0;
        proven += first.optimal ? 1 : 0;
    }
    // The jobs did leave first fit room to improve, and the bound was reached mostly.
    EXPECT_GT(beaten, 30);
    EXPECT_GT(proven, 270);
}

TEST(Optimise, IdenticalPiecesReachTheirTrivialBound) {
    struct Case {
        const char* name;
        double length;
        int qty;
        double kerf;
        double stock;
        Cut cut;
        int bars;
    };
    const Case cases[] = {
        {"three per bar, kerf counted", 3997, 10, 3, 12000, Cut::None, 4},
        {"four per bar with kerf 0", 3000, 10, 0, 12000, Cut::None, 3},
        {"as long as the stock", 6096, 5, 12.7, 6096, Cut::None, 5},
        {"start cuts: one per bar", 1000, 7, 3, 12000, Cut::Start, 7},
        {"both cuts: alone", 500, 6, 3, 12000, Cut::Both, 6},
        {"within the millionth", 2000.0000001, 6, 0, 6000, Cut::None, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan ff = plan({entry("P", c.length, c.qty, c.cut)}, autoParams(c.kerf, c.stock), Unit::Mm);
        const OptimiseOutcome o = optimisePlan(ff);
        expectValidPlan(ff, o);
        EXPECT_EQ(o.bars, c.bars);
        EXPECT_EQ(o.lowerBound, c.bars);
        EXPECT_TRUE(o.optimal);
    }
}

TEST(Optimise, BeatsFirstFitWhereAngleCutsCrowdItsBars) {
    // First fit, longest first, puts the two plain pieces together; the two start-cut
    // pieces cannot share a bar, so it needs 3 bars where 2 (one of each per bar) suffice.
    const std::vector<FileEntry> files{entry("S", 5900, 2, Cut::Start), entry("P", 5998, 2)};
    const Plan ff = plan(files, autoParams(3, 12000), Unit::Mm);
    const OptimiseOutcome o = optimisePlan(ff);
    expectValidPlan(ff, o);
    EXPECT_EQ(o.firstFitBars, 3);
    EXPECT_EQ(o.bars, 2);
    EXPECT_TRUE(o.optimal);
    EXPECT_EQ(optimiseOkText(o), "Répartition optimisée : 2 barre(s), le minimum possible. "
                                 "1 barre(s) de moins qu'en répartition simple.");
}

TEST(Optimise, FitWithinTheMillionthIsKept) {
    // 2923.8 + 12.7 + 2906.53 + 12.7 + 240.27 sums to 6096.000000000001 in binary.
    const std::vector<FileEntry> files{entry("A", 2923.8), entry("B", 2906.53), entry("C", 240.27)};
    const Plan ff = plan(files, autoParams(12.7, 6096), Unit::Mm);
    const OptimiseOutcome o = optimisePlan(ff);
    expectValidPlan(ff, o);
    ASSERT_EQ(o.bars, 1);
    EXPECT_EQ(o.plan.bars.front().total, 6096);
}

TEST(Optimise, BadInputLeavesFirstFitStanding) {
    struct Case {
        const char* name;
        std::vector<FileEntry> files;
        MergeParams params;
        OptimiseStatus status;
        std::string text;
    };
    MergeParams manual = autoParams(3, 12000);
    manual.autoSplit = false;
    MergeParams badKerf = autoParams(3, 12000);
    badKerf.kerfRaw = -1;
    const Case cases[] = {
        {"100 000 copies",
         {entry("A", 1000, 100000)},
         autoParams(3, 12000),
         OptimiseStatus::TooLarge,
         "Répartition optimisée indisponible pour 100000 pièces : répartition simple."},
        {"too long: the plan's error",
         {entry("A", 13000), entry("B", 500, 3)},
         autoParams(3, 12000),
         OptimiseStatus::NotAutomatic,
         ""},
        {"invalid kerf: the plan's error", {entry("A", 1000, 3)}, badKerf, OptimiseStatus::NotAutomatic, ""},
        {"manual order", {entry("A", 1000, 3)}, manual, OptimiseStatus::NotAutomatic, ""},
        {"no piece", {}, autoParams(3, 12000), OptimiseStatus::NotAutomatic, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan ff = plan(c.files, c.params, Unit::Mm);
        const OptimiseOutcome o = optimisePlan(ff);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(optimiseOkText(o), c.text);
        EXPECT_EQ(o.plan.errors, ff.errors);
        EXPECT_EQ(o.plan.warnings, ff.warnings);
        expectSamePlan(o.plan, ff);
        EXPECT_FALSE(o.plan.optimised);
        EXPECT_EQ(o.firstFitBars, static_cast<int>(ff.bars.size()));
    }
}

TEST(Optimise, HandMadeLengthsAreNotOptimised) {
    // Lengths the reader never yields: first fit places them; the optimiser leaves it be.
    const std::vector<FileEntry> files{entry("N", std::nan(""), 2), entry("Z", 0), entry("M", -50),
                                       entry("A", 3000)};
    const Plan ff = plan(files, autoParams(10, 6096), Unit::Mm);
    ASSERT_TRUE(ff.errors.empty());
    const OptimiseOutcome o = optimisePlan(ff);
    EXPECT_EQ(o.status, OptimiseStatus::NotAutomatic);
    expectSamePlan(o.plan, ff);
}

TEST(Optimise, AllBothCutsAndAllEqual) {
    struct Case {
        const char* name;
        std::vector<FileEntry> files;
        int bars;
    };
    const Case cases[] = {
        {"every piece cut at both ends", {entry("X", 900, 4, Cut::Both), entry("Y", 300, 3, Cut::Both)}, 7},
        {"all pieces equal, many", {entry("E", 1500, 4000)}, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan ff = plan(c.files, autoParams(0, 12000), Unit::Mm);
        const OptimiseOutcome o = optimisePlan(ff);
        expectValidPlan(ff, o);
        EXPECT_EQ(o.bars, c.bars);
        EXPECT_TRUE(o.optimal);
    }
}

TEST(Optimise, CancelledRunReturnsFirstFit) {
    std::mt19937 rng(7);
    const Plan ff = plan(randomJob(rng, 12000, 3, 30), autoParams(3, 12000), Unit::Mm);
    const std::atomic<bool> cancel{true};
    const OptimiseOutcome o = optimisePlan(ff, {}, &cancel);
    if (o.status != OptimiseStatus::Cancelled) {
        // A job first fit already solves to its bound may finish before looking.
        EXPECT_TRUE(o.optimal);
        return;
    }
    expectSamePlan(o.plan, ff);
    EXPECT_EQ(optimiseOkText(o), "");
}

TEST(Optimise, OkTexts) {
    OptimiseOutcome o;
    o.status = OptimiseStatus::Optimised;
    struct Case {
        int bars, bound, firstFit;
        const char* want;
        bool limited = false;
    };
    const Case cases[] = {
        {5, 5, 5, "Répartition optimisée : 5 barre(s), le minimum possible."},
        {6, 5, 6, "Répartition optimisée : 6 barre(s) ; minimum possible : 5 (recherche limitée).", true},
        {6, 5, 8,
         "Répartition optimisée : 6 barre(s) ; minimum possible : 5 (recherche limitée). 2 barre(s) de moins "
         "qu'en répartition simple.",
         true},
        {5, 5, 7,
         "Répartition optimisée : 5 barre(s), le minimum possible. 2 barre(s) de moins qu'en répartition "
         "simple."},
        {6, 5, 6, "Répartition optimisée : 6 barre(s) ; minimum possible : 5."},
        {6, 5, 8,
         "Répartition optimisée : 6 barre(s) ; minimum possible : 5. 2 barre(s) de moins qu'en "
         "répartition simple."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        o.bars = c.bars;
        o.lowerBound = c.bound;
        o.optimal = c.bars == c.bound;
        o.firstFitBars = c.firstFit;
        o.limitReached = c.limited;
        EXPECT_EQ(optimiseOkText(o), c.want);
    }
}

// Items in triplets that fill a bar exactly (every bar of the minimum holds three of them,
// with no room left): first fit and local moves keep missing it.
std::vector<FileEntry> tripletJob(std::uint64_t seed, int triplets, double stock) {
    std::mt19937_64 rng(seed);
    std::vector<double> sizes;
    for (int t = 0; t < triplets; ++t) {
        const double a = static_cast<double>(380 + rng() % 111) * stock / 1000;
        const double b = static_cast<double>(250 + rng() % 20) * stock / 1000;
        sizes.push_back(a);
        sizes.push_back(b);
        sizes.push_back(stock - a - b);
    }
    std::vector<FileEntry> files;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        files.push_back(entry("T" + std::to_string(i), sizes[(i * 7) % sizes.size()]));
    }
    return files;
}

TEST(Optimise, TripletsReachTheirBoundOfOneBarPerThreePieces) {
    struct Case {
        const char* name;
        std::uint64_t seed;
        int triplets;
        double stock;
    };
    const Case cases[] = {
        {"20 bars", 1, 20, 1000},
        {"20 bars, another draw", 2, 20, 1000},
        {"40 bars of 12 m", 3, 40, 12000},
        {"83 bars", 4, 83, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan ff = plan(tripletJob(c.seed, c.triplets, c.stock), autoParams(0, c.stock), Unit::Mm);
        ASSERT_TRUE(ff.errors.empty());
        expectProvenBelowFirstFit(ff, optimisePlan(ff), c.triplets);
    }
}

// Three to five heavy pieces a bar on a bar far longer than a knapsack table can span: the
// pricing must still be exact for the bound to reach the bars.
TEST(Optimise, HeavyPiecesOnALongBarReachTheirBound) {
    struct Case {
        const char* name;
        std::uint64_t seed;
        int pieces;
    };
    const Case cases[] = {
        {"200 pieces", 11, 200},
        {"200 pieces, another draw", 12, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 rng(c.seed);
        std::vector<FileEntry> files;
        for (int i = 0; i < c.pieces; ++i) {
            files.push_back(entry("H" + std::to_string(i), static_cast<double>(20000 + rng() % 15001)));
        }
        const Plan ff = plan(files, autoParams(0, 100000), Unit::Mm);
        ASSERT_TRUE(ff.errors.empty());
        const OptimiseOutcome o = optimisePlan(ff);
        expectProvenBelowFirstFit(ff, o, o.lowerBound);
    }
}

// No clock decides anything: the plan is the same on a busy machine, beside another search,
// and with room to spare in the limits; a limit that is reached gives the same plan every time.
TEST(Optimise, SamePlanWhateverElseTheMachineDoes) {
    std::mt19937 rng(99);
    OptimiseLimits tight;
    tight.maxWork = 2000000;
    OptimiseLimits generous;
    generous.maxWork *= 10;
    generous.maxLpRounds *= 10;
    generous.maxDives *= 10;
    OptimiseLimits fewNodes;
    fewNodes.maxPackingNodes = 1000;
    // In this order: both jobs draw from the same generator.
    const Plan steel = plan(randomJob(rng, 12000, 3, 25), autoParams(3, 12000), Unit::Mm);
    const Plan thousands = plan(largeJob(rng, 5000, 500), autoParams(3, 12000), Unit::Mm);
    struct Case {
        const char* name;
        Plan ff;
        OptimiseLimits limits;
        bool limited;
    };
    const Case cases[] = {
        {"triplets", plan(tripletJob(5, 40, 1000), autoParams(0, 1000), Unit::Mm), {}, false},
        {"steel with angle cuts", steel, {}, false},
        {"triplets, cut short", plan(tripletJob(6, 83, 1000), autoParams(0, 1000), Unit::Mm), tight, true},
        // Over a thousand bars: the first packings reach the bound; with few packing nodes they
        // cannot, and the master is rounded before it converges.
        {"thousands of bars", thousands, {}, false},
        {"thousands of bars, few packing nodes", thousands, fewNodes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OptimiseOutcome alone = optimisePlan(c.ff, c.limits);
        expectValidPlan(c.ff, alone);
        EXPECT_EQ(alone.limitReached, c.limited);
        EXPECT_EQ(optimiseOkText(alone).find(" (recherche limitée)") != std::string::npos, c.limited);

        // Two busy threads beside two searches at once.
        const auto [loaded, beside] = test::besideBusyThreads([&] { return optimisePlan(c.ff, c.limits); });
        for (const OptimiseOutcome* o : {&loaded, &beside}) {
            expectSamePlan(alone.plan, o->plan);
            EXPECT_EQ(o->lowerBound, alone.lowerBound);
            EXPECT_EQ(o->limitReached, alone.limitReached);
            EXPECT_EQ(o->work.units, alone.work.units);
        }
        if (!c.limited) {
            const OptimiseOutcome roomy = optimisePlan(c.ff, generous);
            expectSamePlan(alone.plan, roomy.plan);
            EXPECT_EQ(roomy.work.units, alone.work.units);
        }
    }
}

TEST(Optimise, EachLimitReachedSaysSoAndKeepsAValidPlan) {
    struct Case {
        const char* name;
        void (*set)(OptimiseLimits&);
    };
    const Case cases[] = {
        {"work", [](OptimiseLimits& l) { l.maxWork = 100000; }},
        {"master solves", [](OptimiseLimits& l) { l.maxLpRounds = 2; }},
        {"dives", [](OptimiseLimits& l) { l.maxDives = 0; }},
    };
    const Plan ff = plan(tripletJob(7, 83, 1000), autoParams(0, 1000), Unit::Mm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OptimiseLimits limits;
        c.set(limits);
        const OptimiseOutcome o = optimisePlan(ff, limits);
        expectValidPlan(ff, o);
        EXPECT_FALSE(o.optimal);
        EXPECT_TRUE(o.limitReached);
        EXPECT_NE(optimiseOkText(o).find(" ; minimum possible : 83 (recherche limitée)."), std::string::npos)
            << optimiseOkText(o);
    }
}

// E1's file comes from an older exporter in Windows-1252: the bars holding its copies are
// written back in that code page, found through the entries the plan was made from.
TEST(Optimise, MergedBarsOfAnOptimisedPlanReadBackWithoutFinding) {
    struct Row {
        const char* name;
        double length;
        std::int64_t qty;
        bool sc, ec;
    };
    const Row rows[] = {{"S1", 7000, 2, true, false},  {"S2", 6000, 1, true, false},
                        {"E1", 3500, 2, false, true},  {"P1", 5000, 3, false, false},
                        {"P2", 4900, 2, false, false}, {"P3", 1234.5, 4, false, false},
                        {"X1", 800, 1, true, true}};
    std::vector<FileEntry> files;
    int id = 0;
    for (const Row& s : rows) {
        std::string bytes = test::plateNc1(s.name, s.length, s.sc, s.ec);
        if (std::string(s.name) == "E1")
            bytes.replace(0, bytes.find('\n', 3),
                          "ST\n** pi\xE8"
                          "ce \xE9xport\xE9"
                          "e");
        FileEntry e = makeFileEntry(++id, std::string(s.name) + ".nc1", bytes);
        ASSERT_TRUE(e.parsed) << e.parseErr.value_or("");
        ASSERT_EQ(e.parsed->hasStartCut, s.sc);
        ASSERT_EQ(e.parsed->hasEndCut, s.ec);
        e.qty = s.qty;
        files.push_back(std::move(e));
    }
    const Plan ff = plan(files, autoParams(3, 12000), Unit::Mm);
    const OptimiseOutcome o = optimisePlan(ff);
    expectValidPlan(ff, o);
    EXPECT_LT(o.bars, o.firstFitBars);
    const MergeOutcome merged =
        runMerge(o.plan, files, "", Unit::Mm, [] { return std::chrono::system_clock::time_point{}; });
    ASSERT_TRUE(merged.ok()) << merged.error;
    EXPECT_TRUE(merged.warnings.empty());
    EXPECT_TRUE(merged.result->optimised);
    ASSERT_EQ(merged.result->bars.size(), o.plan.bars.size());
    const std::size_t legacyFile = 2; // E1
    ASSERT_EQ(files[legacyFile].encoding, TextEncoding::Windows1252);
    int legacyBars = 0;
    for (std::size_t b = 0; b < o.plan.bars.size(); ++b) {
        const MergedBar& bar = merged.result->bars[b];
        EXPECT_TRUE(bar.check.warns.empty()) << bar.fileName;
        const bool legacy = std::any_of(bar.items.begin(), bar.items.end(), [&](const PlanItem& item) {
            return item.fileIdx == static_cast<int>(legacyFile);
        });
        legacyBars += legacy ? 1 : 0;
        EXPECT_EQ(bar.encoding, legacy ? TextEncoding::Windows1252 : TextEncoding::Utf8) << bar.fileName;
        EXPECT_EQ(bar.total, o.plan.bars[b].total);
        ASSERT_EQ(bar.items.size(), o.plan.bars[b].items.size());
        for (std::size_t i = 0; i < bar.items.size(); ++i) {
            EXPECT_EQ(bar.items[i].order, o.plan.bars[b].items[i].order);
        }
    }
    EXPECT_GT(legacyBars, 0);
}

} // namespace
} // namespace korvane
