#pragma once
// What the search knows so far: the best packing found and the best lower bound proved.

#include <cstddef>
#include <utility>

#include "problem.h"

namespace korvane::opt {

struct Incumbent {
    std::size_t bound = 0;
    std::size_t bestCount = 0; // bars of `best`, or of first fit's packing while `best` is empty
    Packing best;

    bool done() const { return bestCount <= bound; }
    void consider(Packing p) {
        if (p.size() < bestCount) {
            bestCount = p.size();
            best = std::move(p);
        }
    }
    void raiseBound(std::size_t b) { bound = b > bound ? b : bound; }
};

} // namespace korvane::opt
