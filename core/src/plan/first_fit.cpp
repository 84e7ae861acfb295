#include <core/plan/first_fit.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include <core/plan/plan.h>

namespace korvane {

namespace {

// Open bars of one stock length, in opening order (bars of other lengths stand absent), with
// for each way a copy can be cut the smallest running length among the bars that can take
// such a copy. The fit test is monotonic in the running length, so the leftmost bar whose
// subtree minimum passes is exactly the first bar, in opening order, that accepts the copy.
class FitTree final {
public:
    enum Kind { PLAIN = 0, START_CUT = 1, END_CUT = 2 };

    FitTree() { grow(64); }

    // Records bar `bar` (any index; the tree grows to hold it).
    void set(std::size_t bar, double used, bool sc, bool ec, bool closed) {
        while (bar >= m_leaves) {
            grow(m_leaves * 2);
        }
        // A running length that is not a number makes every later fit test pass; the
        // smallest key stands for it so the search finds that bar as the test would.
        const double key = std::isnan(used) ? -std::numeric_limits<double>::infinity() : used;
        std::size_t node = m_leaves + bar;
        m_nodes[node] = {closed ? ABSENT : key, closed || sc ? ABSENT : key, closed || ec ? ABSENT : key};
        // Stop as soon as a node does not change: nothing above it can change either.
        for (node /= 2; node >= 1; node /= 2) {
            const Keys m = combine(m_nodes[2 * node], m_nodes[2 * node + 1]);
            if (same(m, m_nodes[node])) {
                break;
            }
            m_nodes[node] = m;
        }
    }

    // The first bar of `kind` whose running length passes `fits`, or -1.
    template <class Fits>
    long first(Kind kind, const Fits& fits) const {
        const auto passes = [&](std::size_t node) {
            const double key = m_nodes[node][kind];
            return !std::isnan(key) && fits(key);
        };
        if (!passes(1)) {
            return -1;
        }
        std::size_t node = 1;
        while (node < m_leaves) {
            node = passes(2 * node) ? 2 * node : 2 * node + 1;
        }
        return static_cast<long>(node - m_leaves);
    }

private:
    using Keys = std::array<double, 3>;
    // Bars that cannot take a copy of a kind at all (closed, or that cut already held).
    static constexpr double ABSENT = std::numeric_limits<double>::quiet_NaN();

    // The smaller key, an absent one giving way to the other. Written as two selections
    // the compiler turns into a minimum and a blend, with no branch to mispredict.
    static double smaller(double a, double b) {
        const double m = a < b ? a : b; // b when either is absent
        return m != m ? a : m;
    }

    static Keys combine(const Keys& l, const Keys& r) {
        return {smaller(l[0], r[0]), smaller(l[1], r[1]), smaller(l[2], r[2])};
    }

    // Bitwise: every absent key is the same NaN; a zero of the other sign only costs
    // one more step up.
    static bool same(const Keys& a, const Keys& b) {
        return std::memcmp(a.data(), b.data(), sizeof(Keys)) == 0;
    }

    void grow(std::size_t leaves) {
        std::vector<Keys> nodes(2 * leaves, Keys{ABSENT, ABSENT, ABSENT});
        for (std::size_t i = 0; i < m_leaves; ++i) {
            nodes[leaves + i] = m_nodes[m_leaves + i];
        }
        for (std::size_t node = leaves - 1; node >= 1; --node) {
            nodes[node] = combine(nodes[2 * node], nodes[2 * node + 1]);
        }
        m_nodes = std::move(nodes);
        m_leaves = leaves;
    }

