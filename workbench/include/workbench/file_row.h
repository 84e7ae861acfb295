#pragma once
// One row of the piece file list: handle, file name, meta, warning or error line, then the
// arrows, the quantity and the remove button. Rows are reused from one rebuild to the next.

#include <QWidget>

#include <cstdint>

#include <core/plan/file_entry.h>
#include <core/units/units.h>

namespace korvane {

class FilePanel;
class NumberField;
class RowButton;
class TextLine;

class FileRow final : public QWidget {
    Q_OBJECT
public:
    explicit FileRow(FilePanel* panel, QWidget* parent);
    Q_DISABLE_COPY_MOVE(FileRow)

    // Shows entry `index` of a list of `count` entries.
    void setEntry(int index, int count, const FileEntry& entry, Unit unit);
    void setNarrow(bool narrow);
    // Rows are made after the parameters: their controls are put back in the Tab order of
    // the column, after `before`.
    void placeInTabOrderAfter(QWidget* before);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setDragging(bool dragging);
    void setDropTarget(bool on);
    bool isDropTarget() const { return m_dropTarget; }
    bool isDragging() const { return m_dragging; }

    int index() const { return m_index; }
    int entryId() const { return m_entryId; }

    TextLine* handle() const { return m_handle; }
    TextLine* nameLine() const { return m_name; }
    TextLine* metaLine() const { return m_meta; }
    // The warning line (ignored blocks) or the error line (unreadable entry); null when none.
    TextLine* noteLine() const;
    RowButton* upButton() const { return m_up; }
    RowButton* downButton() const { return m_down; }
    RowButton* removeButton() const { return m_remove; }
    NumberField* quantityField() const { return m_qty; }

    // Reads the quantity field, shows the quantity it gives and reports it.
    void commitQuantity();

signals:
    void moveRequested(int from, int to);
    void removeRequested(int index);
    void quantityCommitted(int index, int entryId, std::int64_t qty);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TextLine* ensureNote(bool error);
    int rightWidth() const;
    int rightHeight() const;
    int textWidth(int width) const;
    int blockHeight(int textWidth) const;
    QList<TextLine*> textLines() const;
    void relayout();

    FilePanel* m_panel;
    TextLine* m_handle = nullptr;
    TextLine* m_name = nullptr;
    TextLine* m_meta = nullptr;
    TextLine* m_warn = nullptr;
    TextLine* m_err = nullptr;
    TextLine* m_qtyLabel = nullptr;
    bool m_narrow = false;
    RowButton* m_up = nullptr;
    RowButton* m_down = nullptr;
    NumberField* m_qty = nullptr;
    RowButton* m_remove = nullptr;
    int m_index = -1;
    int m_entryId = 0;
    bool m_dragging = false;
    bool m_dropTarget = false;
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_qtyEdited = false; // typed into since the last commit
};

// The meta line of a readable entry: piece, length, profile and its angle cuts.
QString metaText(const Piece& piece, Unit unit);

} // namespace korvane
