#pragma once
// The one window, "main": the workbench in a resizable frame titled Korvane.

#include <QMainWindow>

namespace korvane {
class Services;
class Workbench;
} // namespace korvane

namespace korvane::shell {

inline constexpr int START_WIDTH = 1000;
inline constexpr int START_HEIGHT = 860;
inline constexpr int MIN_WIDTH = 420;
inline constexpr int MIN_HEIGHT = 500;

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Services& services);
    Q_DISABLE_COPY_MOVE(MainWindow)

    Workbench* workbench() const { return m_workbench; }

private:
    Workbench* m_workbench;
};

} // namespace korvane::shell
