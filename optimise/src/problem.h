#pragma once
// The distribution as an integer problem: kinds of copies (same length, same angle cuts)
// with a demand and a whole-number weight (length + kerf) against a capacity
// (stock + kerf), on a grid fine enough to be exact whenever the lengths allow it.

#include <cstdint>
#include <utility>
#include <vector>

namespace korvane::opt {

// Where a kind may stand on a bar: anywhere, only first (start cut), only last (end cut).
// Copies with both cuts take a bar alone and never reach the integer problem.
enum class End : std::uint8_t { Plain, Start, End };

struct Kind {
    double length = 0;
    End end = End::Plain;
    int demand = 0;
    std::int64_t weight = 0;  // strict: any bar within `capacity` passes the plan's fit test
    std::int64_t relaxed = 0; // loose: every bar the fit test accepts is within `relaxedCapacity`
};

struct Problem {
    std::vector<Kind> kinds; // heaviest first
    std::int64_t capacity = 0;
    std::int64_t relaxedCapacity = 0;
    bool exactGrid = false; // strict and loose weights and capacities coincide
    double step = 0;        // the grid's step (mm) when exact
};

// Converts lengths, kerf and stock to the grid. `kinds` holds length, end and demand.
Problem makeProblem(std::vector<Kind> kinds, double kerf, double stock);

// The capacity of a stock bar of `stock` on an exact problem's grid, or -1 when it is off it.
std::int64_t capacityOn(const Problem& problem, double kerf, double stock);

// A bar in the integer problem: its kinds (with repetition) and what they use.
struct Bin {
    std::vector<int> items; // kind indices
    std::int64_t load = 0;
    int starts = 0;
    int ends = 0;
};

using Packing = std::vector<Bin>;
// A cutting pattern: (kind, count) pairs in increasing kind order.
using Pattern = std::vector<std::pair<int, int>>;

} // namespace korvane::opt
