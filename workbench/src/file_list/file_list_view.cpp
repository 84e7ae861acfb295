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
#include <QToolTip>

#include <algorithm>

#include <report/theme.h>
#include "file_list/file_list_accessible.h"
#include "file_list/file_list_model.h"
#include "kit/number_field.h"
#include "kit/style.h"

namespace korvane {
namespace {

constexpr int TOP_MARGIN = 14; // under the drop zone
constexpr int ROW_SPACING = 8;
// The keyboard focus ring: 2 px wide, 2 px outside the button's edge.
constexpr int RING_OFFSET = 2;
constexpr int RING_WIDTH = 2;

constexpr std::array<RowPart, 4> FOCUS_ORDER = {RowPart::Up, RowPart::Down, RowPart::Quantity,
                                                RowPart::Remove};

bool isButton(RowPart part) {
    return part == RowPart::Up || part == RowPart::Down || part == RowPart::Remove;
}

bool isKeyboardReason(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

} // namespace

FileListView::FileListView(QWidget* parent)
    : QAbstractItemView(parent)
    , m_delegate(new FileListDelegate(this)) {
    installFileListAccessibility();
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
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
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // The window's focus ring stays off the list: the list draws its own around a part.
    setProperty("ownFocusRing", true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

FileListView::~FileListView() = default;

void FileListView::setModel(QAbstractItemModel* model) {
    m_model = qobject_cast<FileListModel*>(model);
    QAbstractItemView::setModel(model);
    invalidateLayout();
}

int FileListView::rowCount() const {
    return model() ? model()->rowCount() : 0;
}

// ---- Layout ----------------------------------------------------------------------------------

void FileListView::invalidateLayout(bool texts) {
    for (Layout& l : m_layouts)
        l = Layout{};
    m_geometryRow = -1;
    m_widthsValid = false;
    if (texts)
        m_measures.clear();
}

const FileListView::Layout& FileListView::layoutAt(int width) const {
    for (const Layout& l : m_layouts)
        if (l.width == width)
            return l;
    Layout& l = m_layouts[m_nextLayout];
    m_nextLayout = (m_nextLayout + 1) % m_layouts.size();
    l = Layout{};
    l.width = width;
    const int count = rowCount();
    l.tops.resize(static_cast<std::size_t>(count));
    l.heights.resize(static_cast<std::size_t>(count));
    const std::vector<RowMeasure>& measures = rowMeasures();
    int y = TOP_MARGIN;
    for (int i = 0; i < count; ++i) {
        const int height =
            m_delegate->rowHeight(model()->index(i, 0), width, measures[static_cast<std::size_t>(i)]);
        l.tops[static_cast<std::size_t>(i)] = y;
        l.heights[static_cast<std::size_t>(i)] = height;
        y += height + ROW_SPACING;
    }
    l.height = count ? y - ROW_SPACING : 0;
    return l;
}

const std::vector<RowMeasure>& FileListView::rowMeasures() const {
    const auto count = static_cast<std::size_t>(rowCount());
    if (m_measures.size() != count) {
        m_measures.clear();
        m_measures.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            m_measures.push_back(m_delegate->measure(model()->index(static_cast<int>(i), 0)));
    }
    return m_measures;
}

const RowWidths& FileListView::widths() const {
    if (!m_widthsValid) {
        m_widths = RowWidths{};
        for (const RowMeasure& measure : rowMeasures()) {
            const RowWidths w = m_delegate->widths(measure);
            m_widths.natural = std::max(m_widths.natural, w.natural);
            m_widths.minimum = std::max(m_widths.minimum, w.minimum);
        }
        m_widthsValid = true;
    }
    return m_widths;
}

int FileListView::heightForWidth(int width) const {
    return layoutAt(width).height;
}

QSize FileListView::sizeHint() const {
    // The list fills the panel's width: once laid out, it prefers the width it has. The
    // panels' layouts ask for the height at their preferred widths, and measuring thousands
    // of rows at one more width (a narrow one wraps every meta line) would cost as much as the
    // layout itself; at the width it has, the layout is already made.
    const int preferred = testAttribute(Qt::WA_Resized) && width() > 0 ? width() : widths().natural;
    return {preferred, heightForWidth(preferred)};
}

QSize FileListView::minimumSizeHint() const {
    return {widths().minimum, 0};
}

void FileListView::setNarrow(bool narrow) {
    if (narrow == m_delegate->narrow())
        return;
    m_delegate->setNarrow(narrow);
    invalidateLayout(false);
    updateGeometry();
    placeEditor();
    viewport()->update();
}

QRect FileListView::rowRect(int row) const {
    const Layout& l = layoutAt(viewport()->width());
    if (row < 0 || row >= static_cast<int>(l.tops.size()))
        return {};
    return {0, l.tops[static_cast<std::size_t>(row)], l.width, l.heights[static_cast<std::size_t>(row)]};
}

const RowGeometry& FileListView::rowGeometry(int row) const {
    const int width = viewport()->width();
    if (row != m_geometryRow || width != m_geometryWidth) {
        m_geometry = m_delegate->geometry(model()->index(row, 0), width);
        m_geometryRow = row;
        m_geometryWidth = width;
    }
    return m_geometry;
}

QRect FileListView::partRect(int row, RowPart part) const {
    const QRect r = rowRect(row);
    if (r.isNull())
        return {};
    const RowGeometry& g = rowGeometry(row);
    QRect local;
    switch (part) {
    case RowPart::Body:
        return r;
    case RowPart::Handle:
        local = g.handle;
        break;
    case RowPart::Up:
        local = g.up;
        break;
    case RowPart::Down:
        local = g.down;
        break;
    case RowPart::Quantity:
        local = g.quantity;
        break;
    case RowPart::QuantityArrows:
        local = g.quantityArrows;
        break;
    case RowPart::Remove:
        local = g.remove;
        break;
    case RowPart::None:
        return {};
    }
    return local.translated(r.topLeft());
}

int FileListView::rowAt(QPoint pos) const {
    const Layout& l = layoutAt(viewport()->width());
    if (pos.x() < 0 || pos.x() >= l.width)
        return -1;
    const auto it = std::upper_bound(l.tops.begin(), l.tops.end(), pos.y());
    if (it == l.tops.begin())
        return -1;
    const auto row = static_cast<std::size_t>(it - l.tops.begin() - 1);
    return pos.y() < l.tops[row] + l.heights[row] ? static_cast<int>(row) : -1;
}

RowPart FileListView::partAt(QPoint pos, int* rowOut) const {
    const int row = rowAt(pos);
    if (rowOut)
        *rowOut = row;
    if (row < 0)
        return RowPart::None;
    const QPoint local = pos - rowRect(row).topLeft();
    const RowGeometry& g = rowGeometry(row);
    if (g.up.contains(local))
        return RowPart::Up;
    if (g.down.contains(local))
        return RowPart::Down;
    if (g.quantityArrows.contains(local))
        return RowPart::QuantityArrows;
    if (g.quantity.contains(local))
        return RowPart::Quantity;
    if (g.remove.contains(local))
        return RowPart::Remove;
    if (g.handle.contains(local))
        return RowPart::Handle;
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

QStyleOptionViewItem FileListView::rowOption(int row) const {
    // The row's states, for the delegate: under the pointer, being dragged, its quantity edited.
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.widget = this;
    option.rect = rowRect(row);
    option.state.setFlag(QStyle::State_MouseOver, row == m_hoverRow);
    option.state.setFlag(QStyle::State_Selected, m_dragIdx && *m_dragIdx == row);
    option.state.setFlag(QStyle::State_Editing, m_editor && m_editRow == row);
    return option;
}

RowLook FileListView::rowLook(int row) const {
    return m_delegate->rowLook(rowOption(row), model()->index(row, 0));
}

QRect FileListView::visualRect(const QModelIndex& index) const {
    return index.isValid() ? rowRect(index.row()) : QRect();
}

QModelIndex FileListView::indexAt(const QPoint& point) const {
    const int row = rowAt(point);
    return row >= 0 ? model()->index(row, 0) : QModelIndex();
}

void FileListView::scrollTo(const QModelIndex& index, ScrollHint) {
    // The list shows all its rows: the window's column is what scrolls.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            const QRect r = visualRect(index);
            if (r.isValid() && area->widget()) {
                const QPoint at = viewport()->mapTo(area->widget(), r.center());
                area->ensureVisible(at.x(), at.y(), r.width() / 2, r.height() / 2);
            }
            return;
        }
    }
}

QVariant FileListView::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Where the keyboard focus stands, so that the scrolling column brings it into view.
    if (query == Qt::ImCursorRectangle) {
        const QRect part = partRect(m_focusRow, m_focusPart);
        return part.isValid() ? part : rowRect(0);
    }
    return QAbstractItemView::inputMethodQuery(query);
}

// ---- Model changes ---------------------------------------------------------------------------

void FileListView::reset() {
    QAbstractItemView::reset();
    invalidateLayout();
    const int count = rowCount();
    // The rows stay where they are and show other entries, as the row widgets of a rebuilt
    // list would: the editor, the focus and the pointer keep their row.
    if (m_editor) {
        if (m_editRow < count) {
            m_delegate->setEditorData(m_editor, model()->index(m_editRow, 0));
            placeEditor();
        } else {
            releaseEditor(m_editor);
        }
    }
    if (m_focusRow >= count)
        m_focusRow = count - 1;
    if (m_dropTarget >= count)
        setDropTarget(-1);
    if (count == 0) {
        m_focusPart = RowPart::None;
    } else if (m_focusRow >= 0 && !partEnabled(m_focusRow, m_focusPart)) {
        // A button that went disabled hands the focus on, as a disabled widget does.
        int row = m_focusRow;
        RowPart part = m_focusPart;
        if (stepFocus(row, part, true) || stepFocus(row, part, false)) {
            if (hasFocus())
                setFocusPart(row, part, m_keyboardFocus ? Qt::TabFocusReason : Qt::OtherFocusReason);
            else {
                m_focusRow = row;
                m_focusPart = part;
            }
        }
    }
    if (hasFocus() && m_focusPart == RowPart::Quantity && !m_editor)
        openEditorAt(m_focusRow, m_keyboardFocus ? Qt::TabFocusReason : Qt::OtherFocusReason);
    m_hoverRow = -1;
    m_hoverPart = RowPart::None;
    m_delegate->setHoveredPart(RowPart::None);
    if (m_mouseInside)
        updateHover(m_mousePos);
    updateGeometry();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder); // rows came, went or changed
        QAccessible::updateAccessibility(&event);
    }
}

void FileListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>&) {
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    if (m_editor && m_editRow >= topLeft.row() && m_editRow <= bottomRight.row())
        m_delegate->setEditorData(m_editor, model()->index(m_editRow, 0));
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        updateRow(row);
}

void FileListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    invalidateLayout();
    updateGeometry();
    viewport()->update();
}

void FileListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    invalidateLayout();
    updateGeometry();
    viewport()->update();
}

// ---- Painting --------------------------------------------------------------------------------

void FileListView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const Layout& l = layoutAt(viewport()->width());
    const QRect area = event->rect();
    // Only the rows in the area: the window's column clips the list to what is in view.
    auto it = std::upper_bound(l.tops.begin(), l.tops.end(), area.top());
    std::size_t row = it == l.tops.begin() ? 0 : static_cast<std::size_t>(it - l.tops.begin() - 1);
    for (; row < l.tops.size() && l.tops[row] <= area.bottom(); ++row) {
        const QRect rect(0, l.tops[row], l.width, l.heights[row]);
        if (rect.intersects(area))
            m_delegate->paint(&painter, rowOption(static_cast<int>(row)),
                              model()->index(static_cast<int>(row), 0));
    }
    if (hasFocus() && m_keyboardFocus && isButton(m_focusPart)) {
        const int grow = RING_OFFSET + RING_WIDTH;
        const QRect ring = partRect(m_focusRow, m_focusPart).adjusted(-grow, -grow, grow, grow);
        if (ring.isValid() && ring.intersects(area)) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(themeColor(theme::ACCENT), RING_WIDTH));
            painter.setBrush(Qt::NoBrush);
            const qreal half = RING_WIDTH / 2.0;
            const qreal radius = FileListDelegate::partRadius(m_focusPart) + RING_OFFSET + half;
            painter.drawRoundedRect(QRectF(ring).adjusted(half, half, -half, -half), radius, radius);
        }
    }
}

