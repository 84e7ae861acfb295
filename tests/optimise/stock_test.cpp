// The distribution over several stock lengths and remnants: every plan keeps each copy once,
// each bar within its own stock bar and the angle cuts at its free ends, no quantity
// exceeded, never more new steel than remnants first and first fit on the longest length;
// the same on every run; and its messages word for word.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <core/merge/merge.h>
#include <core/plan/file_entry.h>
#include <optimise/stock.h>

#include "support/merge_fixtures.h"
#include "support/nc1_text.h"

namespace korvane {
namespace {

using test::Cut;
using test::entry;

MergeParams kerfOf(double kerf) {
    MergeParams mp;
    mp.kerfRaw = mp.kerf = kerf;
    return mp;
}

StockOffer fresh(double length, std::int64_t quantity = -1) {
    return {length, quantity, false};
}

StockOffer remnant(double length, std::int64_t quantity = 1) {
    return {length, quantity, true};
}

// Everything a plan on offered stock must satisfy; `copies` is plan()'s sequence length.
void expectValid(const StockOutcome& o, const std::vector<StockOffer>& offers, std::size_t copies) {
    const Plan& p = o.plan;
    const std::vector<StockOffer> merged = mergeOffers(offers);
    EXPECT_EQ(p.offers.size(), merged.size());
    std::map<int, int> seen;
    std::map<std::pair<double, bool>, std::int64_t> cut;
    double newStock = 0;
    int num = 0;
    for (std::size_t b = 0; b < p.bars.size(); ++b) {
        SCOPED_TRACE("bar " + std::to_string(b + 1));
        const Bar& bar = p.bars[b];
        ASSERT_FALSE(bar.items.empty());
        ASSERT_GT(bar.stock, 0);
        ++cut[{bar.stock, bar.remnant}];
        newStock += bar.remnant ? 0 : bar.stock;
        double used = 0;
        double cum = 0;
        for (std::size_t i = 0; i < bar.items.size(); ++i) {
            const PlanItem& it = bar.items[i];
            ++seen[it.order];
            EXPECT_EQ(it.num, ++num);
            EXPECT_EQ(it.start, cum);
            cum = cum + (it.length + p.kerf);
            if (i == 0) {
                EXPECT_LE(it.length, bar.stock);
                used = it.length;
            } else {
                EXPECT_TRUE(fitsOnBar(used, p.kerf, it.length, bar.stock)) << "item " << i;
                used = (used + p.kerf) + it.length;
            }
            if (it.sc) {
                EXPECT_EQ(i, 0u);
            }
            if (it.ec) {
                EXPECT_EQ(i, bar.items.size() - 1);
            }
            if (it.sc && it.ec) {
                EXPECT_EQ(bar.items.size(), 1u);
            }
        }
    }
    EXPECT_EQ(seen.size(), copies);
    for (const auto& [order, times] : seen) {
        EXPECT_EQ(times, 1) << "copy " << order;
    }
    for (const auto& [key, count] : cut) {
        const auto at = std::find_if(merged.begin(), merged.end(), [&](const StockOffer& s) {
            return s.length == key.first && s.remnant == key.second;
        });
        ASSERT_NE(at, merged.end()) << "stock " << key.first << " was not offered";
        if (at->quantity >= 0) {
            EXPECT_LE(count, at->quantity) << "stock " << key.first;
        }
    }
    EXPECT_EQ(p.newStock, newStock);
    EXPECT_EQ(o.newStock, newStock);
    EXPECT_LE(o.newStock, o.fallbackNewStock);
}

void expectSamePlan(const Plan& a, const Plan& b) {
    ASSERT_EQ(a.bars.size(), b.bars.size());
    for (std::size_t i = 0; i < a.bars.size(); ++i) {
        EXPECT_EQ(a.bars[i].stock, b.bars[i].stock);
        EXPECT_EQ(a.bars[i].remnant, b.bars[i].remnant);
        ASSERT_EQ(a.bars[i].items.size(), b.bars[i].items.size());
        for (std::size_t k = 0; k < a.bars[i].items.size(); ++k) {
            EXPECT_EQ(a.bars[i].items[k].order, b.bars[i].items[k].order);
        }
    }
}

std::size_t copiesOf(const std::vector<FileEntry>& files) {
    std::size_t n = 0;
    for (const FileEntry& f : files) {
        n += static_cast<std::size_t>(f.qty);
    }
    return n;
}

TEST(Stock, RandomJobsKeepEveryCopyWithinTheirOwnBarsAndQuantitiesAndAreTheSameTwice) {
    std::mt19937 rng(20261217);
    for (int job = 0; job < 40; ++job) {
        SCOPED_TRACE("job " + std::to_string(job));
        std::vector<FileEntry> files;
        const int kinds = 3 + static_cast<int>(rng() % 25);
        for (int k = 0; k < kinds; ++k) {
            const double length = 100 + static_cast<double>(rng() % 5900) + (job % 3 == 0 ? 0.35 : 0);
            const int c = static_cast<int>(rng() % 10);
            const Cut cut = c == 0 ? Cut::Start : c == 1 ? Cut::End : c == 2 ? Cut::Both : Cut::None;
            files.push_back(entry("P" + std::to_string(k), length, 1 + static_cast<int>(rng() % 4), cut));
        }
        std::vector<StockOffer> offers{fresh(6000), fresh(7500, job % 2 == 0 ? 3 : -1)};
        if (job % 4 == 1) {
            offers.push_back(fresh(12000, 2));
        }
        for (int r = 0; r < static_cast<int>(rng() % 6); ++r) {
            offers.push_back(
                remnant(500 + static_cast<double>(rng() % 4500), 1 + static_cast<int>(rng() % 2)));
        }
        const MergeParams mp = kerfOf(job % 5 == 0 ? 0 : 3.2);
        const StockOutcome a = planWithStock(files, mp, offers, Unit::Mm);
        EXPECT_TRUE(a.plan.errors.empty());
        expectValid(a, offers, copiesOf(files));
        EXPECT_TRUE(a.searched);
        const StockOutcome b = planWithStock(files, mp, offers, Unit::Mm);
        expectSamePlan(a.plan, b.plan);
        // No remnant stays idle while a copy it holds is cut from a new bar.
        std::map<double, std::int64_t> idle;
        for (const StockOffer& o : mergeOffers(offers)) {
            if (o.remnant) {
                idle[o.length] = o.quantity;
            }
        }
        double shortestOnNew = INFINITY;
        for (const Bar& bar : a.plan.bars) {
            if (bar.remnant) {
                --idle[bar.stock];
            } else {
                for (const PlanItem& it : bar.items) {
                    shortestOnNew = std::min(shortestOnNew, it.length);
                }
            }
        }
        for (const auto& [length, left] : idle) {
            EXPECT_TRUE(left == 0 || length < shortestOnNew) << "remnant " << length;
        }
    }
}

TEST(Stock, ChoosesTheCheapestStock) {
    struct Case {
        const char* name;
        std::vector<FileEntry> files;
        std::vector<StockOffer> offers;
        double newStock;
        int remnants;
        std::vector<double> stocks; // of the bars, in plan order
    };
    const Case cases[] = {
        // A copy exactly as long as a remnant goes into it: no kerf at the bar's end.
        {"exact remnant", {entry("A", 3500)}, {fresh(12000), remnant(3500)}, 0, 1, {3500}},
        {"two copies filling a remnant to the kerf",
         {entry("A", 1743.65, 2)},
         {fresh(6000), remnant(3500)},
         0,
         1,
         {3500}},
        {"short bar when it holds the rest",
         {entry("A", 5000), entry("B", 9000)},
         {fresh(12000), fresh(6000)},
         18000,
         0,
         {12000, 6000}},
        {"limited long bars, then shorter ones",
         {entry("A", 5000, 4)},
         {fresh(12000, 1), fresh(6000)},
         24000,
         0,
         {12000, 6000, 6000}},
        {"remnants first, free",
         {entry("A", 2000, 3)},
         {fresh(12000), remnant(2000, 2)},
         12000,
         2,
         {2000, 2000, 12000}},
        // Moving the short copy saves no steel but uses the remnant before the new bar.
        {"an idle remnant takes what it holds",
         {entry("A", 5000), entry("B", 2000)},
         {fresh(12000), remnant(2500)},
         12000,
         1,
         {2500, 12000}},
        {"remnants of one length merged",
         {entry("A", 2000, 3)},
         {fresh(6000), remnant(2000), remnant(2000)},
         6000,
         2,
         {2000, 2000, 6000}},
        {"only one length: as few bars as possible",
         {entry("A", 3900, 3), entry("B", 2000, 3)},
         {fresh(6000)},
         18000,
         0,
         {6000, 6000, 6000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StockOutcome o = planWithStock(c.files, kerfOf(12.7), c.offers, Unit::Mm);
        EXPECT_TRUE(o.plan.errors.empty());
        EXPECT_TRUE(o.plan.warnings.empty());
        expectValid(o, c.offers, copiesOf(c.files));
        EXPECT_EQ(o.newStock, c.newStock);
        EXPECT_EQ(o.remnantBars, c.remnants);
        std::vector<double> stocks;
        for (const Bar& b : o.plan.bars) {
            stocks.push_back(b.stock);
        }
        EXPECT_EQ(stocks, c.stocks);
    }
}

TEST(Stock, ErrorsAndWarnings) {
    struct Case {
        const char* name;
        std::vector<FileEntry> files;
        std::vector<StockOffer> offers;
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"longer than every offered length",
         {entry("A", 13000), entry("B", 1000)},
         {fresh(6000), fresh(12000), remnant(12500)},
         {"Pièce(s) plus longue(s) que la barre en stock (12500.0 mm) : A."},
         {}},
        {"not enough new bars",
         {entry("A", 5000, 5)},
         {fresh(12000, 1), fresh(6000, 1)},
         {"Stock insuffisant : 2 pièce(s) sans barre."},
         {}},
        {"only remnants, too few",
         {entry("A", 1000, 3)},
         {remnant(1000, 2)},
         {"Stock insuffisant : 1 pièce(s) sans barre."},
         {}},
        {"remnants that hold nothing",
         {entry("A", 1000)},
         {fresh(6000), remnant(999.9, 3)},
         {},
         {"Aucune chute utilisable."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StockOutcome o = planWithStock(c.files, kerfOf(12.7), c.offers, Unit::Mm);
        EXPECT_EQ(o.plan.errors, c.errors);
        EXPECT_EQ(o.plan.warnings, c.warnings);
        EXPECT_EQ(stockOkText(o, Unit::Mm).empty(), !c.errors.empty());
    }
    const StockOutcome ok =
        planWithStock({entry("A", 2000, 3)}, kerfOf(12.7), {fresh(6000), remnant(2000)}, Unit::Mm);
    EXPECT_EQ(stockOkText(ok, Unit::Mm),
              "Répartition sur stock : 2 barre(s) dont 1 chute(s) ; neuf acheté : 6000.0 mm.");
}

TEST(Stock, OffersAreMergedAndCleaned) {
    const std::int64_t big = 1000000000000; // 10^12
    const std::vector<StockOffer> merged = mergeOffers(
        {fresh(6000, 2), remnant(3000), fresh(12000), fresh(6000, 3), fresh(0), fresh(-5), fresh(INFINITY),
         fresh(8000, 0), remnant(3000, -1), fresh(12000, 4), remnant(6000, big), remnant(6000, INT64_MAX)});
    struct Want {
        double length;
        std::int64_t quantity;
        bool remnant;
    };
    const Want want[] = {{12000, -1, false}, {6000, INT64_MAX, true}, {6000, 5, false}, {3000, 2, true}};
    ASSERT_EQ(merged.size(), std::size(want));
    for (std::size_t i = 0; i < merged.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(merged[i].length, want[i].length);
        EXPECT_EQ(merged[i].quantity, want[i].quantity);
        EXPECT_EQ(merged[i].remnant, want[i].remnant);
    }
}

TEST(Stock, HugeQuantitiesAndHundredsOfRows) {
    const std::int64_t big = 1000000000000;
    std::vector<FileEntry> files;
    for (int k = 0; k < 60; ++k) {
        files.push_back(entry("P" + std::to_string(k), 300 + 70.0 * k, 1 + k % 3));
    }
    std::vector<StockOffer> offers{fresh(12000, big), fresh(6000, big), remnant(2500, big)};
    for (int r = 0; r < 300; ++r) {
        offers.push_back(remnant(1000 + 13.0 * r));
        offers.push_back(fresh(6000 + 10.0 * r, 1 + r % 2));
    }
    const StockOutcome o = planWithStock(files, kerfOf(3), offers, Unit::Mm);
    EXPECT_TRUE(o.plan.errors.empty());
    expectValid(o, offers, copiesOf(files));
    // With that many free remnants nothing needs buying.
    EXPECT_EQ(o.newStock, 0);
}

TEST(Stock, MergedBarsReadBackWithoutFindingAndCarryTheirStock) {
    struct Spec {
        const char* name;
        double length;
        std::int64_t qty;
        bool sc, ec;
    };
    const Spec specs[] = {{"S1", 2500, 2, true, false},
                          {"E1", 1200, 2, false, true},
                          {"P1", 4800, 2, false, false},
                          {"P2", 1234.5, 3, false, false},
                          {"X1", 800, 1, true, true}};
    std::vector<FileEntry> files;
    int id = 0;
    for (const Spec& s : specs) {
        FileEntry e =
            makeFileEntry(++id, std::string(s.name) + ".nc1", test::plateNc1(s.name, s.length, s.sc, s.ec));
        ASSERT_TRUE(e.parsed) << e.parseErr.value_or("");
        e.qty = s.qty;
        files.push_back(std::move(e));
    }
    const std::vector<StockOffer> offers{fresh(12000), fresh(6000), remnant(2600), remnant(3800)};
    const StockOutcome o = planWithStock(files, kerfOf(12.7), offers, Unit::Mm);
    ASSERT_TRUE(o.plan.errors.empty());
    expectValid(o, offers, copiesOf(files));
    EXPECT_GT(o.remnantBars, 0);
    const MergeOutcome m =
        runMerge(o.plan, files, "", Unit::Mm, [] { return std::chrono::system_clock::time_point{}; });
    ASSERT_TRUE(m.ok()) << m.error;
    EXPECT_TRUE(m.warnings.empty());
    ASSERT_EQ(m.result->bars.size(), o.plan.bars.size());
    for (std::size_t b = 0; b < o.plan.bars.size(); ++b) {
        SCOPED_TRACE(b);
        const MergedBar& bar = m.result->bars[b];
        EXPECT_FALSE(bar.check.ok.empty());
        EXPECT_TRUE(bar.check.warns.empty());
        EXPECT_EQ(bar.stock, o.plan.bars[b].stock);
        EXPECT_EQ(bar.remnant, o.plan.bars[b].remnant);
    }
}

} // namespace
} // namespace korvane
