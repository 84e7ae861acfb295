#pragma once
// The native services as the shell offers them: the command handler and the system dialogs.

#include <shell/command_handler.h>
#include <workbench/services.h>

class QWidget;

namespace korvane::shell {

class ShellServices final : public Services {
public:
    explicit ShellServices(Writer writer = systemWriter())
        : m_commands(std::move(writer)) {}
    Q_DISABLE_COPY_MOVE(ShellServices)

    // The window the dialogs belong to.
    void setDialogParent(QWidget* parent) { m_dialogParent = parent; }

    void callCommand(const QString& name, const QByteArray& jsonArgs, QObject* context,
                     CommandDone done) override;
    void saveFileDialog(const QString& proposedName, const QString& filterLabel, const QString& ext,
                        QObject* context, PathDone done) override;
    void openFileDialog(const QString& title, const QString& filterLabel, const QString& ext,
                        QObject* context, PathDone done) override;
    void pickFolder(const QString& title, QObject* context, PathDone done) override;

private:
    QWidget* m_dialogParent = nullptr;
    CommandRunner m_commands;
};

} // namespace korvane::shell
