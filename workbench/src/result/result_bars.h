#pragma once
// The bars of a merge result, one block per bar: its header with its own save button, its
// summary, its verification and the face drawing read back from the written file. A result
// of two hundred bars is thousands of widgets and as many drawings: only the blocks in view
// are built (see BlockColumn); the heights of the others are estimated from their summaries'
// lines, their verification lists and their drawings' lanes.

#include <memory>
#include <vector>

#include <core/merge/merge.h>
#include <core/units/units.h>
#include "kit/block_column.h"

namespace korvane {

class BarHeader;
class DrawingView;
class InlineMessage;
class PaintedText;
class RowButton;
class ResultBlock;

class ResultBars final : public BlockColumn {
    Q_OBJECT
public:
    explicit ResultBars(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ResultBars)
    ~ResultBars() override;

    // Shows the bars of `result` (kept). `baseWidth` and `zoom` size the face drawings; `canSave` enables the
    // save buttons.
    void setResult(std::shared_ptr<const MergeResult> result, Unit unit, int baseWidth, double zoom,
                   bool canSave);
    // Lets go of the result and of every drawing.
    void clear();

    int barCount() const { return m_result ? static_cast<int>(m_result->bars.size()) : 0; }
    // The parts of a bar's block; null while its block is not built (out of view).
    BarHeader* barHeader(int bar) const;
    RowButton* saveButton(int bar) const;
    PaintedText* summary(int bar) const;
    InlineMessage* verification(int bar) const;
    DrawingView* faceView(int bar) const;
    // Where a bar's block stands, in this widget's coordinates.
    QRect barRect(int bar) const { return blockRect(bar); }

signals:
    void saveBarRequested(int barIndex);

protected:
    QWidget* makeBox() override;
    void fillBox(QWidget* box, int index) override;
    void releaseBox(QWidget* box, int index) override;
    std::vector<int> estimateHeights(int width) const override;
    void boxPlaced(QWidget* box, int index, bool fresh) override;
    void chainTabs(QWidget* before, QWidget* box) override;

private:
    const ResultBlock* built(int bar) const;
    void fillTexts(const ResultBlock& b, int bar) const;
    int summaryEstimate(int bar, int width) const;
    int drawingHeight(int bar, int width) const;

    std::shared_ptr<const MergeResult> m_result;
    Unit m_unit = Unit::Mm;
    int m_baseWidth = 0;
    double m_zoom = 1;
    bool m_canSave = false;
    std::vector<int> m_lanes;                     // per bar: the face drawing's lanes, 0 for none
    std::vector<std::vector<int>> m_summaryLines; // per bar: the length of each summary line
    std::vector<int> m_scrollX; // per bar: the drawing's sideways scroll, kept while out of view
    ResultBlock* m_probe;       // never shown: measures the parts of a block
};

} // namespace korvane
