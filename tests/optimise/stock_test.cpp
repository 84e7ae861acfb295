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
#include <core/plan/first_fit.h>
#include <optimise/stock.h>

#include "support/busy_threads.h"
#include "support/merge_fixtures.h"
#include "support/nc1_text.h"

namespace korvane {
namespace {

using test::Cut;
using test::entry;

// Sets the raw and the working kerf to the same value and leaves every other merge parameter at
// its default, so plans built from it differ only by kerf.
MergeParams kerfOf(double kerf) {
    MergeParams mp;
    mp.kerfRaw = mp.kerf = kerf;
    return mp;
}

// A new-steel offer. This file reads a negative quantity as no limit: the helpers below refuse an
// offer only at zero and decrement only positive quantities, and expectValid checks counts only
// when the quantity is zero or more.
StockOffer fresh(double length, std::int64_t quantity = -1) {
    return {length, quantity, false};
}

// A remnant offer, one bar unless told otherwise; a bar cut from it adds nothing to the new steel
// that expectValid sums.
StockOffer remnant(double length, std::int64_t quantity = 1) {
    return {length, quantity, true};
}

// Everything a plan on offered stock must satisfy; `copies` is plan()'s sequence length.
void expectValid(const StockOutcome& o, const std::vector<StockOffer>& offers, std::size_t copies) {
    const Plan& p = o.plan;
    // Quantities are checked against the merged offers rather than the rows given, because rows of
    // one length and kind are pooled first; the plan must carry as many offers as that merge
    // yields.
    const std::vector<StockOffer> merged = mergeOffers(offers);
    EXPECT_EQ(p.offers.size(), merged.size());
    // seen counts each copy's order, to prove every copy is placed exactly once; cut counts bars
    // per stock length and remnant flag, for the quantity check.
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
        // cum is the expected start of the next item: the lengths before it, each with one kerf.
        // With kerf 3 and items of 1000 then 500, the starts are 0 and 1003. Starts are compared
        // exactly, not within a tolerance, so the grouping of the additions matters.
        double cum = 0;
        for (std::size_t i = 0; i < bar.items.size(); ++i) {
            const PlanItem& it = bar.items[i];
            ++seen[it.order];
            EXPECT_EQ(it.num, ++num);
            EXPECT_EQ(it.start, cum);
            cum = cum + (it.length + p.kerf);
            // The first item has no kerf before it, so it only needs to be no longer than the bar;
            // each later item goes through fitsOnBar with the length used so far.
            if (i == 0) {
                EXPECT_LE(it.length, bar.stock);
                used = it.length;
            } else {
                EXPECT_TRUE(fitsOnBar(used, p.kerf, it.length, bar.stock)) << "item " << i;
                used = (used + p.kerf) + it.length;
            }
            // Angle cuts must sit at free ends: a start cut only on the first item, an end cut
            // only on the last, and an item with both cuts alone on its bar.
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
    // The number of distinct orders must equal the copies, and each must be seen once: no copy
    // lost, none duplicated.
    EXPECT_EQ(seen.size(), copies);
    for (const auto& [order, times] : seen) {
        EXPECT_EQ(times, 1) << "copy " << order;
    }
    for (const auto& [key, count] : cut) {
        const auto at = std::find_if(merged.begin(), merged.end(), [&](const StockOffer& s) {
            return s.length == key.first && s.remnant == key.second;
        });
        // Every bar length cut must have been offered in that kind, and a limited offer caps how
        // many of its bars the plan uses.
        ASSERT_NE(at, merged.end()) << "stock " << key.first << " was not offered";
        if (at->quantity >= 0) {
            EXPECT_LE(count, at->quantity) << "stock " << key.first;
        }
    }
    // Both the plan's figure and the outcome's must equal the summed new bars; the result may not
    // buy more than the fallback, and the bound may not exceed what is bought.
    EXPECT_EQ(p.newStock, newStock);
    EXPECT_EQ(o.newStock, newStock);
    EXPECT_LE(o.newStock, o.fallbackNewStock);
    EXPECT_LE(o.newStockLowerBound, o.newStock);
}

// Two plans are the same here when every bar has the same stock, remnant flag and copy orders;
// positions follow from these and are not compared.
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

// The copies of a job: the sum of the files' quantities.
std::size_t copiesOf(const std::vector<FileEntry>& files) {
    std::size_t n = 0;
    for (const FileEntry& f : files) {
        n += static_cast<std::size_t>(f.qty);
    }
    return n;
}

TEST(Stock, RandomJobsKeepEveryCopyWithinTheirOwnBarsAndQuantitiesAndAreTheSameTwice) {
    // A fixed seed keeps every job the same on each run; only raw rng() output and % are used, and
    // the standard fixes std::mt19937's sequence.
    std::mt19937 rng(20261217);
    for (int job = 0; job < 40; ++job) {
        SCOPED_TRACE("job " + std::to_string(job));
        std::vector<FileEntry> files;
        const int kinds = 3 + static_cast<int>(rng() % 25);
        for (int k = 0; k < kinds; ++k) {
            // Lengths of 100 to 5999 mm, so any copy fits the unlimited 6000 mm offer and no job
            // should fail; every third job adds 0.35 mm to leave whole millimetres.
            const double length = 100 + static_cast<double>(rng() % 5900) + (job % 3 == 0 ? 0.35 : 0);
            const int c = static_cast<int>(rng() % 10);
            // With c from 0 to 9, one copy in ten gets a start cut, one an end cut, one both, and
            // the other seven none.
            const Cut cut = c == 0 ? Cut::Start : c == 1 ? Cut::End : c == 2 ? Cut::Both : Cut::None;
            files.push_back(entry("P" + std::to_string(k), length, 1 + static_cast<int>(rng() % 4), cut));
        }
        // 6000 mm is always unlimited; 7500 mm is capped at three bars on even jobs, and a pair of
        // 12000 mm bars joins on jobs 1, 5, 9 and so on.
        std::vector<StockOffer> offers{fresh(6000), fresh(7500, job % 2 == 0 ? 3 : -1)};
        if (job % 4 == 1) {
            offers.push_back(fresh(12000, 2));
        }
        for (int r = 0; r < static_cast<int>(rng() % 6); ++r) {
            offers.push_back(
                remnant(500 + static_cast<double>(rng() % 4500), 1 + static_cast<int>(rng() % 2)));
        }
        // Every fifth job plans without a kerf.
        const MergeParams mp = kerfOf(job % 5 == 0 ? 0 : 3.2);
        const StockOutcome a = planWithStock(files, mp, offers, Unit::Mm);
        EXPECT_TRUE(a.plan.errors.empty());
        expectValid(a, offers, copiesOf(files));
        EXPECT_TRUE(a.searched);
        // A second run on the same input must return the same plan.
        const StockOutcome b = planWithStock(files, mp, offers, Unit::Mm);
        expectSamePlan(a.plan, b.plan);
        // No remnant stays idle while a copy it holds is cut from a new bar.
        std::map<double, std::int64_t> idle;
        // idle starts at each merged remnant's quantity and loses one for each remnant bar of that
        // length in the plan; what is left was never cut.
        for (const StockOffer& o : mergeOffers(offers)) {
            if (o.remnant) {
                idle[o.length] = o.quantity;
            }
        }
        // The shortest copy cut from new steel; it stays infinite when every bar is a remnant, and
        // then any idle remnant passes.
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
            // A remnant left over must be shorter than every copy on new steel, since such a copy
            // alone on it breaks no cut rule. An idle 2500 remnant beside a 2000 copy on a new bar
            // fails here.
            EXPECT_TRUE(left == 0 || length < shortestOnNew) << "remnant " << length;
        }
    }
}

// A simple plan, written apart from the planner: first fit decreasing; a copy no open bar
// takes opens the first remnant left in `remnantOrder` that holds it, else a bar of
// `newLength`, else the longest new length left that holds it; each new bar then moved, the
// longest first, to the shortest length left that holds it. The new steel it buys, or -1
// when a copy finds no bar.
double simpleNewStock(const Plan& base, std::vector<StockOffer> offers, bool longestRemnantFirst,
                      double newLength) {
    // Takes the copies, with their lengths, cuts and orders, from an ordinary plan of the same
    // files; its bars are not used.
    std::vector<const PlanItem*> copies;
    for (const Bar& b : base.bars) {
        for (const PlanItem& it : b.items) {
            copies.push_back(&it);
        }
    }
    // First fit decreasing: longest first, ties kept in sequence order so equal lengths are placed
    // the same way on each run.
    std::stable_sort(copies.begin(), copies.end(), [](const PlanItem* a, const PlanItem* b) {
        return a->length != b->length ? a->length > b->length : a->order < b->order;
    });
    std::vector<StockOffer*> remnants;
    std::vector<StockOffer*> news; // longest first
    for (StockOffer& o : offers) {
        (o.remnant ? remnants : news).push_back(&o);
    }
    // Remnants are tried shortest first or longest first as asked; new lengths are always tried
    // longest first.
    std::stable_sort(remnants.begin(), remnants.end(), [&](const StockOffer* a, const StockOffer* b) {
        return longestRemnantFirst ? a->length > b->length : a->length < b->length;
    });
    std::stable_sort(news.begin(), news.end(),
                     [](const StockOffer* a, const StockOffer* b) { return a->length > b->length; });
    // take claims one bar when any is left and the copy is no longer than it; an unlimited offer
    // keeps its negative quantity.
    const auto take = [](StockOffer* o, double length) {
        if (o->quantity == 0 || length > o->length) {
            return false;
        }
        o->quantity -= o->quantity > 0 ? 1 : 0;
        return true;
    };
    FirstFit fit(base.kerf);
    std::vector<bool> isRemnant;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const PlanItem* p = copies[i];
        // A bar is opened only when find returns a negative index, meaning no open bar takes the
        // copy with its cuts.
        long bar = fit.find(p->length, p->sc, p->ec);
        if (bar < 0) {
            StockOffer* chosen = nullptr;
            for (StockOffer* r : remnants) {
                // Once chosen is set the later loops skip, so the order is: a remnant, else the
                // preferred new length, else the longest new length left. No offer at all makes
                // the simple plan fail with -1.
                if (chosen == nullptr && take(r, p->length)) {
                    chosen = r;
                }
            }
            for (StockOffer* n : news) {
                if (chosen == nullptr && n->length == newLength && take(n, p->length)) {
                    chosen = n;
                }
            }
            for (StockOffer* n : news) {
                if (chosen == nullptr && take(n, p->length)) {
                    chosen = n;
                }
            }
            if (chosen == nullptr) {
                return -1;
            }
            // isRemnant grows each time a bar opens, so its index stays in step with the bar index
            // open returns.
            bar = static_cast<long>(fit.open(chosen->length));
            isRemnant.push_back(chosen->remnant);
        }
        fit.put(static_cast<std::size_t>(bar), static_cast<int>(i), p->length, p->sc, p->ec);
    }
    // Give back what the new bars took, then hand the lengths out again, shortest first.
    std::vector<std::pair<double, std::vector<PlanItem>>> fresh; // (total, cutting order)
    // Each new bar gives its claim back to its limited offer, restoring the new quantities as
    // offered before the lengths are handed out a second time.
    for (std::size_t b = 0; b < fit.bars(); ++b) {
        if (isRemnant[b]) {
            continue;
        }
        for (StockOffer* n : news) {
            if (n->length == fit.stock(b) && n->quantity >= 0) {
                ++n->quantity;
                break;
            }
        }
        std::vector<int> order;
        fit.cuttingOrder(b, order);
        std::vector<PlanItem> g;
        double total = 0;
        for (int id : order) {
            g.push_back(*copies[static_cast<std::size_t>(id)]);
            total += g.back().length;
        }
        // A group's used length: its copies in cutting order plus one kerf between neighbours;
        // with kerf 3, copies of 5000 and 900 give 5903.
        fresh.emplace_back(total + base.kerf * static_cast<double>(g.size() - 1), std::move(g));
    }
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    double bought = 0;
    for (const auto& [total, g] : fresh) {
        double length = 0;
        // Walking news backwards tries the shortest length first; the loop stops at the first
        // length with bars left that holds the group under expectValid's fit test. The 5903 group
        // takes a 6000 mm bar, not a 12000 mm one.
        for (auto it = news.rbegin(); it != news.rend() && length == 0; ++it) {
            double used = g.front().length;
            bool fits = !(used > (*it)->length) && (*it)->quantity != 0;
            for (std::size_t k = 1; k < g.size() && fits; ++k) {
                fits = fitsOnBar(used, base.kerf, g[k].length, (*it)->length);
                used = (used + base.kerf) + g[k].length;
            }
            if (fits) {
                length = (*it)->length;
                (*it)->quantity -= (*it)->quantity > 0 ? 1 : 0;
            }
        }
        // One group that no length left can hold makes the whole simple plan fail.
        if (length == 0) {
            return -1;
        }
        bought += length;
    }
    return bought;
}

TEST(Stock, NeverBuysMoreThanAnySimplePlanAndNeverLessThanItsBound) {
    std::mt19937 rng(20261218);
    int atBound = 0;
    for (int job = 0; job < 40; ++job) {
        SCOPED_TRACE("job " + std::to_string(job));
        std::vector<FileEntry> files;
        // Two to 21 kinds of 150 to 7149 mm; copies too long for 6000 or 7500 still fit the
        // unlimited 12000 mm bar.
        const int kinds = 2 + static_cast<int>(rng() % 20);
        for (int k = 0; k < kinds; ++k) {
            const double length = 150 + static_cast<double>(rng() % 7000) + (job % 4 == 0 ? 0.5 : 0);
            const int c = static_cast<int>(rng() % 8);
            const Cut cut = c == 0 ? Cut::Start : c == 1 ? Cut::End : c == 2 ? Cut::Both : Cut::None;
            files.push_back(entry("P" + std::to_string(k), length, 1 + static_cast<int>(rng() % 5), cut));
        }
        std::vector<StockOffer> offers{fresh(12000), fresh(7500, job % 3 == 0 ? 2 : -1), fresh(6000)};
        for (int r = 0; r < static_cast<int>(rng() % 5); ++r) {
            offers.push_back(
                remnant(600 + static_cast<double>(rng() % 5000), 1 + static_cast<int>(rng() % 2)));
        }
        const MergeParams mp = kerfOf(job % 5 == 0 ? 0 : 3);
        const StockOutcome o = planWithStock(files, mp, offers, Unit::Mm);
        ASSERT_TRUE(o.plan.errors.empty());
        expectValid(o, offers, copiesOf(files));
        // An ordinary auto-split plan on the longest stock supplies the copy sequence and kerf
        // that simpleNewStock starts from.
        MergeParams longest = mp;
        longest.stock = 12000;
        longest.autoSplit = true;
        const Plan base = plan(files, longest, Unit::Mm);
        const std::vector<StockOffer> merged = mergeOffers(offers);
        // Every simple plan is tried, with both remnant orders and each new length as the
        // preferred one; one that fails proves nothing and is skipped.
        for (const bool longestFirst : {false, true}) {
            for (const StockOffer& n : merged) {
                if (n.remnant) {
                    continue;
                }
                const double simple = simpleNewStock(base, merged, longestFirst, n.length);
                if (simple >= 0) {
                    EXPECT_LE(o.newStock, simple)
                        << "remnants longest first " << longestFirst << ", new " << n.length;
                }
            }
        }
        EXPECT_GT(o.newStockLowerBound, 0);
        atBound += stockAtBound(o) ? 1 : 0;
    }
    // Small jobs: the plan mostly meets its bound.
    EXPECT_GT(atBound, 20);
}

// The least new steel any plan buys, by trying every way of putting the copies, longest
// first, on bars of every offered stock (written apart from the planner; small jobs only).
class ExactMinimum final {
public:
    // A copy as the exhaustive search sees it: length and its start and end cuts.
    struct Copy {
        double length;
        bool sc, ec;
    };
    ExactMinimum(std::vector<Copy> copies, std::vector<StockOffer> offers, double kerf)
        : m_copies(std::move(copies))
        , m_offers(std::move(offers))
        , m_kerf(kerf) {
        // The order only shapes the search; every placement is still tried, so the minimum does
        // not depend on it.
        std::sort(m_copies.begin(), m_copies.end(),
                  [](const Copy& a, const Copy& b) { return a.length > b.length; });
    }
    // m_best stays infinite when no placement exists.
    double solve() {
        place(0, 0);
        return m_best;
    }

private:
    // A bar opened in the current branch: stock length, length used with a kerf between copies,
    // counts of start and end cuts, and whether a copy with both cuts holds it alone.
    struct OpenBar {
        double stock, used;
        int starts, ends;
        bool alone;
    };
    void place(std::size_t i, double cost) {
        // A branch that cannot beat the best so far stops; at equal cost the first plan found
        // stays.
        if (cost >= m_best) {
            return;
        }
        if (i == m_copies.size()) {
            m_best = cost;
            return;
        }
        const Copy& c = m_copies[i];
        const bool both = c.sc && c.ec;
        // By index: the bars opened deeper down may move the others.
        for (std::size_t j = 0; j < m_bars.size(); ++j) {
            const OpenBar b = m_bars[j];
            // A copy joins an open bar only if neither has a both-cut copy, it adds no second
            // start or end cut, and the bar still holds it after one more kerf.
            if (both || b.alone || (c.sc && b.starts > 0) || (c.ec && b.ends > 0) ||
                b.used + m_kerf + c.length > b.stock) {
                continue;
            }
            m_bars[j].used += m_kerf + c.length;
            m_bars[j].starts += c.sc ? 1 : 0;
            m_bars[j].ends += c.ec ? 1 : 0;
            place(i + 1, cost);
            m_bars[j] = b;
        }
        // Then a fresh bar of each offer with one left and long enough; only new steel adds its
        // length to the cost, and the quantity is given back once the branch returns.
        for (StockOffer& o : m_offers) {
            if (o.quantity == 0 || c.length > o.length) {
                continue;
            }
            const bool limited = o.quantity > 0;
            o.quantity -= limited ? 1 : 0;
            m_bars.push_back({o.length, c.length, c.sc ? 1 : 0, c.ec ? 1 : 0, both});
            place(i + 1, cost + (o.remnant ? 0 : o.length));
            m_bars.pop_back();
            o.quantity += limited ? 1 : 0;
        }
    }

