#include "bounds.h"

#include <algorithm>
#include <cstdint>

namespace korvane::opt {

namespace {

// A sum of weights times demands, exactly, as q C + r with 0 <= r < C: such sums exceed 64
// bits, and long double is no wider than double with some compilers.
class Multiple final {
public:
    explicit Multiple(std::int64_t c)
        : m_c(c) {}

    // Adds w * d for 0 <= w <= 11 C (by doubling, so nothing overflows).
    void add(std::int64_t w, std::int64_t d) {
        std::int64_t xq = w / m_c;
        std::int64_t xr = w % m_c;
        for (; d > 0; d >>= 1) {
            if (d & 1) {
                m_q += xq;
                m_r += xr;
                normalise(m_q, m_r);
            }
            xq += xq;
            xr += xr;
            normalise(xq, xr);
        }
    }
    void subtract(const Multiple& o) {
        m_q -= o.m_q;
        m_r -= o.m_r;
        if (m_r < 0) {
            m_r += m_c;
            --m_q;
        }
    }
    bool positive() const { return m_q > 0 || (m_q == 0 && m_r > 0); }
    // The sum divided by k C, rounded up (for a sum >= 0).
    std::int64_t ceilOver(std::int64_t k) const {
        const std::int64_t whole = m_q + (m_r > 0 ? 1 : 0);
        return whole <= 0 ? 0 : (whole + k - 1) / k;
    }

private:
    void normalise(std::int64_t& q, std::int64_t& r) const {
        if (r >= m_c) {
            r -= m_c;
            ++q;
        }
    }

    std::int64_t m_c;
    std::int64_t m_q = 0;
    std::int64_t m_r = 0;
};

// For each threshold a (0, then every loose weight up to half the capacity): copies heavier
// than C - a each fill a bar no copy of a or more joins; copies in (C/2, C - a] each need a
// bar of their own too, and the copies in [a, C/2] go into the room those leave or into
// further bars.
std::int64_t martelloToth(const Problem& pb, const std::vector<int>& demand) {
    const std::int64_t c = pb.relaxedCapacity;
    std::vector<std::int64_t> thresholds{0};
    for (std::size_t k = 0; k < pb.kinds.size(); ++k) {
        if (demand[k] > 0 && 2 * pb.kinds[k].relaxed <= c) {
            thresholds.push_back(pb.kinds[k].relaxed);
        }
    }
    std::int64_t best = 0;
    for (std::int64_t a : thresholds) {
        std::int64_t big = 0;   // copies heavier than C - a
        std::int64_t large = 0; // in (C/2, C - a]
        Multiple room(c);       // left beside the `large` copies
        Multiple small(c);      // weight in [a, C/2]
        for (std::size_t k = 0; k < pb.kinds.size(); ++k) {
            const std::int64_t w = pb.kinds[k].relaxed;
            const int d = demand[k];
            if (w > c - a) {
                big += d;
            } else if (2 * w > c) {
                large += d;
                room.add(c - w, d);
            } else if (w >= a) {
                small.add(w, d);
            }
        }
        small.subtract(room);
        const std::int64_t extra = small.positive() ? small.ceilOver(1) : 0;
        best = std::max(best, big + large + extra);
    }
    return best;
}

// Fekete and Schepers' functions u_k (k = 1..MAX_K): a weight w becomes k w when (k+1) w is
// a multiple of C, floor((k+1) w / C) C otherwise, against k C for a bar. Any packing stays
// a packing under them, so the rounded-up sum bounds the bars.
constexpr std::int64_t MAX_K = 10;

std::int64_t feketeSchepers(const Problem& pb, const std::vector<int>& demand) {
    const std::int64_t c = pb.relaxedCapacity;
    // (k+1) w must stay within 64 bits.
    if (c > (std::int64_t{1} << 58)) {
        return 0;
    }
    std::int64_t best = 0;
    for (std::int64_t k = 1; k <= MAX_K; ++k) {
        Multiple sum(c);
        for (std::size_t i = 0; i < pb.kinds.size(); ++i) {
            const std::int64_t w = pb.kinds[i].relaxed;
            const std::int64_t u = (k + 1) * w % c == 0 ? k * w : ((k + 1) * w / c) * c;
            sum.add(u, demand[i]);
        }
        best = std::max(best, sum.ceilOver(k));
    }
    return best;
}

} // namespace

std::size_t simpleBound(const Problem& problem, const std::vector<int>& demand) {
    std::int64_t starts = 0;
    std::int64_t ends = 0;
    for (std::size_t k = 0; k < problem.kinds.size(); ++k) {
        starts += problem.kinds[k].end == End::Start ? demand[k] : 0;
        ends += problem.kinds[k].end == End::End ? demand[k] : 0;
    }
    return static_cast<std::size_t>(
        std::max({starts, ends, martelloToth(problem, demand), feketeSchepers(problem, demand)}));
}

} // namespace korvane::opt
