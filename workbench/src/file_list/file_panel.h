#pragma once
// The file panel: the drop zone and the ordered list of piece files, a list model shown by a
// view that paints one row per entry.

#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <core/plan/file_entry.h>
#include <core/units/units.h>
#include "kit/panel.h"

namespace korvane {

class DropZone;
class InlineMessage;
class FileListModel;
class FileListView;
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
    // The messages about the folders of the latest drop or choice that could not be listed
    // whole (a link loop, an unreadable folder); none hides them.
    void showFolderProblems(const std::vector<std::string>& problems);

    DropZone* dropZone() const { return m_drop; }
    IgnoredFilesLine* ignoredFilesLine() const { return m_ignored; }
    QWidget* folderRow() const { return m_folderRow; }
    InlineMessage* folderMsg() const { return m_folderMsg; }
    FileListModel* model() const { return m_model; }
    FileListView* view() const { return m_view; }
    int rowCount() const;
    // Row dragging: the index of the row being dragged, if any.
    std::optional<int> dragIdx() const;

signals:
    void filesChosen(const QStringList& paths);
    void folderRequested(); // "Ajouter un dossier…"
    void moveRequested(int from, int to);
    void removeRequested(int index);
    void quantityCommitted(int index, int entryId, std::int64_t qty);

private:
    DropZone* m_drop;
    IgnoredFilesLine* m_ignored;
    QWidget* m_folderRow;
    InlineMessage* m_folderMsg;
    FileListModel* m_model;
    FileListView* m_view;
    std::function<QStringList()> m_picker;
};

} // namespace korvane
