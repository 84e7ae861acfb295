/*
 * Offers the window's native services: it takes a Writer, builds its SaveRunner from it for the
 * three saves, and keeps the window to which the dialogs belong.
 */
#pragma once
// The native services as the shell offers them: the saves on worker threads and the system
// dialogs.

#include <shell/save_runner.h>
#include <workbench/services.h>

class QWidget;

namespace korvane::shell {

class ShellServices final : public Services {
public:
    // The default writes through the saving stage; tests pass a Writer that stands in for a slow
    // or failing disk.
    explicit ShellServices(Writer writer = systemWriter())
        : m_saves(std::move(writer)) {}
    Q_DISABLE_COPY_MOVE(ShellServices)

    // The window the dialogs belong to.
    void setDialogParent(QWidget* parent) { m_dialogParent = parent; }

    void saveFile(FileToSave file, QObject* context, WriteDone done) override;
    void saveInFolder(const QString& folder, std::vector<FileToSave> files, QObject* context,
                      WriteDone done) override;
    void saveInSubFolders(const QString& folder, std::vector<FolderToSave> groups, QObject* context,
                          WriteDone done) override;
    void saveFileDialog(const QString& proposedName, const QString& filterLabel, const QString& ext,
                        QObject* context, PathDone done) override;
    void openFileDialog(const QString& title, const QString& filterLabel, const QString& ext,
                        QObject* context, PathDone done) override;
    void pickFolder(const QString& title, QObject* context, PathDone done) override;

private:
    // Null until setDialogParent is called; not owned here.
    QWidget* m_dialogParent = nullptr;
    // Destroying ShellServices destroys this runner, which waits for saves under way, so a save is
    // never cut short.
    SaveRunner m_saves;
};

} // namespace korvane::shell
