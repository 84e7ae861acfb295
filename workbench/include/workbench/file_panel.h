#pragma once
// The file panel: the drop zone and the ordered list of piece files, one row per entry.

#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <core/plan/file_entry.h>
#include <core/units/units.h>
#include <workbench/panel.h>

namespace korvane {

class DropZone;
class FileRow;
class IgnoredFilesLine;

class FilePanel final : public Panel {
    Q_OBJECT
public:
    explicit FilePanel(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(FilePanel)

    // Rebuilds every row from the entries.
    void renderList(const std::vector<FileEntry>& files, Unit unit);
    void setNarrow(bool narrow);

    // Opens the file picker; returns the chosen paths (the dialog by default).
    void setPicker(std::function<QStringList()> picker) { m_picker = std::move(picker); }
    void openPicker();

    // The line under the drop zone naming the files of the latest drop or choice that are not
    // piece files; none hides it.
    void showIgnoredFiles(const QStringList& names);

    DropZone* dropZone() const { return m_drop; }
    IgnoredFilesLine* ignoredFilesLine() const { return m_ignored; }
    int rowCount() const { return m_count; }
    FileRow* row(int index) const;

    // Row dragging: the index of the row being dragged, if any.
    std::optional<int> dragIdx() const { return m_dragIdx; }
    void startRowDrag(int index); // runs the whole drag (returns when it ends)
    void beginRowDrag(int index); // the drag's start: dims the row, remembers its index
    void dropOnRow(int index);    // a drop onto a row: moves the dragged entry there
    void endRowDrag();            // dropped or cancelled: clears the drag state

signals:
    void filesChosen(const QStringList& paths);
    void moveRequested(int from, int to);
    void removeRequested(int index);
    void quantityCommitted(int index, int entryId, std::int64_t qty);

private:
    DropZone* m_drop;
    IgnoredFilesLine* m_ignored;
    QWidget* m_list;
    std::vector<FileRow*> m_rows; // rows beyond m_count are hidden, kept for reuse
    int m_count = 0;
    bool m_narrow = false;
    std::optional<int> m_dragIdx;
    std::function<QStringList()> m_picker;
};

} // namespace korvane
