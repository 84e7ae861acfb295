#include "file_list/file_list_view.h"

#include <QAccessible>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <array>

#include "file_list/file_list_accessible.h"
#include "file_list/file_list_model.h"
#include "kit/number_field.h"

namespace korvane {
namespace {

constexpr int TOP_MARGIN = 14; // under the drop zone
constexpr int GAP = FileListDelegate::ROW_SPACING;

constexpr std::array<RowPart, 4> FOCUS_ORDER = {RowPart::Up, RowPart::Down, RowPart::Quantity,
                                                RowPart::Remove};

bool isButton(RowPart part) {
    return part == RowPart::Up || part == RowPart::Down || part == RowPart::Remove;
}

bool isKeyboardReason(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

// A drag this close to the column view's top or bottom edge scrolls it; the closer, the
// faster, up to a step every tick.
constexpr int DRAG_SCROLL_EDGE = 40;
constexpr int DRAG_SCROLL_MAX_STEP = 24;
constexpr int DRAG_SCROLL_TICK_MS = 30;

QScrollArea* column(const QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p))
            return area;
    return nullptr;
}

} // namespace

FileListView::FileListView(QWidget* parent)
    : QListView(parent)
    , m_delegate(new FileListDelegate(this))
    , m_dragScroll(new QTimer(this)) {
    installFileListAccessibility();
    m_dragScroll->setInterval(DRAG_SCROLL_TICK_MS);
    connect(m_dragScroll, &QTimer::timeout, this, &FileListView::dragScrollStep);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, TOP_MARGIN, 0, 0);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setUniformItemSizes(false);
    setLayoutMode(SinglePass);
    setAutoScroll(false);
    setDropIndicatorShown(false);
    setTabKeyNavigation(false);
    // The list takes the focus by Tab; a click focuses the button it presses, as buttons do,
    // and a click elsewhere on a row leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // The window's focus ring stays off the list: the list draws its own around a part.
    setProperty("ownFocusRing", true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int FileListView::rowCount() const {
    return model() ? model()->rowCount() : 0;
}

// ---- Layout ----------------------------------------------------------------------------------

int FileListView::heightForWidth(int width) const {
    // The rows' heights at this width (the delegate keeps them), as the list view lays them out.
    int height = TOP_MARGIN;
    for (int row = 0; row < rowCount(); ++row)
        height += m_delegate->rowHeight(indexOf(row), width) + GAP;
    return rowCount() ? height - GAP : 0;
}

QSize FileListView::sizeHint() const {
    // The list fills the panel's width: once laid out, it prefers the width it has (measuring
    // thousands of rows at one more width costs as much as the layout itself).
    const int preferred =
        testAttribute(Qt::WA_Resized) && width() > 0 ? width() : m_delegate->widths(*model()).natural;
    return {preferred, heightForWidth(preferred)};
}

QSize FileListView::minimumSizeHint() const {
    return {model() ? m_delegate->widths(*model()).minimum : 0, 0};
}

void FileListView::setNarrow(bool narrow) {
    if (narrow == m_delegate->narrow())
        return;
    m_delegate->setNarrow(narrow);
    scheduleDelayedItemsLayout();
    executeDelayedItemsLayout();
    updateGeometry();
}

void FileListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // The rows' heights follow the width: laid out again at once, not after a delay.
    if (event->size().width() != event->oldSize().width()) {
        scheduleDelayedItemsLayout();
        executeDelayedItemsLayout();
    }
    if (m_mouseInside)
        updateHover(m_mousePos);
}

QRect FileListView::rowRect(int row) const {
    QRect r = row >= 0 && row < rowCount() ? visualRect(indexOf(row)) : QRect();
    if (r.isValid() && row < rowCount() - 1)
        r.setHeight(r.height() - GAP);
    return r;
}

QRect FileListView::partRect(int row, RowPart part) const {
    const QRect r = rowRect(row);
    if (r.isNull() || part == RowPart::None)
        return {};
    if (part == RowPart::Body)
        return r;
    const RowGeometry g = m_delegate->geometry(indexOf(row), r.width());
    const QRect local = part == RowPart::Handle           ? g.handle
                        : part == RowPart::Up             ? g.up
                        : part == RowPart::Down           ? g.down
                        : part == RowPart::Quantity       ? g.quantity
                        : part == RowPart::QuantityArrows ? g.quantityArrows
                                                          : g.remove;
    return local.translated(r.topLeft());
}