    std::vector<Copy> m_copies;
    std::vector<StockOffer> m_offers;
    double m_kerf;
    std::vector<OpenBar> m_bars;
    double m_best = INFINITY;
};

// The bound shown as "minimum possible" is a promise to the shop: on small jobs, where every
// plan can be tried, it never exceeds the true minimum, and the plan mostly reaches it.
TEST(Stock, BoundNeverAboveTheExactMinimum) {
    std::mt19937 rng(20261219);
    int exact = 0;
    const int jobs = 60;
    for (int job = 0; job < jobs; ++job) {
        SCOPED_TRACE("job " + std::to_string(job));
        std::vector<FileEntry> files;
        std::vector<ExactMinimum::Copy> copies;
        // Two to five kinds of one or two copies, ten at most, few enough to try every placement;
        // lengths below 6000 keep the unlimited 6000 mm offer open, so a minimum always exists.
        const int kinds = 2 + static_cast<int>(rng() % 4);
        for (int k = 0; k < kinds; ++k) {
            const double length = 300 + static_cast<double>(rng() % 5700);
            const int c = static_cast<int>(rng() % 6);
            const Cut cut = c == 0 ? Cut::Start : c == 1 ? Cut::End : c == 2 ? Cut::Both : Cut::None;
            const int qty = 1 + static_cast<int>(rng() % 2);
            files.push_back(entry("P" + std::to_string(k), length, qty, cut));
            for (int q = 0; q < qty; ++q) {
                copies.push_back(
                    {length, cut == Cut::Start || cut == Cut::Both, cut == Cut::End || cut == Cut::Both});
            }
        }
        std::vector<StockOffer> offers{fresh(6000), fresh(4000, job % 2 == 0 ? 1 : -1)};
        if (job % 3 == 0) {
            offers.push_back(fresh(12000, 1));
        }
        for (int r = 0; r < static_cast<int>(rng() % 3); ++r) {
            offers.push_back(remnant(1000 + static_cast<double>(rng() % 4000)));
        }
        const StockOutcome o = planWithStock(files, kerfOf(3), offers, Unit::Mm);
        ASSERT_TRUE(o.plan.errors.empty());
        expectValid(o, offers, copiesOf(files));
        // The exhaustive search sees the same merged offers and the same 3 mm kerf as the planner.
        const double minimum = ExactMinimum(copies, mergeOffers(offers), 3).solve();
        EXPECT_LE(o.newStockLowerBound, minimum);
        EXPECT_GE(o.newStock, minimum);
        exact += o.newStock == minimum ? 1 : 0;
    }
    // At least 54 of the 60 plans must buy exactly the minimum.
    EXPECT_GE(exact, jobs * 9 / 10);
}

// A shop's job: lengths from 0.2 to 11 m, short ones far more often, in lots of one to four
// copies, half the lots with an angle cut.
std::vector<FileEntry> shopJob(std::mt19937& rng, int copies) {
    std::vector<double> pool;
    // copies / 4 lengths, each 200 times 55 raised to a fraction drawn in 1001 steps from 0 to 1:
    // 200 to 11000 mm, evenly spread on a log scale; at one half, 200 × √55 ≈ 1483 mm.
    for (int i = 0; i < copies / 4; ++i) {
        pool.push_back(std::round(200 * std::pow(55.0, static_cast<double>(rng() % 1001) / 1000)));
    }
    std::vector<FileEntry> files;
    for (int placed = 0; placed < copies;) {
        // Each lot takes one to four copies but never more than remain, so the job has exactly
        // `copies` copies.
        const int qty = std::min(1 + static_cast<int>(rng() % 4), copies - placed);
        const unsigned c = rng() % 20;
        // Out of 20: five start cuts, four end cuts, one with both and ten plain.
        const Cut cut = c < 5 ? Cut::Start : c < 9 ? Cut::End : c < 10 ? Cut::Both : Cut::None;
        files.push_back(entry("P" + std::to_string(files.size()), pool[rng() % pool.size()], qty, cut));
        placed += qty;
    }
    return files;
}

// No clock decides anything: the plan is the same beside busy threads and beside another
// plan; a work limit that cuts the search short says so, and its plan is as valid.
TEST(Stock, SamePlanWhateverElseTheMachineDoesAndALimitSaysSo) {
    std::mt19937 rng(20261220);
    // 120 copies over 30 lengths; the longest, 11000 mm, still fits the unlimited 12000 mm bar.
    const std::vector<FileEntry> files = shopJob(rng, 120);
    const std::vector<StockOffer> offers{fresh(12000), fresh(6000), remnant(2400), remnant(3100),
                                         remnant(4700)};
    OptimiseLimits tight;
    tight.maxWork = 1000000;
    struct Case {
        const char* name;
        OptimiseLimits limits;
        bool limited;
    };
    // Each case plans alone, then through besideBusyThreads; both runs it returns must match the
    // lone one in plan, new steel, bound and limit flag, and the ok text names the limited search
    // only when the limit was hit.
    const Case cases[] = {{"room enough", {}, false}, {"cut short", tight, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StockOutcome alone = planWithStock(files, kerfOf(3), offers, Unit::Mm, c.limits);
        ASSERT_TRUE(alone.plan.errors.empty());
        expectValid(alone, offers, copiesOf(files));
        EXPECT_EQ(alone.limitReached, c.limited);
        EXPECT_EQ(stockOkText(alone, Unit::Mm).find(" (recherche limitée).") != std::string::npos, c.limited);

        const auto [loaded, beside] = test::besideBusyThreads(
            [&] { return planWithStock(files, kerfOf(3), offers, Unit::Mm, c.limits); });
        for (const StockOutcome* o : {&loaded, &beside}) {
            expectSamePlan(alone.plan, o->plan);
            EXPECT_EQ(o->newStock, alone.newStock);
            EXPECT_EQ(o->newStockLowerBound, alone.newStockLowerBound);
            EXPECT_EQ(o->limitReached, alone.limitReached);
        }
    }
}

TEST(Stock, BoundOnNewSteel) {
    struct Case {
        const char* name;
        std::vector<FileEntry> files;
        std::vector<StockOffer> offers;
        double bound;
        double newStock;
    };
    // Kerf 12.7 throughout. Two 5000 copies use 10012.7 of one 12000 bar, and two 6000 bars cost
    // the same 12000; three start-cut copies need three bars, three 3000 bars being cheapest at
    // 9000.
    const Case cases[] = {
        {"two pieces on one long or two short bars",
         {entry("A", 5000, 2)},
         {fresh(12000), fresh(6000)},
         12000,
         12000},
        // The relaxation buys 18 m (half a 12 m bar per piece); no lengths make 18 m.
        {"rounded up to what the lengths make",
         {entry("A", 5000, 3)},
         {fresh(12000), fresh(7000)},
         19000,
         19000},
        {"remnants free", {entry("A", 2000, 3)}, {fresh(6000), remnant(2000, 2)}, 6000, 6000},
        {"everything in remnants", {entry("A", 1000, 2)}, {fresh(6000), remnant(2500, 2)}, 0, 0},
        {"start cuts: one per bar",
         {entry("S", 1000, 3, Cut::Start)},
         {fresh(12000), fresh(3000)},
         9000,
         9000},
        {"limited long bars", {entry("A", 5000, 4)}, {fresh(12000, 1), fresh(6000)}, 24000, 24000},
        // Each copy with both cuts takes a bar alone: three short bars before any plain copy.
        {"both cuts: a short bar each",
         {entry("X", 5000, 3, Cut::Both), entry("P", 1000, 6)},
         {fresh(12000), fresh(6000)},
         30000,
         30000},
    };
    // Limited long bars: the only 12000 bar takes two 5000 copies, and a 6000 bar holds one since
    // 5000 + 12.7 + 5000 exceeds it, so 12000 + 6000 + 6000. Remnants free: two 2000 remnants take
    // a copy each, the third buys 6000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StockOutcome o = planWithStock(c.files, kerfOf(12.7), c.offers, Unit::Mm);
        expectValid(o, c.offers, copiesOf(c.files));
        EXPECT_EQ(o.newStockLowerBound, c.bound);
        EXPECT_EQ(o.newStock, c.newStock);
        // Every case here reaches its bound with the search run to its end.
        EXPECT_TRUE(stockAtBound(o));
        EXPECT_FALSE(o.limitReached);
    }
}

TEST(Stock, OkTexts) {
    struct Case {
        double newStock, bound;
        bool limited;
        const char* want;
    };
    // Equal figures read as the minimum; a zero bound beside a limited search shows no minimum at
    // all.
    const Case cases[] = {
        {12000, 12000, false,
         "Répartition sur stock : 3 barre(s) dont 1 reste(s) de barre ; neuf acheté : 12000.0 mm, le minimum "
         "possible."},
        {18000, 12500, false,
         "Répartition sur stock : 3 barre(s) dont 1 reste(s) de barre ; neuf acheté : 18000.0 mm ; minimum "
         "possible : "
         "12500.0 mm."},
        {18000, 12500, true,
         "Répartition sur stock : 3 barre(s) dont 1 reste(s) de barre ; neuf acheté : 18000.0 mm ; minimum "
         "possible : "
         "12500.0 mm (recherche limitée)."},
        {18000, 0, true,
         "Répartition sur stock : 3 barre(s) dont 1 reste(s) de barre ; neuf acheté : 18000.0 mm (recherche "
         "limitée)."},
        {0, 0, false,
         "Répartition sur stock : 3 barre(s) dont 1 reste(s) de barre ; neuf acheté : 0.0 mm, le minimum "
         "possible."},
    };
    // A real outcome supplies the plan; each case then overwrites the figures and the limit flag,
    // so only the wording of stockOkText is tested.
    StockOutcome o =
        planWithStock({entry("A", 2000, 3)}, kerfOf(12.7), {fresh(6000), remnant(2000)}, Unit::Mm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        // Pads the plan to three bars with copies of its first; from the second case on it is
        // already three.
        o.plan.bars.resize(3, o.plan.bars.front());
        o.newStock = c.newStock;
        o.newStockLowerBound = c.bound;
        o.limitReached = c.limited;
        EXPECT_EQ(stockOkText(o, Unit::Mm), c.want);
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
    // Two copies of 1743.65 with one kerf take 1743.65 × 2 + 12.7 = 3500.0 mm, exactly the
    // remnant.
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
    // With only 6000 mm, 3900 + 12.7 + 2000 = 5912.7 pairs one of each per bar, three bars the
    // fewest. A 9000 and a 5000 copy cannot share 12000 (14012.7), so the 5000 copy takes a 6000
    // bar: 18000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StockOutcome o = planWithStock(c.files, kerfOf(12.7), c.offers, Unit::Mm);
        EXPECT_TRUE(o.plan.errors.empty());
        EXPECT_TRUE(o.plan.warnings.empty());
        expectValid(o, c.offers, copiesOf(c.files));
        EXPECT_EQ(o.newStock, c.newStock);
        // remnantBars counts remnant bars used; stocks lists the bar lengths in plan order,
        // remnant bars first wherever a case has any.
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
    // Not enough: one 12000 bar takes two 5000 copies and one 6000 bar one, leaving two. Only
    // remnants: 1000 + 12.7 + 1000 exceeds a 1000 remnant, so two copies fit and one is left.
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
         {"Aucun reste de barre utilisable."}},
    };
    // The message names the 12500 remnant, the longest length offered in either kind; remnants of
    // 999.9 hold no 1000 copy, a warning and not an error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StockOutcome o = planWithStock(c.files, kerfOf(12.7), c.offers, Unit::Mm);
        EXPECT_EQ(o.plan.errors, c.errors);
        EXPECT_EQ(o.plan.warnings, c.warnings);
        // The ok text is empty exactly when the plan has errors.
        EXPECT_EQ(stockOkText(o, Unit::Mm).empty(), !c.errors.empty());
    }
    const StockOutcome ok =
        planWithStock({entry("A", 2000, 3)}, kerfOf(12.7), {fresh(6000), remnant(2000)}, Unit::Mm);
    EXPECT_EQ(stockOkText(ok, Unit::Mm), "Répartition sur stock : 2 barre(s) dont 1 reste(s) de barre ; neuf "
                                         "acheté : 6000.0 mm, le minimum possible.");
}