void FileListView::updateRow(int row) {
    const QRect r = rowRect(row);
    if (r.isValid()) {
        const int grow = RING_OFFSET + RING_WIDTH;
        viewport()->update(r.adjusted(-grow, -grow, grow, grow));
    }
}

void FileListView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    placeEditor();
    if (m_mouseInside)
        updateHover(m_mousePos);
}

QPixmap FileListView::rowPixmap(int row) const {
    const QRect r = rowRect(row);
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(r.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // The window's background under the rounded corners, as a grab of a row widget had.
    pixmap.fill(palette().color(QPalette::Window));
    QPainter painter(&pixmap);
    RowLook look = rowLook(row);
    look.hovered = RowPart::None;
    m_delegate->paintRow(&painter, QRect(QPoint(0, 0), r.size()), model()->index(row, 0), look);
    return pixmap;
}

// ---- Pointer ---------------------------------------------------------------------------------

bool FileListView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
        m_mouseInside = true;
        break;
    case QEvent::Leave:
        m_mouseInside = false;
        setHover(-1, RowPart::None);
        viewport()->unsetCursor();
        break;
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

void FileListView::setHover(int row, RowPart part) {
    if (row == m_hoverRow && part == m_hoverPart)
        return;
    const int before = m_hoverRow;
    m_hoverRow = row;
    m_hoverPart = part;
    m_delegate->setHoveredPart(part);
    updateRow(before);
    if (row != before)
        updateRow(row);
}

void FileListView::updateHover(QPoint pos) {
    m_mousePos = pos;
    int row = -1;
    const RowPart part = partAt(pos, &row);
    setHover(row, part);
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
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    int row = -1;
    const RowPart part = partAt(pos, &row);
    if (row < 0) {
        event->ignore();
        return;
    }
    event->accept();
    if (isButton(part) && partEnabled(row, part)) {
        m_pressRow = row;
        m_pressPart = part;
        setFocusPart(row, part, Qt::MouseFocusReason);
        return;
    }
    if (part == RowPart::Quantity || part == RowPart::QuantityArrows) {
        // The editor opens under the pointer and takes the click itself: it places the text
        // cursor, or steps.
        if (NumberField* editor = openEditorAt(row, Qt::MouseFocusReason)) {
            const QPoint inEditor = editor->mapFrom(viewport(), pos);
            QWidget* target = editor->childAt(inEditor);
            m_forwardTarget = target ? target : editor;
            forwardToEditor(event);
        }
        return;
    }
    // The handle, the texts, a disabled arrow and the row's padding start a drag.
    m_pressRow = row;
    m_pressPos = pos;
    m_dragCandidate = true;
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
        return;
    }
    if (m_dragCandidate && (event->buttons() & Qt::LeftButton)) {
        if ((pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragCandidate = false;
            const int row = m_pressRow;
            m_pressRow = -1;
            startRowDrag(row, pos - rowRect(row).topLeft());
        }
        return;
    }
    if (event->buttons() == Qt::NoButton)
        updateHover(pos);
    m_mousePos = pos;
}

void FileListView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_forwardTarget) {
        forwardToEditor(event);
        m_forwardTarget = nullptr;
        return;
    }
    const int pressRow = m_pressRow;
    const RowPart pressedPart = m_pressPart;
    m_pressRow = -1;
    m_pressPart = RowPart::None;
    m_dragCandidate = false;
    if (event->button() == Qt::LeftButton && isButton(pressedPart)) {
        // A button acts when the pointer is released over it.
        int row = -1;
        if (partAt(pos, &row) == pressedPart && row == pressRow)
            pressPart(row, pressedPart);
    }
    if (event->buttons() == Qt::NoButton)
        updateHover(pos);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A second click counts as a click of its own, as on a button.
    mousePressEvent(event);
}