int FileListView::rowAt(QPoint pos) const {
    const int row = indexAt(pos).row();
    return row >= 0 && rowRect(row).contains(pos) ? row : -1;
}

RowPart FileListView::partAt(QPoint pos, int* rowOut) const {
    const int row = rowAt(pos);
    if (rowOut)
        *rowOut = row;
    if (row < 0)
        return RowPart::None;
    for (RowPart part : {RowPart::Up, RowPart::Down, RowPart::QuantityArrows, RowPart::Quantity,
                         RowPart::Remove, RowPart::Handle})
        if (partRect(row, part).contains(pos))
            return part;
    return RowPart::Body;
}

bool FileListView::partEnabled(int row, RowPart part) const {
    const int count = rowCount();
    if (row < 0 || row >= count)
        return false;
    if (part == RowPart::Up)
        return row > 0;
    if (part == RowPart::Down)
        return row < count - 1;
    return part != RowPart::None;
}

RowLook FileListView::rowLook(int row) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = rowRect(row);
    const QModelIndex index = indexOf(row);
    option.state.setFlag(QStyle::State_MouseOver, row == m_hoverRow);
    option.state.setFlag(QStyle::State_Selected, selectionModel()->isSelected(index));
    option.state.setFlag(QStyle::State_HasFocus, hasFocus() && index == currentIndex());
    return m_delegate->rowLook(option, index);
}

QVariant FileListView::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Where the keyboard focus stands, so that the scrolling column brings it into view.
    if (query == Qt::ImCursorRectangle) {
        const QRect part = partRect(focusRow(), m_focusPart);
        return (part.isValid() ? part : rowRect(0)).translated(viewport()->pos());
    }
    return QListView::inputMethodQuery(query);
}

// ---- Model changes ---------------------------------------------------------------------------

void FileListView::reset() {
    // The rows stay where they are and show other entries, as the row widgets of a rebuilt
    // list would: the editor, the focus and the pointer keep their row.
    const int focusRow = this->focusRow();
    const int editRow = editorRow();
    const bool editorFocused = editorHasFocus();
    if (editorFocused)
        takeFocusQuietly(Qt::OtherFocusReason);
    m_editor = nullptr; // Qt's reset lets every editor go
    QListView::reset();
    m_delegate->forgetMeasures();
    const int count = rowCount();
    setFocusRow(focusRow >= 0 && count > 0 ? std::min(focusRow, count - 1) : -1);
    if (m_dropTarget >= count)
        setDropTarget(-1);
    if (count == 0) {
        m_focusPart = RowPart::None;
    } else if (focusRow >= 0 && !partEnabled(this->focusRow(), m_focusPart)) {
        // A button that went disabled hands the focus on, as a disabled widget does.
        int row = this->focusRow();
        RowPart part = m_focusPart;
        if (stepFocus(row, part, true) || stepFocus(row, part, false)) {
            if (hasFocus())
                setFocusPart(row, part, m_keyboardFocus ? Qt::TabFocusReason : Qt::OtherFocusReason);
            else {
                setFocusRow(row);
                m_focusPart = part;
            }
        }
    }
    if (editRow >= 0 && editRow < count)
        openEditorAt(editRow, Qt::OtherFocusReason, editorFocused);
    else if (hasFocus() && m_focusPart == RowPart::Quantity)
        openEditorAt(this->focusRow(), m_keyboardFocus ? Qt::TabFocusReason : Qt::OtherFocusReason);
    showFocus();
    if (m_mouseInside)
        updateHover(m_mousePos);
    updateGeometry();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder); // rows came, went or changed
        QAccessible::updateAccessibility(&event);
    }
}

void FileListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    if (m_editRow >= start && m_editRow <= end)
        releaseEditor();
    QListView::rowsAboutToBeRemoved(parent, start, end);
    m_delegate->forgetMeasures();
    updateGeometry();
}

