/*
 * Shows the chosen files as a list of rows under a drop zone and turns what the user does into
 * signals. Files come in through the drop zone, either by a click that opens a file dialog or by a
 * drop, and leave as filesChosen. The owner sends the resulting list back through renderList,
 * which reuses the FileRow widgets by position. Reordering runs from startRowDrag through
 * beginRowDrag, dropOnRow and endRowDrag, and m_dragIdx is the state the rows read through
 * dragIdx().
 */
#include <workbench/file_panel.h>

#include <QDrag>
#include <QFileDialog>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

#include <workbench/drop_zone.h>
#include <workbench/file_row.h>
#include <workbench/row_button.h>
#include <workbench/row_stack.h>

namespace korvane {

FilePanel::FilePanel(QWidget* parent)
    : Panel(QString(), parent) {
    setObjectName(QStringLiteral("filePanel"));
    m_drop = new DropZone(this);
    body()->addWidget(m_drop);
    m_ignored = new IgnoredFilesLine(this);
    body()->addWidget(m_ignored);
    m_list = new RowStack(8, 14, this); // rows 8 px apart, 14 px below the drop zone
    m_list->setObjectName(QStringLiteral("filelist"));
    body()->addWidget(m_list);
    // The list stays hidden until renderList receives at least one entry.
    m_list->hide();

    // The picker is kept as a callable, so openPicker only has to call it; a cancelled dialog
    // yields an empty list.
    m_picker = [this] {
        const auto dialog = makePieceFileDialog(window());
        return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    };
    connect(m_drop, &DropZone::activated, this, &FilePanel::openPicker);
    // A drop skips the dialog and goes straight out as filesChosen.
    connect(m_drop, &DropZone::filesDropped, this, &FilePanel::filesChosen);
}

void FilePanel::openPicker() {
    // Each opening starts afresh, so choosing the same files again adds them again.
    const QStringList paths = m_picker();
    // A cancelled or empty pick emits nothing.
    if (!paths.isEmpty())
        emit filesChosen(paths);
}

void FilePanel::showIgnoredFiles(const QStringList& names) {
    m_ignored->setNames(names);
}

FileRow* FilePanel::row(int index) const {
    // Gives null for any index outside 0..m_count-1, so callers may pass stale or negative
    // indexes.
    return index >= 0 && index < m_count ? m_rows[static_cast<std::size_t>(index)] : nullptr;
}

// Rows are matched to entries by position. With 3 rows and 5 files, rows 0 to 2 are refilled and 2
// new rows are made. With 5 rows and 2 files, rows 2 to 4 are hidden and deleted.
void FilePanel::renderList(const std::vector<FileEntry>& files, Unit unit) {
    const int count = static_cast<int>(files.size());
    for (int i = 0; i < count; ++i) {
        FileRow* r;
        if (static_cast<std::size_t>(i) < m_rows.size()) {
            r = m_rows[static_cast<std::size_t>(i)];
        } else {
            r = new FileRow(this, m_list);
            r->setNarrow(m_narrow);
            // Chains the Tab order: the first row follows the drop zone, and each later row
            // follows the previous row's remove button, so Tab walks the rows in list order.
            r->placeInTabOrderAfter(m_rows.empty() ? static_cast<QWidget*>(m_drop)
                                                   : m_rows.back()->removeButton());
            connect(r, &FileRow::moveRequested, this, &FilePanel::moveRequested);
            connect(r, &FileRow::removeRequested, this, &FilePanel::removeRequested);
            connect(r, &FileRow::quantityCommitted, this, &FilePanel::quantityCommitted);
            m_rows.push_back(r);
        }
        r->setEntry(i, count, files[static_cast<std::size_t>(i)], unit);
        // A reused row may still carry highlights from an earlier drag.
        r->setDragging(false);
        r->setDropTarget(false);
        r->show();
    }
    // Rows no longer needed are dropped, but later, never under a running event handler.
    while (m_rows.size() > static_cast<std::size_t>(count)) {
        FileRow* r = m_rows.back();
        m_rows.pop_back();
        r->hide();
        r->deleteLater();
    }
    // Set after the loop so that row() and endRowDrag cover exactly the rows now shown.
    m_count = count;
    m_list->setVisible(count > 0);
}

void FilePanel::setNarrow(bool narrow) {
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    // New rows pick up m_narrow when they are created, so only the existing rows need updating
    // here.
    for (FileRow* r : m_rows)
        r->setNarrow(narrow);
}

void FilePanel::beginRowDrag(int index) {
    // Rows accept a drag only while this index is set.
    m_dragIdx = index;
    if (FileRow* r = row(index))
        r->setDragging(true);
}

void FilePanel::dropOnRow(int index) {
    if (!m_dragIdx)
        return;
    const int from = *m_dragIdx;
    if (FileRow* r = row(index))
        r->setDropTarget(false);
    // The panel does not reorder anything itself; the rows move only when the owner calls
    // renderList with the new order.
    emit moveRequested(from, index);
}

void FilePanel::endRowDrag() {
    m_dragIdx.reset();
    for (int i = 0; i < m_count; ++i) {
        m_rows[static_cast<std::size_t>(i)]->setDragging(false);
        m_rows[static_cast<std::size_t>(i)]->setDropTarget(false);
    }
}

void FilePanel::startRowDrag(int index) {
    FileRow* source = row(index);
    if (!source)
        return;
    auto* mime = new QMimeData;
    // Rows check only that text is present; the source index is taken from m_dragIdx.
    mime->setText(QString::number(index));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QPixmap picture = source->grab();
    drag->setPixmap(picture);
    // The cursor's point inside the row, so the dragged picture stays where it was grabbed.
    drag->setHotSpot(source->mapFromGlobal(QCursor::pos()));
    beginRowDrag(index);
    // exec runs until the drop or a cancel, and dropOnRow may be called while it runs; endRowDrag
    // clears the state in both cases.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    endRowDrag();
}

} // namespace korvane
