#pragma once
// The piece file list's view: rows painted by FileListDelegate over a FileListModel, 8 px
// apart under a 14 px margin, shown at their full height (the window's column scrolls, not the
// list). The pointer and the keyboard reach every part of a row: ↑ ↓ ✕ act as buttons, the
// quantity opens its editor, and the handle and the row's body start a drag.

#include <QAbstractItemView>
#include <QPointer>

#include <array>
#include <optional>
#include <vector>

#include "file_list/file_list_delegate.h"

namespace korvane {

class FileListModel;
class NumberField;

class FileListView final : public QAbstractItemView {
    Q_OBJECT
public:
    explicit FileListView(QWidget* parent = nullptr);
    ~FileListView() override;
    Q_DISABLE_COPY_MOVE(FileListView)

    void setModel(QAbstractItemModel* model) override;
    FileListModel* listModel() const { return m_model; }
    FileListDelegate* delegate() const { return m_delegate; }

    // In a narrow window the rows put their buttons under the text.
    void setNarrow(bool narrow);

    // Geometry in the viewport's coordinates.
    QRect rowRect(int row) const;
    QRect partRect(int row, RowPart part) const;
    // The row at a point, -1 between rows and outside them.
    int rowAt(QPoint pos) const;
    RowPart partAt(QPoint pos, int* row = nullptr) const;
    // ↑ is disabled on the first row, ↓ on the last.
    bool partEnabled(int row, RowPart part) const;
    // How the row is painted: its states in the delegate's style option, and what the view told
    // the delegate about the pointer and a row drag.
    QStyleOptionViewItem rowOption(int row) const;
    RowLook rowLook(int row) const;
    // What a click on a button part does: ↑ and ↓ ask for a move, ✕ for the removal.
    void pressPart(int row, RowPart part);

    // The part that has the keyboard focus within the list (the quantity while its editor
    // has it), and whether that focus came from the keyboard (it then shows its ring).
    int focusRow() const { return m_focusRow; }
    RowPart focusPart() const { return m_focusPart; }
    bool keyboardFocus() const { return m_keyboardFocus; }

    // The quantity editor of a row, opened as a click into the field opens it.
    NumberField* quantityEditor(int row);
    NumberField* openEditor() const;
    int editorRow() const;

    // Row dragging: the row being dragged, if any, and the row under the drag.
    std::optional<int> dragIdx() const { return m_dragIdx; }
    int dropTarget() const { return m_dropTarget; }
    void startRowDrag(int row, QPoint hotSpot); // runs the whole drag (returns when it ends)
    void beginRowDrag(int row);                 // the drag's start: dims the row
    void endRowDrag();                          // dropped or cancelled

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;
    void doItemsLayout() override {}

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void moveRequested(int from, int to);
    void removeRequested(int row);

protected:
    QModelIndex moveCursor(CursorAction, Qt::KeyboardModifiers) override { return {}; }
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return 0; }
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = {}) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void startDrag(Qt::DropActions supportedActions) override;
    bool focusNextPrevChild(bool next) override;

    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Row tops and heights at one width.
    struct Layout {
        int width = -1;
        std::vector<int> tops;
        std::vector<int> heights;
        int height = 0;
    };
    const Layout& layoutAt(int width) const;
    // Forgets the row positions, and the rows' measures when their texts changed.
    void invalidateLayout(bool texts = true);
    const RowWidths& widths() const;
    const std::vector<RowMeasure>& rowMeasures() const;
    const RowGeometry& rowGeometry(int row) const;

    int rowCount() const;
    // The next part that takes the keyboard focus after (row, part), or before it.
    bool stepFocus(int& row, RowPart& part, bool next) const;
    void setFocusPart(int row, RowPart part, Qt::FocusReason reason);
    void takeFocusQuietly(Qt::FocusReason reason);
    void ensureFocusVisible();
    void updateHover(QPoint pos);
    void setHover(int row, RowPart part);
    void setDropTarget(int row);
    void updateRow(int row);
    NumberField* openEditorAt(int row, Qt::FocusReason reason);
    void releaseEditor(QWidget* editor);
    void placeEditor();
    bool editorHasFocus() const;
    bool forwardToEditor(QMouseEvent* event);
    QPixmap rowPixmap(int row) const;
    void notifyAccessibleFocus();

    FileListModel* m_model = nullptr;
    FileListDelegate* m_delegate;
    mutable std::array<Layout, 4> m_layouts;    // the widths last asked for
    mutable std::vector<RowMeasure> m_measures; // once per rebuild
    mutable std::size_t m_nextLayout = 0;
    mutable RowWidths m_widths; // the widest of the rows'
    mutable bool m_widthsValid = false;
    mutable int m_geometryRow = -1; // the last row whose parts were measured
    mutable int m_geometryWidth = -1;
    mutable RowGeometry m_geometry;

    int m_hoverRow = -1;
    RowPart m_hoverPart = RowPart::None;
    QPoint m_mousePos;
    bool m_mouseInside = false;
    int m_pressRow = -1;
    RowPart m_pressPart = RowPart::None;
    QPoint m_pressPos;
    bool m_dragCandidate = false;
    QPointer<QWidget> m_forwardTarget; // the editor's part a click opened it with

    int m_focusRow = -1;
    RowPart m_focusPart = RowPart::None;
    bool m_keyboardFocus = false;
    bool m_quietFocus = false; // the focus moves within the list, keep the part
    bool m_spaceDown = false;

    QPointer<NumberField> m_editor;
    int m_editRow = -1;

    std::optional<int> m_dragIdx;
    int m_dropTarget = -1;
};

} // namespace korvane