void FileListView::updateRow(int row) {
    if (row >= 0 && row < rowCount())
        update(indexOf(row));
}

// ---- Pointer ---------------------------------------------------------------------------------

bool FileListView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
        m_mouseInside = true;
        break;
    case QEvent::Leave:
        m_mouseInside = false;
        m_hoverRow = -1;
        m_delegate->setHoveredPart(RowPart::None);
        viewport()->unsetCursor();
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void FileListView::updateHover(QPoint pos) {
    m_mousePos = pos;
    int row = -1;
    const RowPart part = partAt(pos, &row);
    m_delegate->setHoveredPart(part);
    updateRow(std::exchange(m_hoverRow, row));
    updateRow(row);
    // Disabled arrows show the not-allowed pointer; the quantity's text the text cursor.
    switch (part) {
    case RowPart::Handle:
        viewport()->setCursor(Qt::OpenHandCursor);
        break;
    case RowPart::Up:
    case RowPart::Down:
        viewport()->setCursor(partEnabled(row, part) ? Qt::ArrowCursor : Qt::ForbiddenCursor);
        break;
    case RowPart::Quantity:
        viewport()->setCursor(Qt::IBeamCursor);
        break;
    case RowPart::QuantityArrows:
    case RowPart::Remove:
        viewport()->setCursor(Qt::ArrowCursor);
        break;
    default:
        viewport()->unsetCursor();
        break;
    }
}

void FileListView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    m_mousePos = pos;
    m_pressRow = -1;
    m_pressPart = RowPart::None;
    m_dragCandidate = false;
    int row = -1;
    const RowPart part = event->button() == Qt::LeftButton ? partAt(pos, &row) : RowPart::None;
    if (row < 0) {
        event->ignore();
        return;
    }
    event->accept();
    if (isButton(part) && partEnabled(row, part)) {
        m_pressRow = row;
        m_pressPart = part;
        setFocusPart(row, part, Qt::MouseFocusReason);
    } else if (part == RowPart::Quantity || part == RowPart::QuantityArrows) {
        // The editor opens under the pointer and takes the click itself: it places the text
        // cursor, or steps.
        if (NumberField* editor = openEditorAt(row, Qt::MouseFocusReason)) {
            m_forwardTarget = editor->childAt(editor->mapFrom(viewport(), pos));
            if (!m_forwardTarget)
                m_forwardTarget = editor;
            forwardToEditor(event);
        }
    } else {
        // The handle, the texts, a disabled arrow and the row's padding start a drag.
        m_pressRow = row;
        m_pressPos = pos;
        m_dragCandidate = true;
    }
}

bool FileListView::forwardToEditor(QMouseEvent* event) {
    if (!m_forwardTarget)
        return false;
    const QPointF at = m_forwardTarget->mapFrom(viewport(), event->position().toPoint());
    QMouseEvent copy(event->type(), at, event->globalPosition(), event->button(), event->buttons(),
                     event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(m_forwardTarget, &copy);
    return true;
}

void FileListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_forwardTarget && (event->buttons() & Qt::LeftButton)) {
        forwardToEditor(event);
    } else if (m_dragCandidate && (event->buttons() & Qt::LeftButton)) {
        if ((pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragCandidate = false;
            const int row = std::exchange(m_pressRow, -1);
            startRowDrag(row, pos - rowRect(row).topLeft());
        }
    } else if (event->buttons() == Qt::NoButton) {
        QListView::mouseMoveEvent(event); // the row under the pointer, as Qt keeps it
        updateHover(pos);
    }
}

void FileListView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_forwardTarget) {
        forwardToEditor(event);
        m_forwardTarget = nullptr;
        return;
    }
    const int pressRow = std::exchange(m_pressRow, -1);
    const RowPart pressedPart = std::exchange(m_pressPart, RowPart::None);
    m_dragCandidate = false;
    int row = -1;
    // A button acts when the pointer is released over it.
    if (event->button() == Qt::LeftButton && isButton(pressedPart) && partAt(pos, &row) == pressedPart &&
        row == pressRow)
        pressPart(row, pressedPart);
    if (event->buttons() == Qt::NoButton)
        updateHover(pos);
}

