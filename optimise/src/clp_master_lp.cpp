// The master LP solved by CLP's primal simplex: a column added after a solve keeps the
// basis primal feasible, so each round restarts from the previous optimum. After demands
// change, the dual simplex does the same.

#include <ClpSimplex.hpp>

#include "master_lp.h"

namespace korvane::opt {

namespace {

// Holds the master LP of column generation: one row per kind, each column a bar pattern with its
// cost, and the total cost minimised over non-negative column values.
class ClpMasterLp final : public MasterLp {
public:
    // Starts with rows only; row r asks for at least demands[r] copies with no upper limit, so
    // surplus copies are allowed.
    explicit ClpMasterLp(const std::vector<double>& demands) {
        m_model.setLogLevel(0);
        m_model.resize(static_cast<int>(demands.size()), 0);
        for (std::size_t r = 0; r < demands.size(); ++r) {
            m_model.setRowLower(static_cast<int>(r), demands[r]);
            m_model.setRowUpper(static_cast<int>(r), COIN_DBL_MAX);
        }
        m_model.setOptimizationDirection(1.0);
    }

    void addColumn(const std::vector<std::pair<int, int>>& counts, double cost) override {
        m_rows.clear();
        m_elements.clear();
        for (const auto& [row, count] : counts) {
            m_rows.push_back(row);
            m_elements.push_back(static_cast<double>(count));
        }
        // Each column is continuous in [0, infinity), which is what makes this the linear
        // relaxation.
        m_model.addColumn(static_cast<int>(m_rows.size()), m_rows.data(), m_elements.data(), 0.0,
                          COIN_DBL_MAX, cost);
    }

    // Fixing the column at zero leaves every column index unchanged, so ColumnGeneration's
    // m_lpColumn mapping into values() stays valid.
    void closeColumn(int column) override { m_model.setColumnUpper(column, 0.0); }

    void setDemand(int row, double demand) override { m_model.setRowLower(row, demand); }

    bool solve(std::int64_t maxPivots) override {
        m_model.setMaximumIterations(static_cast<int>(maxPivots));
        // The start and finish options keep the solver's state between calls, so each solve
        // warm-starts from the last basis.
        m_model.primal(0, 1 | 2);
        // A solve stopped by maxPivots is not proven optimal and returns false, which generate()
        // counts as a work limit.
        return m_model.isProvenOptimal();
    }

    bool resolve(std::int64_t maxPivots) override {
        m_model.setMaximumIterations(static_cast<int>(maxPivots));
        m_model.dual(0, 1 | 2);
        return m_model.isProvenOptimal();
    }

    double objective() const override { return m_model.objectiveValue(); }

    // Duals of the rows; generate() clamps negative ones to zero before pricing.
    std::vector<double> duals() const override {
        const double* price = m_model.getRowPrice();
        return std::vector<double>(price, price + m_model.getNumRows());
    }

    // One value per master column, exchange columns included.
    std::vector<double> values() const override {
        const double* x = m_model.getColSolution();
        return std::vector<double>(x, x + m_model.getNumCols());
    }

    int columns() const override { return m_model.getNumCols(); }

    // generate() multiplies this count into its work charge.
    std::int64_t pivots() const override { return m_model.getIterationCount(); }

private:
    ClpSimplex m_model;
    std::vector<int> m_rows;
    std::vector<double> m_elements;
};

} // namespace

std::unique_ptr<MasterLp> makeMasterLp(const std::vector<double>& demands) {
    return std::make_unique<ClpMasterLp>(demands);
}

} // namespace korvane::opt
