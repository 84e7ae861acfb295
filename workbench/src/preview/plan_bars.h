#pragma once
// The preview's bars, one block per bar: its header and its drawing. Only the blocks in view
// are built (see BlockColumn): a plan of two hundred bars costs what the screen shows, at
// every keystroke and every resize.

#include <vector>

#include <core/plan/plan.h>
#include <core/units/units.h>
#include "kit/block_column.h"

namespace korvane {

class BarHeader;
class DrawingView;
class PlanBlock;

class PlanBars final : public BlockColumn {
    Q_OBJECT
public:
    explicit PlanBars(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(PlanBars)
    ~PlanBars() override;

    // Shows the bars of `plan`, their drawings `baseWidth` wide.
    void setPlan(const Plan& plan, Unit unit, int baseWidth);

    int barCount() const { return static_cast<int>(m_bars.size()); }
    // The parts of a bar's block; null while its block is not built (out of view).
    BarHeader* barHeader(int bar) const;
    DrawingView* barView(int bar) const;

protected:
    QWidget* makeBox() override;
    void fillBox(QWidget* box, int index) override;
    void releaseBox(QWidget* box, int index) override;
    std::vector<int> estimateHeights(int width) const override;

private:
    const PlanBlock* built(int bar) const;
    void fillHeader(const PlanBlock& b, int bar) const;

    std::vector<Bar> m_bars;
    double m_stock = 0;
    Unit m_unit = Unit::Mm;
    int m_baseWidth = 0;
    PlanBlock* m_probe; // never shown: measures a block's header
};

} // namespace korvane
