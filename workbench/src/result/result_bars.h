#pragma once
// The bars of a merge result, one block per bar: its header with its own save button, its
// summary, its verification and the face drawing read back from the written file. A result
// of two hundred bars is thousands of widgets and as many drawings: only the blocks in view
// (and a screen's height around it) are built, from a few kept for reuse; the others are
// counted by their heights alone. Heights start from a quick estimate and are corrected as
// their blocks are built.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

#include <core/merge/merge.h>
#include <core/units/units.h>

class QScrollArea;

namespace korvane {

class BarHeader;
class DrawingView;
class InlineMessage;
class PaintedText;
class RowButton;

class ResultBars final : public QWidget {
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
    QRect barRect(int bar) const;
    // The number of blocks built (in view or kept for reuse).
    int builtBlocks() const { return static_cast<int>(m_blocks.size()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void saveBarRequested(int barIndex);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Block {
        QWidget* box = nullptr;
        BarHeader* header = nullptr;
        RowButton* save = nullptr;
        PaintedText* summary = nullptr;
        InlineMessage* verification = nullptr;
        DrawingView* view = nullptr;
        int bar = -1;       // the bar it shows, -1 when free
        bool stale = false; // filled for an earlier result, unit, width or zoom
    };

    Block makeBlock(QWidget* parent);
    void fillTexts(const Block& b, int bar) const;
    void fill(Block& b, int bar);
    void release(Block& b);
    const Block* built(int bar) const;
    // Heights of every bar at a width, estimated for bars whose block is not built, and
    // where each block starts (one more than bars, the last being the total).
    struct Measure {
        int width = 0;
        std::vector<int> heights;
        std::vector<int> tops;
    };
    const Measure& measure(int width) const;
    int summaryEstimate(int bar, int width) const;
    int drawingHeight(int bar, int width) const;
    int totalHeight(int width) const;
    // Builds the blocks in view and lets the others go; corrects the estimates of the blocks
    // built.
    void placeBlocks();
    void findScrollArea();
    QRect visibleRect() const;
    QRect wantedRect() const;

    std::shared_ptr<const MergeResult> m_result;
    Unit m_unit = Unit::Mm;
    int m_baseWidth = 0;
    double m_zoom = 1;
    bool m_canSave = false;
    std::vector<int> m_lanes;                     // per bar: the face drawing's lanes, 0 for none
    std::vector<std::vector<int>> m_summaryLines; // per bar: the length of each summary line
    std::vector<int> m_scrollX; // per bar: the drawing's sideways scroll, kept while out of view
    std::vector<Block> m_blocks;
    Block m_probe;                           // never shown: measures the parts of a block
    mutable std::vector<Measure> m_measures; // the last widths asked for, oldest first
    bool m_placing = false;
    QTimer m_more; // builds the next block around the view
    QPointer<QScrollArea> m_area;
};

} // namespace korvane