    std::size_t m_leaves = 0;
    std::vector<Keys> m_nodes; // heap order, root at 1
};

// One open bar. Its plain copies are chained through `next` in the order they came.
struct OpenBar {
    double stock = 0;
    std::size_t tree = 0; // the tree of its stock length
    double used = 0;
    int startCopy = -1;
    int endCopy = -1;
    int head = -1; // first plain copy (or the lone copy with both cuts)
    int tail = -1;
    bool sc = false;
    bool ec = false;
    bool both = false;
    bool empty = true;
};

} // namespace

struct FirstFit::State {
    double kerf = 0;
    std::vector<OpenBar> bars;
    std::vector<double> stocks; // one tree per stock length, in the order first opened
    std::vector<FitTree> trees;
    std::vector<int> next; // per copy id: the next plain copy on its bar
};

FirstFit::FirstFit(double kerf)
    : m_state(std::make_unique<State>()) {
    m_state->kerf = kerf;
}

FirstFit::~FirstFit() = default;
FirstFit::FirstFit(FirstFit&&) noexcept = default;
FirstFit& FirstFit::operator=(FirstFit&&) noexcept = default;

long FirstFit::find(double length, bool sc, bool ec) const {
    if (sc && ec) {
        return -1; // a copy with both cuts needs both ends of a bar
    }
    const State& s = *m_state;
    const FitTree::Kind kind = sc ? FitTree::START_CUT : ec ? FitTree::END_CUT : FitTree::PLAIN;
    long best = -1;
    for (std::size_t t = 0; t < s.trees.size(); ++t) {
        const double stock = s.stocks[t];
        const double kerf = s.kerf;
        const long found =
            s.trees[t].first(kind, [&](double used) { return fitsOnBar(used, kerf, length, stock); });
        if (found >= 0 && (best < 0 || found < best)) {
            best = found;
        }
    }
    return best;
}

bool FirstFit::accepts(std::size_t bar, double length, bool sc, bool ec) const {
    const OpenBar& b = m_state->bars[bar];
    if (b.empty) {
        return !(length > b.stock);
    }
    return fitsOnBar(b.used, m_state->kerf, length, b.stock) && !b.both && !(sc && ec) && !(sc && b.sc) &&
           !(ec && b.ec);
}

std::size_t FirstFit::open(double stock) {
    State& s = *m_state;
    std::size_t tree = 0;
    while (tree < s.stocks.size() && !(s.stocks[tree] == stock)) {
        ++tree;
    }
    if (tree == s.stocks.size()) {
        s.stocks.push_back(stock);
        s.trees.emplace_back();
    }
    OpenBar& b = s.bars.emplace_back();
    b.stock = stock;
    b.tree = tree;
    return s.bars.size() - 1;
}

void FirstFit::put(std::size_t bar, int id, double length, bool sc, bool ec) {
    State& s = *m_state;
    OpenBar& b = s.bars[bar];
    b.used = b.empty ? length : (b.used + s.kerf) + length;
    b.empty = false;
    if (sc && ec) {
        b.head = b.tail = id;
        b.sc = b.ec = b.both = true;
    } else if (sc) {
        b.startCopy = id;
        b.sc = true;
    } else if (ec) {
        b.endCopy = id;
        b.ec = true;
    } else {
        if (static_cast<std::size_t>(id) >= s.next.size()) {
            s.next.resize(std::max<std::size_t>(static_cast<std::size_t>(id) + 1, 2 * s.next.size()), -1);
        }
        s.next[static_cast<std::size_t>(id)] = -1;
        if (b.tail < 0) {
            b.head = id;
        } else {
            s.next[static_cast<std::size_t>(b.tail)] = id;
        }
        b.tail = id;
    }
    s.trees[b.tree].set(bar, b.used, b.sc, b.ec, b.both);
}

std::size_t FirstFit::bars() const {
    return m_state->bars.size();
}

double FirstFit::stock(std::size_t bar) const {
    return m_state->bars[bar].stock;
}

bool FirstFit::empty(std::size_t bar) const {
    return m_state->bars[bar].empty;
}

void FirstFit::cuttingOrder(std::size_t bar, std::vector<int>& out) const {
    const State& s = *m_state;
    const OpenBar& b = s.bars[bar];
    if (b.startCopy >= 0) {
        out.push_back(b.startCopy);
    }
    if (b.both) {
        out.push_back(b.head);
    } else {
        for (int c = b.head; c >= 0; c = s.next[static_cast<std::size_t>(c)]) {
            out.push_back(c);
        }
    }
    if (b.endCopy >= 0) {
        out.push_back(b.endCopy);
    }
}

} // namespace korvane