void FileListView::pressPart(int row, RowPart part) {
    if (!partEnabled(row, part) || !model())
        return;
    // The model moves or removes the row and asks the window to do the same.
    if (part == RowPart::Up)
        model()->moveRow(QModelIndex(), row, QModelIndex(), row - 1);
    else if (part == RowPart::Down)
        model()->moveRow(QModelIndex(), row, QModelIndex(), row + 2);
    else if (part == RowPart::Remove)
        model()->removeRow(row);
}

// ---- Keyboard --------------------------------------------------------------------------------

bool FileListView::stepFocus(int& row, RowPart& part, bool next) const {
    const int count = rowCount();
    if (count == 0)
        return false;
    int r = row;
    int k = static_cast<int>(std::find(FOCUS_ORDER.begin(), FOCUS_ORDER.end(), part) - FOCUS_ORDER.begin());
    const int parts = static_cast<int>(FOCUS_ORDER.size());
    if (r < 0 || r >= count || k == parts) {
        // From outside the list: its first part, or its last.
        r = next ? 0 : count - 1;
        k = next ? -1 : parts;
    }
    for (;;) {
        k += next ? 1 : -1;
        if (k == parts) {
            k = 0;
            ++r;
        } else if (k < 0) {
            k = parts - 1;
            --r;
        }
        if (r < 0 || r >= count)
            return false;
        if (partEnabled(r, FOCUS_ORDER[static_cast<std::size_t>(k)])) {
            row = r;
            part = FOCUS_ORDER[static_cast<std::size_t>(k)];
            return true;
        }
    }
}

bool FileListView::editorHasFocus() const {
    return m_editor && m_editor->hasFocus();
}

void FileListView::takeFocusQuietly(Qt::FocusReason reason) {
    m_quietFocus = true;
    setFocus(reason);
    m_quietFocus = false;
}

void FileListView::showFocus() {
    m_delegate->setFocusPart(m_focusPart, m_keyboardFocus);
    viewport()->update();
}

void FileListView::setFocusRow(int row) {
    m_focusRow = row;
    setCurrentIndex(indexOf(row)); // the row the option says has the focus
}

void FileListView::setFocusPart(int row, RowPart part, Qt::FocusReason reason) {
    setFocusRow(row);
    m_focusPart = part;
    m_keyboardFocus = isKeyboardReason(reason);
    if (part == RowPart::Quantity) {
        openEditorAt(row, reason);
    } else {
        takeFocusQuietly(reason);
        if (m_editor && m_editRow != row && !m_editor->hasFocus())
            releaseEditor();
    }
    showFocus();
    if (m_keyboardFocus) {
        if (QScrollArea* area = column(this))
            area->ensureWidgetVisible(editorHasFocus() ? static_cast<QWidget*>(m_editor.data()) : this);
    }
    notifyAccessibleFocus();
}

bool FileListView::focusNextPrevChild(bool next) {
    if (!hasFocus() && !editorHasFocus())
        return QWidget::focusNextPrevChild(next);
    int row = editorHasFocus() ? m_editRow : focusRow();
    RowPart part = editorHasFocus() ? RowPart::Quantity : m_focusPart;
    if (stepFocus(row, part, next)) {
        setFocusPart(row, part, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    // Past the first or the last part: the focus leaves the list, from the list itself.
    if (editorHasFocus())
        takeFocusQuietly(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return QWidget::focusNextPrevChild(next);
}

void FileListView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (!m_quietFocus) {
        const Qt::FocusReason reason = event->reason();
        m_keyboardFocus = isKeyboardReason(reason);
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || focusRow() < 0 ||
            !partEnabled(focusRow(), m_focusPart) || m_focusPart == RowPart::Quantity) {
            // Coming in by Tab: the first part that takes the focus; by Shift+Tab: the last.
            int row = -1;
            RowPart part = RowPart::None;
            if (stepFocus(row, part, reason != Qt::BacktabFocusReason)) {
                setFocusRow(row);
                m_focusPart = part;
                if (part == RowPart::Quantity) {
                    openEditorAt(row, reason);
                    return;
                }
            }
        }
        notifyAccessibleFocus();
    }
    showFocus();
}

void FileListView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    m_spaceDown = false;
    viewport()->update();
}

