#include <shell/main_window.h>

#include <workbench/workbench.h>

namespace korvane::shell {

MainWindow::MainWindow(Services& services) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Korvane"));
    m_workbench = new Workbench(services, this);
    setCentralWidget(m_workbench);
    // Sizes of the inner area; the system places the window and draws its frame.
    resize(START_WIDTH, START_HEIGHT);
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
}

} // namespace korvane::shell
