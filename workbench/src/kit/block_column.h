#pragma once
// A column of blocks of which only those in view exist as widgets. Two hundred bars are
// thousands of widgets and as many drawings, and every layout pass of the page walks them
// all: the blocks in view are built (those around the view one per event-loop turn, half a
// screen above and one below) from a few kept for reuse; the others are counted by their
// heights alone. Heights start from the subclass's estimate and are corrected as their
// blocks are built; a resize estimates again and refills the blocks in view.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <vector>

class QScrollArea;

namespace korvane {

class BlockColumn : public QWidget {
    Q_OBJECT
public:
    // `spareBlocks`: built blocks kept for reuse beyond those in view.
    explicit BlockColumn(std::size_t spareBlocks, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(BlockColumn)
    ~BlockColumn() override;

    int blockCount() const { return m_count; }
    // Where a block stands, in this widget's coordinates (estimated while it is not built).
    QRect blockRect(int index) const;
    // The number of blocks built (in view or kept for reuse).
    int builtBlocks() const { return static_cast<int>(m_slots.size()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // New content of `count` blocks: the blocks built show earlier content and are filled
    // again as they come into view.
    void reset(int count);
    // The box of a block built for the current content; null otherwise.
    QWidget* builtBox(int index) const;
    // Forgets the heights measured, for a change of every block's height.
    void forgetHeights() { m_measures.clear(); }

    // A new empty box, a child of this column.
    virtual QWidget* makeBox() = 0;
    // Fills a box with a block's content.
    virtual void fillBox(QWidget* box, int index) = 0;
    // A box stops showing a block: it lets go of what it holds.
    virtual void releaseBox(QWidget* box, int index) = 0;
    // The heights of every block at a width, estimated; the blocks built replace theirs by
    // their own.
    virtual std::vector<int> estimateHeights(int width) const = 0;
    // A box was placed and shown; `fresh`: it shows its block for the first time since the
    // block was last out of view.
    virtual void boxPlaced(QWidget* box, int index, bool fresh);
    // The boxes shown, in block order, one pair at a time: for the Tab order of their parts.
    virtual void chainTabs(QWidget* before, QWidget* box);

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Slot {
        QWidget* box = nullptr;
        int index = -1;     // the block it shows, -1 when free
        bool stale = false; // filled for earlier content
        bool fresh = false; // filled since it was last placed
    };
    // Heights of every block at a width and where each starts (one more than blocks, the
    // last being the total).
    struct Measure {
        int width = 0;
        std::vector<int> heights;
        std::vector<int> tops;
    };

    const Measure& measure(int width) const;
    void fill(Slot& s, int index);
    void release(Slot& s);
    void placeBlocks();
    void findScrollArea();
    QRect visibleRect() const;
    QRect wantedRect() const;

    std::size_t m_spareBlocks;
    int m_count = 0;
    std::vector<Slot> m_slots;
    mutable std::vector<Measure> m_measures; // the last widths asked for, oldest first
    bool m_placing = false;
    QTimer m_more; // builds the next block around the view
    QPointer<QScrollArea> m_area;
};

} // namespace korvane
