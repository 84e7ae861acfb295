#pragma once
// The master problem of column generation: cover every kind's demand with as few bars as
// possible, each column a cutting pattern. Only this header is seen by the rest of the
// stage, so another LP solver can stand in for the one behind makeMasterLp().

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace korvane::opt {

class MasterLp {
public:
    virtual ~MasterLp() = default;

    // A column: (row, coefficient) pairs, each row once, and its cost (a pattern: one bar).
    virtual void addColumn(const std::vector<std::pair<int, int>>& counts, double cost = 1.0) = 0;
    // Keeps a column at 0 from the next solve on.
    virtual void closeColumn(int column) = 0;
    // The demand of a row (the right-hand side of "at least").
    virtual void setDemand(int row, double demand) = 0;
    // Solves from the last basis; false when no optimum was reached within `maxPivots`.
    virtual bool solve(std::int64_t maxPivots) = 0;
    // The same after demands changed and no column was added: the last basis still prices
    // every column fairly, so the dual simplex gets back to an optimum in a few steps.
    virtual bool resolve(std::int64_t maxPivots) = 0;

    virtual double objective() const = 0;
    virtual std::vector<double> duals() const = 0;  // one per row, >= 0 at an optimum
    virtual std::vector<double> values() const = 0; // one per column, in adding order
    virtual int columns() const = 0;
    // Simplex iterations of the last solve.
    virtual std::int64_t pivots() const = 0;
};

// min c x subject to A x >= demands, x >= 0; the columns of A are added one by one.
std::unique_ptr<MasterLp> makeMasterLp(const std::vector<double>& demands);

} // namespace korvane::opt