void FileListView::pressPart(int row, RowPart part) {
    if (!partEnabled(row, part))
        return;
    switch (part) {
    case RowPart::Up:
        emit moveRequested(row, row - 1);
        break;
    case RowPart::Down:
        emit moveRequested(row, row + 1);
        break;
    case RowPart::Remove:
        emit removeRequested(row);
        break;
    default:
        break;
    }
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

void FileListView::setFocusPart(int row, RowPart part, Qt::FocusReason reason) {
    const int beforeRow = m_focusRow;
    m_focusRow = row;
    m_focusPart = part;
    m_keyboardFocus = isKeyboardReason(reason);
    if (part == RowPart::Quantity) {
        openEditorAt(row, reason);
    } else {
        takeFocusQuietly(reason);
        if (m_editor && m_editRow != row && !m_editor->hasFocus())
            releaseEditor(m_editor);
    }
    updateRow(beforeRow);
    updateRow(row);
    if (m_keyboardFocus)
        ensureFocusVisible();
    notifyAccessibleFocus();
}

void FileListView::ensureFocusVisible() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            area->ensureWidgetVisible(editorHasFocus() ? static_cast<QWidget*>(m_editor.data()) : this);
            return;
        }
    }
}

bool FileListView::focusNextPrevChild(bool next) {
    if (!hasFocus() && !editorHasFocus())
        return QWidget::focusNextPrevChild(next);
    int row = m_focusRow;
    RowPart part = editorHasFocus() ? RowPart::Quantity : m_focusPart;
    if (editorHasFocus())
        row = m_editRow;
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
    if (!m_quietFocus) {
        const Qt::FocusReason reason = event->reason();
        m_keyboardFocus = isKeyboardReason(reason);
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || m_focusRow < 0 ||
            !partEnabled(m_focusRow, m_focusPart) || m_focusPart == RowPart::Quantity) {
            // Coming in by Tab: the first part that takes the focus; by Shift+Tab: the last.
            int row = -1;
            RowPart part = RowPart::None;
            if (stepFocus(row, part, reason != Qt::BacktabFocusReason)) {
                m_focusRow = row;
                m_focusPart = part;
                if (part == RowPart::Quantity) {
                    openEditorAt(row, reason);
                    return;
                }
            }
        }
        notifyAccessibleFocus();
    }
    updateRow(m_focusRow);
}

