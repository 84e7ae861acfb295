// Korvane: merges DSTV NC1 piece files of one profile onto bars.

#include <QApplication>

#include <exception>
#include <memory>

#include <shell/application.h>
#include <shell/main_window.h>
#include <shell/shell_services.h>

int main(int, char**) {
    using namespace korvane::shell;
    watchStartup(true);
    // The program reads no argument: the toolkit is given the program name alone, so that
    // options such as -style or -platform typed after it are not read either.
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
    } catch (const std::exception& e) {
        startupFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        startupFailure(QStringLiteral("erreur inconnue"));
    }
    watchStartup(false);
    return app.exec();
}
