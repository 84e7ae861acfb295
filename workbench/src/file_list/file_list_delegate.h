#pragma once
// Paints and measures the rows of the piece file list: the handle "⋮⋮ n.", the file name, the
// meta line with its swatch, the warning or error line, then ↑ ↓, the quantity and ✕. The
// quantity is edited in a number field opened over the painted one. A row's cell holds the 8 px
// below it (but the last row's), so that the list view stacks the rows 8 px apart.
//
// Hand-made for a measurement: a row's height is told from its characters' widths where the
// wrapping of its lines is clear, without laying its texts out, since the list view asks every
// row's height at each rebuild and 5 000 rows must build at once.

#include <QRect>
#include <QStyledItemDelegate>

#include <array>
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
    RowPart focused = RowPart::None; // a button with the keyboard focus shows its ring
    bool upEnabled = true;
    bool downEnabled = true;
    bool dragging = false;   // the row being dragged: shown at 40 % opacity
    bool dropTarget = false; // under a row drag: accent border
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

    // The space below each row but the last.
    static constexpr int ROW_SPACING = 8;

    // In a narrow window the buttons go under the text, at the right end.
    void setNarrow(bool narrow) {
        m_narrow = narrow;
        m_heights = {};
    }
    bool narrow() const { return m_narrow; }
    // The rows' texts changed (the list was rebuilt): their measures are taken again.
    void forgetMeasures();

    // The parts of the row at this width, measured as they are painted.
    RowGeometry geometry(const QModelIndex& index, int width) const;
    // The row's height at this width, the space below it left out: what geometry() gives, told
    // without laying its texts out wherever their wrapping is clear, and kept for the width
    // last asked for.
    int rowHeight(const QModelIndex& index, int width) const;
    // The widest of the rows' widths: every line on one line, and the least a row can take.
    RowWidths widths(const QAbstractItemModel& model) const;

    // What a style option cannot carry, told by the view: the part of the hovered row under the
    // pointer, the part of the focused row that has the keyboard focus (shown with its ring when
    // it came from the keyboard), and the row a row drag is over.
    void setHoveredPart(RowPart part) { m_hoveredPart = part; }
    void setFocusPart(RowPart part, bool keyboard) {
        m_focusPart = part;
        m_keyboardFocus = keyboard;
    }
    void setDropRow(int row) { m_dropRow = row; }
    // The row's look from its option (under the pointer: State_MouseOver; being dragged:
    // State_Selected; holding the focus: State_HasFocus) and from what the view told.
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
    // What a row's height and widths need, whatever the width it is given: measured once per
    // rebuild, so that a layout at one more width costs a comparison per row.
    struct Measure {
        int handleMax = 0; // the most the handle can take
        int fitsFrom = 0;  // from this text width on, every line surely fits on one line
        int block = 0;     // the text block's height then
        int natural = 0;   // handle, gap and name on one line
    };
    const Metrics& metrics() const;
    const Measure& measure(const QModelIndex& index) const;
    Measure measureRow(const QModelIndex& index) const;
    int estimatedHeight(const QModelIndex& index, int width) const;
    void paintRing(QPainter* painter, const QRect& rect, const QModelIndex& index, RowPart part) const;
    int handleWidth(const QModelIndex& index) const;

    mutable std::unique_ptr<Metrics> m_metrics; // made on first use, once fonts are settled
    mutable std::vector<int> m_handleWidths;    // by number of digits; -1 until measured
    mutable std::vector<Measure> m_measures;    // by row, once per rebuild
    struct Heights {
        int width = -1;
        std::vector<int> rows; // -1 until measured
    };
    mutable std::array<Heights, 4> m_heights; // at the widths last asked for
    mutable std::size_t m_nextHeights = 0;
    bool m_narrow = false;
    RowPart m_hoveredPart = RowPart::None;
    RowPart m_focusPart = RowPart::None;
    bool m_keyboardFocus = false;
    int m_dropRow = -1;
};

} // namespace korvane