void FileListView::focusOutEvent(QFocusEvent*) {
    m_spaceDown = false;
    updateRow(m_focusRow);
}

void FileListView::keyPressEvent(QKeyEvent* event) {
    const bool onButton = isButton(m_focusPart) && partEnabled(m_focusRow, m_focusPart);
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
            pressPart(m_focusRow, m_focusPart);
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
        pressPart(m_focusRow, m_focusPart);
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
    if (row < 0 || row >= rowCount())
        return nullptr;
    return openEditorAt(row, Qt::MouseFocusReason);
}

NumberField* FileListView::openEditorAt(int row, Qt::FocusReason reason) {
    if (row < 0 || row >= rowCount())
        return nullptr;
    m_focusRow = row;
    m_focusPart = RowPart::Quantity;
    m_keyboardFocus = isKeyboardReason(reason);
    if (m_editor && m_editRow == row) {
        m_editor->setFocus(reason);
        return m_editor;
    }
    QPointer<NumberField> before = m_editor;
    if (before) {
        // The other row's field is left: its changed text counts first.
        if (FileListDelegate::editorEdited(before))
            commitData(before);
        before->removeEventFilter(m_delegate);
    }
    const QModelIndex index = model()->index(row, 0);
    QStyleOptionViewItem option;
    option.widget = this;
    option.rect = rowRect(row);
    auto* editor = qobject_cast<NumberField*>(m_delegate->createEditor(viewport(), option, index));
    if (!editor)
        return nullptr;
    m_editor = editor;
    m_editRow = row;
    editor->installEventFilter(m_delegate);
    m_delegate->setEditorData(editor, index);
    m_delegate->updateEditorGeometry(editor, option, index);
    // In the Tab order the field stands where the list does.
    QWidget::setTabOrder(this, editor);
    editor->show();
    editor->setFocus(reason);
    if (before)
        releaseEditor(before);
    updateRow(row);
    return editor;
}

