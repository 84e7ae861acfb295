/*
 * Links the workbench's save and file-dialog requests to the system. Saves are passed to m_saves.
 * Each dialog is parented to m_dialogParent and starts in the last folder used. openDialog opens
 * it without blocking and answers through a callback, which is skipped once the requesting context
 * object has been destroyed.
 */
#include <shell/shell_services.h>

#include <QFileDialog>
#include <QPointer>

namespace korvane::shell {
namespace {

// Shows a dialog without blocking the window and answers once, when it closes. The dialog
// opens in the folder last used and remembers the one chosen in.
void openDialog(QFileDialog* dialog, QObject* context, Services::PathDone done) {
    // The dialog deletes itself when it closes, so no caller holds it. Its connections use the
    // dialog as their context and end with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Read now, since the folder that is remembered depends on whether a folder or a file was
    // picked.
    const bool folders = dialog->fileMode() == QFileDialog::Directory;
    // The guard turns null when `context` is destroyed, so `done` is never called for a requester
    // that is gone.
    QPointer<QObject> alive(context);
    // Shared by both handlers: once fileSelected has answered, the finished handler must not
    // answer a second time with no path.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [alive, done, answered, folders](const QString& path) {
                         *answered = true;
                         // The folder is remembered even when the requester is gone.
                         rememberDialogFolder(path, folders);
                         if (alive)
                             done(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
                     });
    // Reached on cancel or close without a choice, and also after a selection, which the flag then
    // skips.
    QObject::connect(dialog, &QDialog::finished, dialog, [alive, done, answered](int) {
        if (!*answered && alive)
            done(std::nullopt);
    });
    dialog->open();
}

} // namespace

// The three saves only forward to the runner, which does the work off the calling thread.
void ShellServices::saveFile(FileToSave file, QObject* context, WriteDone done) {
    m_saves.saveFile(std::move(file), context, std::move(done));
}

void ShellServices::saveInFolder(const QString& folder, std::vector<FileToSave> files, QObject* context,
                                 WriteDone done) {
    m_saves.saveInFolder(folder, std::move(files), context, std::move(done));
}

void ShellServices::saveInSubFolders(const QString& folder, std::vector<FolderToSave> groups,
                                     QObject* context, WriteDone done) {
    m_saves.saveInSubFolders(folder, std::move(groups), context, std::move(done));
}

void ShellServices::saveFileDialog(const QString& proposedName, const QString& filterLabel,
                                   const QString& ext, QObject* context, PathDone done) {
    auto* dialog = new QFileDialog(m_dialogParent, QString(), lastDialogFolder());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // For example, the label "Fichiers CSV" and the extension "csv" give the filter "Fichiers CSV
    // (*.csv)".
    dialog->setNameFilter(QStringLiteral("%1 (*.%2)").arg(filterLabel, ext));
    // A name typed without an extension gets one: with "csv", "plan" becomes "plan.csv".
    dialog->setDefaultSuffix(ext);
    dialog->selectFile(proposedName);
    openDialog(dialog, context, std::move(done));
}

void ShellServices::openFileDialog(const QString& title, const QString& filterLabel, const QString& ext,
                                   QObject* context, PathDone done) {
    auto* dialog = new QFileDialog(m_dialogParent, title, lastDialogFolder());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("%1 (*.%2)").arg(filterLabel, ext));
    openDialog(dialog, context, std::move(done));
}

void ShellServices::pickFolder(const QString& title, QObject* context, PathDone done) {
    auto* dialog = new QFileDialog(m_dialogParent, title, lastDialogFolder());
    dialog->setFileMode(QFileDialog::Directory);
    // Only folders are shown, so files cannot be picked by mistake.
    dialog->setOption(QFileDialog::ShowDirsOnly);
    openDialog(dialog, context, std::move(done));
}

} // namespace korvane::shell
