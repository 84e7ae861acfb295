/*
 * Keeps the folder a file dialog last used in the application's QSettings. A stored folder that is
 * no longer a directory reads back empty, and a file path stores the folder that holds it.
 */
#include <workbench/services.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace korvane {
namespace {

const char* const KEY = "dialogs/lastFolder";

} // namespace

QString lastDialogFolder() {
    const QString folder = QSettings().value(QLatin1String(KEY)).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void rememberDialogFolder(const QString& path, bool isFolder) {
    if (path.isEmpty())
        return;
    const QString folder = isFolder ? QDir::cleanPath(path) : QFileInfo(path).absolutePath();
    QSettings().setValue(QLatin1String(KEY), folder);
}

} // namespace korvane