void FileListView::releaseEditor(QWidget* editor) {
    if (!editor)
        return;
    editor->removeEventFilter(m_delegate);
    if (editor == m_editor) {
        updateRow(m_editRow);
        m_editor = nullptr;
        m_editRow = -1;
    }
    // The list keeps the focus if the field had it (hiding it would hand it on).
    if (editor->hasFocus())
        takeFocusQuietly(Qt::OtherFocusReason);
    if (editor == m_forwardTarget || editor->isAncestorOf(m_forwardTarget))
        m_forwardTarget = nullptr;
    editor->hide();
    editor->deleteLater();
}

void FileListView::placeEditor() {
    if (!m_editor)
        return;
    const QRect r = partRect(m_editRow, RowPart::Quantity);
    if (r.isValid())
        m_editor->setGeometry(r);
}

void FileListView::commitData(QWidget* editor) {
    if (editor == m_editor && m_editRow >= 0 && m_editRow < rowCount())
        m_delegate->setModelData(editor, model(), model()->index(m_editRow, 0));
}

void FileListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint) {
    releaseEditor(editor);
}

// ---- Row dragging ----------------------------------------------------------------------------

void FileListView::startDrag(Qt::DropActions) {
    if (m_focusRow >= 0)
        startRowDrag(m_focusRow, QPoint(0, 0));
}

void FileListView::startRowDrag(int row, QPoint hotSpot) {
    if (row < 0 || row >= rowCount())
        return;
    QMimeData* mime = model()->mimeData({model()->index(row, 0)});
    if (!mime)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(rowPixmap(row));
    drag->setHotSpot(hotSpot);
    beginRowDrag(row);
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    endRowDrag();
}

void FileListView::beginRowDrag(int row) {
    m_dragIdx = row;
    updateRow(row);
}

void FileListView::endRowDrag() {
    m_dragIdx.reset();
    m_dropTarget = -1;
    m_delegate->setDropRow(-1);
    viewport()->update();
}

void FileListView::setDropTarget(int row) {
    if (row == m_dropTarget)
        return;
    const int before = m_dropTarget;
    m_dropTarget = row;
    m_delegate->setDropRow(row);
    updateRow(before);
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
    const int row = rowAt(event->position().toPoint());
    setDropTarget(row);
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
    const int row = m_dragIdx ? rowAt(event->position().toPoint()) : -1;
    if (row < 0 ||
        !model()->canDropMimeData(event->mimeData(), Qt::MoveAction, -1, -1, model()->index(row, 0))) {
        setDropTarget(-1);
        event->ignore();
        return;
    }
    setDropTarget(row);
    event->setDropAction(Qt::MoveAction);
    event->accept(rowRect(row));
}

void FileListView::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropTarget(-1);
    event->accept();
}

void FileListView::dropEvent(QDropEvent* event) {
    setDropTarget(-1);
    const int row = m_dragIdx ? rowAt(event->position().toPoint()) : -1;
    const QModelIndex target = row >= 0 ? model()->index(row, 0) : QModelIndex();
    if (!target.isValid() || !model()->canDropMimeData(event->mimeData(), Qt::MoveAction, -1, -1, target) ||
        (m_model && m_model->draggedRow(event->mimeData()) != *m_dragIdx)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The model reads the dragged row back and asks for the move; the list is rebuilt.
    model()->dropMimeData(event->mimeData(), Qt::MoveAction, -1, -1, target);
}

} // namespace korvane
