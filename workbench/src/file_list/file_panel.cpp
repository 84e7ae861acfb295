/*
 * Builds the file panel's column: the drop zone, a row with the folder button, the ignored-files
 * line, the folder messages, and the list view over its model. The view stays hidden until there
 * are entries. User actions go out as signals: clicking the zone opens the picker, and its paths
 * or a drop become filesChosen; the folder button becomes folderRequested; and the model's move,
 * remove and quantity requests pass through unchanged. The picker is a replaceable function, by
 * default a modal dialog that remembers the folder of the first chosen file.
 */
#include "file_list/file_panel.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <workbench/services.h>
#include "file_list/drop_zone.h"
#include "file_list/file_list_model.h"
#include "file_list/file_list_view.h"
#include "kit/inline_message.h"
#include "kit/style.h"

namespace korvane {

FilePanel::FilePanel(QWidget* parent)
    : Panel(QString(), parent) {
    setObjectName(QStringLiteral("filePanel"));
    m_drop = new DropZone(this);
    body()->addWidget(m_drop);
    // A whole project folder: its piece files, sub-folders included.
    m_folderRow = new QWidget(this);
    m_folderRow->setObjectName(QStringLiteral("folderRow"));
    auto* folderLayout = new QHBoxLayout(m_folderRow);
    // The 8 px top margin sets the button row apart from the drop zone.
    folderLayout->setContentsMargins(0, 8, 0, 0);
    auto* addFolder = new QPushButton(QStringLiteral("Ajouter un dossier…"), m_folderRow);
    addFolder->setObjectName(QStringLiteral("addFolder"));
    addFolder->setProperty("kind", QLatin1String("secondary"));
    // Keeps the button from becoming the default button and catching Enter presses.
    addFolder->setAutoDefault(false);
    useStateCursor(addFolder);
    folderLayout->addWidget(addFolder);
    folderLayout->addStretch(1);
    body()->addWidget(m_folderRow);
    m_ignored = new IgnoredFilesLine(this);
    body()->addWidget(m_ignored);
    m_folderMsg = new InlineMessage(QStringLiteral("folderMsg"), this);
    body()->addWidget(m_folderMsg);
    m_model = new FileListModel(this);
    m_view = new FileListView(this); // rows 8 px apart, 14 px below the drop zone
    m_view->setObjectName(QStringLiteral("filelist"));
    m_view->setModel(m_model);
    body()->addWidget(m_view);
    // Hidden until renderList receives at least one entry.
    m_view->hide();

    // The default picker; setPicker replaces it.
    m_picker = [this] {
        const auto dialog = makePieceFileDialog(window());
        // A cancelled dialog gives an empty list, which openPicker ignores.
        if (dialog->exec() != QDialog::Accepted)
            return QStringList();
        const QStringList files = dialog->selectedFiles();
        // Only the folder of the first selected file is remembered.
        if (!files.isEmpty())
            rememberDialogFolder(files.front());
        return files;
    };
    connect(m_drop, &DropZone::activated, this, &FilePanel::openPicker);
    // A signal-to-signal connection: dropped paths go out as filesChosen unfiltered, exactly as
    // picked paths do.
    connect(m_drop, &DropZone::filesDropped, this, &FilePanel::filesChosen);
    connect(addFolder, &QPushButton::clicked, this, &FilePanel::folderRequested);
    connect(m_model, &FileListModel::moveRequested, this, &FilePanel::moveRequested);
    connect(m_model, &FileListModel::removeRequested, this, &FilePanel::removeRequested);
    connect(m_model, &FileListModel::quantityCommitted, this, &FilePanel::quantityCommitted);
}

void FilePanel::openPicker() {
    // Each opening starts afresh, so choosing the same files again adds them again.
    const QStringList paths = m_picker();
    // Cancelling, or choosing nothing, emits nothing.
    if (!paths.isEmpty())
        emit filesChosen(paths);
}

void FilePanel::showIgnoredFiles(const QStringList& names) {
    m_ignored->setNames(names);
}

void FilePanel::showFolderProblems(const std::vector<std::string>& problems) {
    showMessages(m_folderMsg, {}, problems);
}

int FilePanel::rowCount() const {
    return m_model->rowCount();
}

std::optional<int> FilePanel::dragIdx() const {
    return m_view->dragIdx();
}

void FilePanel::renderList(const std::vector<FileEntry>& files, Unit unit) {
    // The model is refilled before the view's visibility changes.
    m_model->setEntries(files, unit);
    // Shown for the first time, the list takes the drop zone's width (as the layout will give
    // it), so that its rows are measured once, at that width.
    if (m_view->isHidden() && !files.empty() && !m_view->testAttribute(Qt::WA_Resized))
        m_view->resize(m_drop->width(), m_view->height());
    // An empty list hides the view again, leaving the drop zone alone.
    m_view->setVisible(!files.empty());
}

void FilePanel::setNarrow(bool narrow) {
    // Forwarded to the view, which stacks the row's buttons under its text when narrow.
    m_view->setNarrow(narrow);
}

} // namespace korvane