TEST(Stock, OffersAreMergedAndCleaned) {
    const std::int64_t big = 1000000000000; // 10^12
    // Rows of zero, negative or infinite length and rows of quantity zero vanish; rows of one
    // length and kind are pooled, an unlimited new row making the pool unlimited, and 10^12 plus
    // INT64_MAX stays at INT64_MAX without overflow. The expected order is longest first, the 6000
    // remnant before new 6000.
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
    // Quantities of 10^12 plus 600 more rows: 300 one-bar remnants of 1000 to 4887 mm and 300 new
    // lengths of 6000 to 8990 mm, one or two bars each.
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
        // Files come from NC1 text with start and end cuts, so angle-cut pieces go through the
        // merge as well.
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
    // A fixed clock keeps the merge's date the same on every run.
    const MergeOutcome m =
        runMerge(o.plan, files, "", Unit::Mm, [] { return std::chrono::system_clock::time_point{}; });
    ASSERT_TRUE(m.ok()) << m.error;
    EXPECT_TRUE(m.warnings.empty());
    ASSERT_EQ(m.result->bars.size(), o.plan.bars.size());
    for (std::size_t b = 0; b < o.plan.bars.size(); ++b) {
        SCOPED_TRACE(b);
        const MergedBar& bar = m.result->bars[b];
        // Each merged bar reads back with a check message, no warnings, and the stock length and
        // remnant flag of its planned bar.
        EXPECT_FALSE(bar.check.ok.empty());
        EXPECT_TRUE(bar.check.warns.empty());
        EXPECT_EQ(bar.stock, o.plan.bars[b].stock);
        EXPECT_EQ(bar.remnant, o.plan.bars[b].remnant);
    }
}

} // namespace
} // namespace korvane