void FileListView::keyPressEvent(QKeyEvent* event) {
    const bool onButton = isButton(m_focusPart) && partEnabled(focusRow(), m_focusPart);
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Select:
        // As a button: pressed on the key's press, acting on its release.
        if (onButton) {
            if (!event->isAutoRepeat())
                m_spaceDown = true;
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onButton) {
            event->accept();
            pressPart(focusRow(), m_focusPart);
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The arrow keys go from button to button, as they do between buttons.
        event->accept();
        focusNextPrevChild(event->key() == Qt::Key_Right);
        return;
    default:
        break;
    }
    // Anything else (the column's scrolling keys) goes to the window.
    event->ignore();
}

void FileListView::keyReleaseEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) && !event->isAutoRepeat() &&
        m_spaceDown) {
        m_spaceDown = false;
        event->accept();
        pressPart(focusRow(), m_focusPart);
        return;
    }
    event->ignore();
}

void FileListView::notifyAccessibleFocus() {
    if (!QAccessible::isActive() || !hasFocus())
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

// ---- Quantity editor -------------------------------------------------------------------------

NumberField* FileListView::openEditor() const {
    return m_editor;
}

int FileListView::editorRow() const {
    return m_editor ? m_editRow : -1;
}

NumberField* FileListView::quantityEditor(int row) {
    return openEditorAt(row, Qt::MouseFocusReason);
}

NumberField* FileListView::openEditorAt(int row, Qt::FocusReason reason, bool focus) {
    if (row < 0 || row >= rowCount())
        return nullptr;
    if (focus) {
        setFocusRow(row);
        m_focusPart = RowPart::Quantity;
        m_keyboardFocus = isKeyboardReason(reason);
        showFocus();
    }
    if (m_editor && m_editRow != row) {
        // The other row's field is left: its changed text counts first.
        if (FileListDelegate::editorEdited(m_editor))
            commitData(m_editor);
        releaseEditor();
    }
    if (!m_editor) {
        // Kept open by the view (a persistent editor) until the focus leaves it.
        openPersistentEditor(indexOf(row));
        m_editor = qobject_cast<NumberField*>(indexWidget(indexOf(row)));
        if (!m_editor)
            return nullptr;
        m_editRow = row;
        // In the Tab order the field stands where the list does.
        QWidget::setTabOrder(this, m_editor);
    }
    if (focus)
        m_editor->setFocus(reason);
    return m_editor;
}

void FileListView::releaseEditor() {
    QPointer<NumberField> editor = std::exchange(m_editor, nullptr);
    const int row = std::exchange(m_editRow, -1);
    if (!editor)
        return;
    // The list keeps the focus if the field had it (hiding it would hand it on).
    if (editor->hasFocus())
        takeFocusQuietly(Qt::OtherFocusReason);
    if (editor == m_forwardTarget || editor->isAncestorOf(m_forwardTarget))
        m_forwardTarget = nullptr;
    m_closing = true;
    closePersistentEditor(indexOf(row));
    m_closing = false;
}

void FileListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint) {
    // The delegate closes the field when the focus leaves it.
    if (!m_closing && editor == m_editor)
        releaseEditor();
}

// ---- Row dragging ----------------------------------------------------------------------------

