#pragma once
// The piece file list's view: Qt's list view lays the rows out, paints those in view through
// FileListDelegate and keeps the quantity's editor in place; rows stand 8 px apart under a 14 px
// margin, shown at their full height (the window's column scrolls, not the list). What a plain
// list view lacks is added here: the pointer and the keyboard reach every part of a row (↑ ↓ ✕
// act as buttons, the quantity opens its editor, the handle and the row's body start a drag),
// and a row dropped onto another takes its place through the model's moveRows.

#include <QListView>
#include <QPointer>

class QTimer;

#include <optional>

#include "file_list/file_list_delegate.h"

namespace korvane {

class FileListModel;
class NumberField;

class FileListView final : public QListView {
    Q_OBJECT
public:
    explicit FileListView(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(FileListView)

    FileListDelegate* delegate() const { return m_delegate; }
    // In a narrow window the rows put their buttons under the text.
    void setNarrow(bool narrow);

    // Geometry in the viewport's coordinates: a row without the space below it, and its parts.
    QRect rowRect(int row) const;
    QRect partRect(int row, RowPart part) const;
    // The row at a point, -1 between rows and outside them.
    int rowAt(QPoint pos) const;
    RowPart partAt(QPoint pos, int* row = nullptr) const;
    // ↑ is disabled on the first row, ↓ on the last.
    bool partEnabled(int row, RowPart part) const;
    RowLook rowLook(int row) const;
    // What a press of a button part does: ↑ and ↓ move the row, ✕ removes it.
    void pressPart(int row, RowPart part);

    // The part that has the keyboard focus within the list (the quantity while its editor has
    // it), and whether that focus came from the keyboard (it then shows its ring).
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

    void reset() override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex&, const QEvent*) const override {
        return QItemSelectionModel::NoUpdate; // only a dragged row is selected
    }
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool focusNextPrevChild(bool next) override;

    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int rowCount() const;
    QModelIndex indexOf(int row) const { return model() ? model()->index(row, 0) : QModelIndex(); }
    // The next part that takes the keyboard focus after (row, part), or before it.
    bool stepFocus(int& row, RowPart& part, bool next) const;
    void setFocusRow(int row);
    void setFocusPart(int row, RowPart part, Qt::FocusReason reason);
    void takeFocusQuietly(Qt::FocusReason reason);
    void showFocus();
    void updateHover(QPoint pos);
    void setDropTarget(int row);
    // While a row is dragged near the top or bottom edge of the column's view, the column
    // scrolls a step at a time, so that a row can be dropped anywhere in a long list.
    void followDrag(QPoint pos);
    void stopDragScroll();
    void dragScrollStep();
    void updateRow(int row);
    // Opens the row's editor (closing another's), and gives it the focus when asked.
    NumberField* openEditorAt(int row, Qt::FocusReason reason, bool focus = true);
    void releaseEditor();
    bool editorHasFocus() const;
    bool forwardToEditor(QMouseEvent* event);
    void notifyAccessibleFocus();

    FileListDelegate* m_delegate;

    QPoint m_mousePos;
    bool m_mouseInside = false;
    int m_hoverRow = -1;
    int m_pressRow = -1;
    RowPart m_pressPart = RowPart::None;
    QPoint m_pressPos;
    bool m_dragCandidate = false;
    QPointer<QWidget> m_forwardTarget; // the editor, while the press that opened it goes on

    int m_focusRow = -1; // the view's current row, kept through a rebuild of the rows
    RowPart m_focusPart = RowPart::None;
    bool m_keyboardFocus = false;
    bool m_quietFocus = false; // the focus moves within the list, keep the part
    bool m_spaceDown = false;

    QPointer<NumberField> m_editor;
    int m_editRow = -1;
    bool m_closing = false;

    std::optional<int> m_dragIdx;
    int m_dropTarget = -1;
    QTimer* m_dragScroll;
    QPoint m_dragPos; // the drag's last place, in the column's view
};

} // namespace korvane
