/*
 * Turns the column generation's LP solution into real packings and hands each one to the
 * incumbent. takeBar makes one bar from a pattern, clipped to the copies still needed. round fixes
 * the whole part of every LP value as bars, then either completes the rest exactly or packs it bar
 * by bar and runs local search. dive repeats that fixing, taking the most used pattern once when
 * no value is whole, and solves the LP again on the copies left. It rounds at each level until the
 * bars fixed plus the new bound can no longer beat the best count.
 */
#include "diving.h"

#include <cmath>
#include <cstdint>

namespace korvane::opt {

namespace {

// LP values this close to a whole number count as it.
constexpr double ROUND_EPS = 1e-6;
// Copies left packed again bar by bar after a rounding: the search per bar, the local
// search after.
constexpr std::int64_t ROUND_NODES_PER_BAR = 3000;
constexpr std::int64_t ROUND_MOVES = 20000;
constexpr int ROUND_ALLOWANCE = 100;
// The copies left are completed exactly when they fill at most this many bars.
constexpr std::size_t COMPLETE_BARS = 40;
// Node budget of each exact completion in complete().
constexpr std::int64_t COMPLETE_NODES = 100000;

} // namespace

// Each copy is taken only while residual still needs its kind: a pattern (2, 3) with residual[2] =
// 1 adds one copy and leaves 0. When no copy is left to add, nothing is pushed and false tells
// callers to stop repeating the pattern.
bool Diving::takeBar(const Pattern& pattern, std::vector<int>& residual, Packing& into) const {
    Bin bin;
    for (const auto& [kind, count] : pattern) {
        const int c = std::min(count, residual[static_cast<std::size_t>(kind)]);
        for (int i = 0; i < c; ++i) {
            m_packer.add(bin, kind);
        }
        residual[static_cast<std::size_t>(kind)] -= c;
    }
    if (bin.items.empty()) {
        return false;
    }
    into.push_back(std::move(bin));
    return true;
}

void Diving::complete(const Packing& fixed, const std::vector<int>& residual) {
    // At least one bar must stay for the rest and the total must beat the best. This also keeps
    // the unsigned subtraction below from wrapping.
    if (m_incumbent.bestCount <= fixed.size() + 1) {
        return;
    }
    // Example: best 20 and 15 bars fixed give a target of 4, so the whole packing would use 19
    // bars.
    const std::size_t target = m_incumbent.bestCount - 1 - fixed.size();
    if (target > COMPLETE_BARS) {
        return;
    }
    Packing rest;
    // The duals order the fills that fill a bar equally well.
    if (m_completion.find(residual, target, COMPLETE_NODES, rest, &m_cg.duals()) ==
        Completion::Result::Found) {
        Packing all = fixed;
        all.insert(all.end(), rest.begin(), rest.end());
        m_incumbent.consider(std::move(all));
    }
}

void Diving::round(Packing fixed, std::vector<int> residual) {
    const std::vector<double> x = m_cg.values();
    const std::vector<Pattern>& columns = m_cg.columns();
    Packing bars = std::move(fixed);
    for (std::size_t j = 0; j < x.size(); ++j) {
        // The epsilon lets 2.9999999 count as 3 whole bars.
        const auto whole = static_cast<std::int64_t>(std::floor(x[j] + ROUND_EPS));
        for (std::int64_t t = 0; t < whole; ++t) {
            if (!takeBar(columns[j], residual, bars)) {
                break;
            }
        }
    }
    // The exact completion runs first and may already improve the incumbent enough to end the
    // search.
    complete(bars, residual);
    if (m_incumbent.done()) {
        return;
    }
    // The rest aims at one bar fewer than the best so far.
    const std::size_t best = m_incumbent.bestCount;
    // Zero when the fixed bars already leave no room to save a bar.
    const std::size_t aim = best > bars.size() + 1 ? best - 1 - bars.size() : 0;
    Packing rest = m_packer.fill(residual, ROUND_NODES_PER_BAR, aim, ROUND_ALLOWANCE);
    for (Bin& b : rest) {
        bars.push_back(std::move(b));
    }
    m_packer.improve(bars, m_incumbent.bound, ROUND_MOVES);
    m_incumbent.consider(std::move(bars));
}

bool Diving::dive(const std::vector<int>& demand) {
    std::vector<int> residual = demand;
    Packing fixed;
    // Whether this dive has banned a column yet; only its first single pick is banned.
    bool banned = false;
    const std::vector<Pattern>& columns = m_cg.columns();
    while (!m_incumbent.done() && !m_work.stopped()) {
        // The dive limit is checked before each level so that an exhausted budget is reported as a
        // hit limit.
        if (m_work.dives >= m_work.limits.maxDives) {
            m_work.limitHit();
            return false;
        }
        // Read again at each level, because generate() below solves the LP anew on the residual.
        const std::vector<double> x = m_cg.values();
        const std::size_t before = fixed.size();
        for (std::size_t j = 0; j < x.size(); ++j) {
            const auto whole = static_cast<std::int64_t>(std::floor(x[j] + ROUND_EPS));
            for (std::int64_t t = 0; t < whole && takeBar(columns[j], residual, fixed); ++t) {
            }
        }
        if (fixed.size() == before) {
            // No whole bar: the most used pattern, once.
            std::size_t pick = x.size();
            double most = 0;
            for (std::size_t j = 0; j < x.size(); ++j) {
                bool useful = false;
                for (const auto& [kind, count] : columns[j]) {
                    useful = useful || residual[static_cast<std::size_t>(kind)] > 0;
                }
                // The largest value that still covers some needed copy and is not banned wins.
                // Because of the strict comparison, ties keep the earlier column.
                if (useful && x[j] > most + ROUND_EPS && m_banned.count(j) == 0) {
                    most = x[j];
                    pick = j;
                }
            }
            if (pick == x.size()) {
                return false;
            }
            if (!banned) {
                m_banned.insert(pick);
                banned = true;
            }
            takeBar(columns[pick], residual, fixed);
        }
        ++m_work.dives;
        // The fixed bars alone already match the best, so going deeper cannot beat it.
        if (fixed.size() >= m_incumbent.bestCount) {
            return banned;
        }
        std::size_t restBound = 0;
        // This is positive because fixed.size() < bestCount after the check above.
        const std::size_t target = m_incumbent.bestCount - fixed.size();
        if (!m_cg.generate(residual, target, restBound)) {
            return false;
        }
        // The fixed bars plus the proved bound on the rest cannot beat the best, so the dive ends
        // here.
        if (restBound >= target) {
            return banned;
        }
        // Both arguments are copied, so the dive goes on from the same fixed bars and residual.
        round(fixed, residual);
    }
    return false;
}

} // namespace korvane::opt
