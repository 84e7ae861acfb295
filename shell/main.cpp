// Korvane: merges DSTV NC1 piece files of one profile onto bars.

#include <QApplication>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <save/system.h>
#include <shell/application.h>
#include <shell/command_line.h>
#include <shell/main_window.h>
#include <shell/shell_services.h>

int main(int argc, char** argv) {
    using namespace korvane::shell;
    watchStartup(true);
    // Every argument is a piece file or a folder to open. The toolkit is given the program
    // name alone, so that a file named -style or -platform is not read as its option.
    const std::vector<std::string> arguments = korvane::save::programArguments(argc, argv);
    static char programName[] = "korvane";
    static char* qtArgv[] = {programName, nullptr};
    static int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    configureApplication(app);

    ShellServices services;
    std::unique_ptr<MainWindow> window;
    try {
        window = std::make_unique<MainWindow>(services);
        services.setDialogParent(window.get());
        window->show();
        window->activateWindow();
        // Folders are passed on as they are: the window walks them as a dropped folder, off its
        // own thread.
        openStartupFiles(*window->workbench(), arguments);
    } catch (const std::exception& e) {
        startupFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        startupFailure(QStringLiteral("erreur inconnue"));
    }
    watchStartup(false);
    return app.exec();
}