void FileListView::startRowDrag(int row, QPoint hotSpot) {
    if (row < 0 || row >= rowCount())
        return;
    QMimeData* mime = model()->mimeData({indexOf(row)});
    if (!mime)
        return;
    // The row as the drag shows it: whole, without the pointer's look, on the window's ground.
    const QRect r = rowRect(row);
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(r.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(palette().color(QPalette::Window));
    {
        QPainter painter(&pixmap);
        RowLook look = rowLook(row);
        look.hovered = RowPart::None;
        look.focused = RowPart::None;
        m_delegate->paintRow(&painter, QRect(QPoint(0, 0), r.size()), indexOf(row), look);
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(pixmap);
    drag->setHotSpot(hotSpot);
    beginRowDrag(row);
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    endRowDrag();
}

void FileListView::beginRowDrag(int row) {
    // The dragged row is the selected one.
    m_dragIdx = row;
    selectionModel()->select(indexOf(row), QItemSelectionModel::ClearAndSelect);
}

void FileListView::endRowDrag() {
    stopDragScroll();
    m_dragIdx.reset();
    setDropTarget(-1);
    selectionModel()->clearSelection();
    viewport()->update();
}

void FileListView::setDropTarget(int row) {
    if (row == m_dropTarget)
        return;
    updateRow(std::exchange(m_dropTarget, row));
    m_delegate->setDropRow(row);
    updateRow(row);
}

// Rows take only drags of rows of this list, never files; a drop lands on a row, not between.
void FileListView::dragEnterEvent(QDragEnterEvent* event) {
    if (!m_dragIdx || !event->mimeData() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    setDropTarget(rowAt(event->position().toPoint()));
    followDrag(event->position().toPoint());
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
    if (m_dragIdx)
        followDrag(event->position().toPoint());
    const int row = m_dragIdx ? rowAt(event->position().toPoint()) : -1;
    if (row < 0 || !model()->canDropMimeData(event->mimeData(), Qt::MoveAction, -1, -1, indexOf(row))) {
        setDropTarget(-1);
        event->ignore();
        return;
    }
    setDropTarget(row);
    event->setDropAction(Qt::MoveAction);
    event->accept(rowRect(row));
}

void FileListView::dragLeaveEvent(QDragLeaveEvent* event) {
    stopDragScroll();
    setDropTarget(-1);
    event->accept();
}

void FileListView::dropEvent(QDropEvent* event) {
    stopDragScroll();
    setDropTarget(-1);
    const int row = m_dragIdx ? rowAt(event->position().toPoint()) : -1;
    const auto* list = qobject_cast<FileListModel*>(model());
    if (row < 0 || !list || list->draggedRow(event->mimeData()) != *m_dragIdx ||
        !list->canDropMimeData(event->mimeData(), Qt::MoveAction, -1, -1, indexOf(row))) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The row takes the place of the row it was dropped onto.
    model()->dropMimeData(event->mimeData(), Qt::MoveAction, -1, -1, indexOf(row));
}

// `pos`: the drag's place in this view's viewport.
void FileListView::followDrag(QPoint pos) {
    QScrollArea* area = column(this);
    if (!area) {
        stopDragScroll();
        return;
    }
    m_dragPos = area->viewport()->mapFromGlobal(viewport()->mapToGlobal(pos));
    const int height = area->viewport()->height();
    const bool nearEdge = m_dragPos.y() < DRAG_SCROLL_EDGE || m_dragPos.y() >= height - DRAG_SCROLL_EDGE;
    if (nearEdge && !m_dragScroll->isActive())
        m_dragScroll->start();
    else if (!nearEdge)
        m_dragScroll->stop();
}

void FileListView::stopDragScroll() {
    m_dragScroll->stop();
}

void FileListView::dragScrollStep() {
    QScrollArea* area = column(this);
    if (!area || !m_dragIdx) {
        stopDragScroll();
        return;
    }
    const int height = area->viewport()->height();
    const int y = m_dragPos.y();
    const int depth = y < DRAG_SCROLL_EDGE ? DRAG_SCROLL_EDGE - y : y - (height - DRAG_SCROLL_EDGE) + 1;
    const int step = std::clamp(depth * DRAG_SCROLL_MAX_STEP / DRAG_SCROLL_EDGE, 2, DRAG_SCROLL_MAX_STEP);
    QScrollBar* bar = area->verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + (y < DRAG_SCROLL_EDGE ? -step : step));
    if (bar->value() == before)
        return; // at the end: nothing moves until the drag does
    // The pointer stays put while the rows pass under it: the row under it is the target.
    const QPoint under = viewport()->mapFromGlobal(area->viewport()->mapToGlobal(m_dragPos));
    const int row = viewport()->rect().contains(under) ? rowAt(under) : -1;
    if (row >= 0)
        setDropTarget(row);
}

} // namespace korvane
