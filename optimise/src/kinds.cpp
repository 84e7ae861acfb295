/*
 * Groups copies into kinds keyed by length and end cut, and finds the kind of a copy by binary
 * search over that same ordering. It also sorts a bar's copies into cutting order and replays the
 * plan's fit test on them, copy by copy.
 */
#include "kinds.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace korvane::opt {

End endOf(const PlanItem& copy) {
    // The start cut is tested first, so a copy with both cuts maps to Start.
    return copy.sc ? End::Start : copy.ec ? End::End : End::Plain;
}

KindGroups groupKinds(const std::vector<const PlanItem*>& copies) {
    KindGroups out;
    // Keyed by minus the length so that the map walks the longest first.
    std::map<std::tuple<double, End>, std::vector<const PlanItem*>> byKind;
    for (const PlanItem* p : copies) {
        // Copies with both cuts never join a kind.
        if (p->sc && p->ec) {
            out.bothCuts.push_back(p);
        } else {
            // The negated length makes the ascending map run longest first; equal lengths are then
            // split by End.
            byKind[{-p->length, endOf(*p)}].push_back(p);
        }
    }
    const auto byOrder = [](const PlanItem* a, const PlanItem* b) { return a->order < b->order; };
    std::stable_sort(out.bothCuts.begin(), out.bothCuts.end(), byOrder);
    for (auto& [key, items] : byKind) {
        std::stable_sort(items.begin(), items.end(), byOrder);
        Kind k;
        k.length = -std::get<0>(key);
        k.end = std::get<1>(key);
        // A kind's demand is its number of copies.
        k.demand = static_cast<int>(items.size());
        out.kinds.push_back(k);
        out.copies.push_back(std::move(items));
    }
    return out;
}

int KindGroups::kindOf(const PlanItem& copy) const {
    if (copy.sc && copy.ec) {
        return -1;
    }
    const End end = endOf(copy);
    // Kinds stand by decreasing length, then by end: a binary search finds the copy's.
    const auto at = std::lower_bound(kinds.begin(), kinds.end(), copy, [&](const Kind& k, const PlanItem& c) {
        // This is the same key as the map in groupKinds, so it matches the order in which kinds
        // were built.
        return std::make_tuple(-k.length, k.end) < std::make_tuple(-c.length, end);
    });
    // Lengths are compared exactly; a copy whose key matches no kind gives -1.
    if (at == kinds.end() || at->length != copy.length || at->end != end) {
        return -1;
    }
    return static_cast<int>(at - kinds.begin());
}

bool cutsBefore(const PlanItem& a, const PlanItem& b) {
    // Ranks: start cut 0, plain 1, end cut 2.
    const int ra = a.sc ? 0 : a.ec ? 2 : 1;
    const int rb = b.sc ? 0 : b.ec ? 2 : 1;
    if (ra != rb) {
        return ra < rb;
    }
    if (a.length != b.length) {
        return a.length > b.length;
    }
    return a.order < b.order;
}

std::vector<PlanItem> inCuttingOrder(const std::vector<const PlanItem*>& copies) {
    std::vector<PlanItem> g;
    g.reserve(copies.size());
    for (const PlanItem* it : copies) {
        g.push_back(*it);
    }
    std::stable_sort(g.begin(), g.end(), cutsBefore);
    return g;
}

bool holds(const std::vector<PlanItem>& bar, double kerf, double length) {
    // An empty bar, or one whose first copy is longer than the stock, fails.
    if (bar.empty() || bar.front().length > length) {
        return false;
    }
    double used = bar.front().length;
    for (std::size_t k = 1; k < bar.size(); ++k) {
        if (!fitsOnBar(used, kerf, bar[k].length, length)) {
            return false;
        }
        // Each later copy adds kerf before it: 1000, then kerf 3 and a 500 copy, gives 1503.
        used = (used + kerf) + bar[k].length;
    }
    return true;
}

} // namespace korvane::opt
