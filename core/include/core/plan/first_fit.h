#pragma once
// First fit that keeps every angle cut at a free end of its bar, over stock bars of one
// length or of several: each copy goes on the first open bar, in opening order, that takes
// it. The automatic distribution and the plans on offered stock both fill their bars here.

#include <cstddef>
#include <memory>
#include <vector>

namespace korvane {

class FirstFit final {
public:
    explicit FirstFit(double kerf);
    ~FirstFit();
    FirstFit(FirstFit&&) noexcept;
    FirstFit& operator=(FirstFit&&) noexcept;

    // The first bar holding at least one copy that takes one more of `length` with these
    // cuts, or -1. A bar takes it unless: the running length, a kerf and the copy overshoot
    // its stock by more than the fit tolerance; it is closed by a copy with both cuts; the
    // copy has both cuts (it always opens a bar); it would hold two start-cut or two end-cut
    // copies.
    long find(double length, bool sc, bool ec) const;
    // The same test on one bar; an empty bar takes any copy no longer than its stock.
    bool accepts(std::size_t bar, double length, bool sc, bool ec) const;

    // Opens an empty bar of `stock` after the others and returns its index.
    std::size_t open(double stock);
    // Puts copy `id` (the caller's number, >= 0) on `bar`, which accepts it.
    void put(std::size_t bar, int id, double length, bool sc, bool ec);

    std::size_t bars() const;
    double stock(std::size_t bar) const;
    bool empty(std::size_t bar) const;
    // Appends the bar's copies in cutting order: the start-cut copy, the plain copies in
    // the order they came, the end-cut copy.
    void cuttingOrder(std::size_t bar, std::vector<int>& out) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace korvane
