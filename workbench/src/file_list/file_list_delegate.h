#pragma once
// Paints and measures the rows of the piece file list: the handle "⋮⋮ n.", the file name, the
// meta line with its swatch, the warning or error line, then ↑ ↓, the quantity and ✕. The
// quantity is edited in a number field opened over the painted one.

#include <QRect>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>

namespace korvane {

// The parts of a row that the pointer and the keyboard reach.
enum class RowPart { None, Body, Handle, Up, Down, Quantity, QuantityArrows, Remove };

// Where the parts of one row stand, in the row's own coordinates.
struct RowGeometry {
    int height = 0;
    QRect handle;
    QRect name;
    QRect meta; // empty for an unreadable entry
    QRect note; // empty when there is no warning or error line
    QRect up;
    QRect down;
    QRect qtyLabel;
    QRect quantity;
    QRect quantityArrows; // the step arrows at the quantity field's right end
    QRect remove;
};

// How the view shows a row, beyond what the model holds.
struct RowLook {
    RowPart hovered = RowPart::None;
    bool upEnabled = true;
    bool downEnabled = true;
    bool dragging = false;   // the row being dragged: shown at 40 % opacity
    bool dropTarget = false; // under a row drag: accent border
    bool editing = false;    // the quantity's editor stands over the painted field
};

// What a row's height and widths need, whatever the width it is given: measured once per
// rebuild, so that a layout at one more width costs a comparison per row.
struct RowMeasure {
    int handleMax = 0; // the most the handle can take
    int fitsFrom = 0;  // from this text width on, every line surely fits on one line
    int block = 0;     // the text block's height then
    int natural = 0;   // handle, gap and name on one line
};

// A row's widths, whatever the width it is given.
struct RowWidths {
    int natural = 0; // every line on one line
    int minimum = 0;
};

class FileListDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FileListDelegate(QObject* parent = nullptr);
    ~FileListDelegate() override;
    Q_DISABLE_COPY_MOVE(FileListDelegate)

    // In a narrow window the buttons go under the text, at the right end.
    void setNarrow(bool narrow) { m_narrow = narrow; }
    bool narrow() const { return m_narrow; }

    // The parts of the row at this width, measured as they are painted.
    RowGeometry geometry(const QModelIndex& index, int width) const;
    // The row's height at this width. Lines whose wrapping is clear are not laid out:
    // thousands of rows are measured at each rebuild.
    int rowHeight(const QModelIndex& index, int width) const;
    // The same, from the row's measure: without touching its texts when they surely fit.
    RowMeasure measure(const QModelIndex& index) const;
    int rowHeight(const QModelIndex& index, int width, const RowMeasure& measure) const;
    RowWidths widths(const RowMeasure& measure) const;

    // What a style option cannot carry, told by the view: the part of the hovered row under the
    // pointer, and the row a row drag is over.
    void setHoveredPart(RowPart part) { m_hoveredPart = part; }
    void setDropRow(int row) { m_dropRow = row; }
    // The row's look from its option (under the pointer: State_MouseOver; being dragged:
    // State_Selected; its quantity edited: State_Editing) and from what the view told.
    RowLook rowLook(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // Paints the row into `rect` with the given look.
    void paintRow(QPainter* painter, const QRect& rect, const QModelIndex& index, const RowLook& look) const;

    // The text painted on a button (↑, ↓, ✕); empty for the other parts.
    static QString partText(RowPart part);
    // The corner radius of a button, for the keyboard focus ring around it.
    static int partRadius(RowPart part);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    // Whether the editor's text was changed since the quantity was last committed or set.
    static bool editorEdited(const QWidget* editor);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    struct Metrics;
    const Metrics& metrics() const;
    int handleWidth(const QModelIndex& index) const;

    mutable std::unique_ptr<Metrics> m_metrics; // made on first use, once fonts are settled
    mutable std::vector<int> m_handleWidths;    // by place; -1 until measured
    bool m_narrow = false;
    RowPart m_hoveredPart = RowPart::None;
    int m_dropRow = -1;
};

} // namespace korvane
