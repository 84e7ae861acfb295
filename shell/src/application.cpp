#include <shell/application.h>

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

#ifndef KORVANE_VERSION
#error "KORVANE_VERSION must be defined by the build"
#endif

namespace korvane::shell {
namespace {

QtMessageHandler g_previousHandler = nullptr;

void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg)
        startupFailure(message);
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

void configureApplication(QApplication& app) {
    QCoreApplication::setApplicationName(QLatin1String(PRODUCT_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVANE_VERSION));
    QCoreApplication::setOrganizationDomain(QStringLiteral("korvane.ca"));
#ifdef Q_OS_WIN
    // Windows keeps settings in the registry under the organisation's key: without a name Qt
    // keeps none (the folder the dialogs last used would be forgotten at once).
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
#endif
    QGuiApplication::setDesktopFileName(QLatin1String(APPLICATION_ID));
    // One look on every system; the window's own colours come from its style sheet.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(style);
    app.setWindowIcon(QIcon(QStringLiteral(":/korvane/korvane.png")));
    loadQtTranslations(app);
}

bool loadQtTranslations(QCoreApplication& app) {
    // The toolkit's own texts (the open-file and print dialogs, standard buttons, the menus of
    // text fields) in French like the rest of the window. Without the file they stay English.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

void startupFailure(const QString& description) {
    std::fprintf(stderr, "erreur au lancement de Korvane: %s\n", description.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

void watchStartup(bool on) {
    if (on)
        g_previousHandler = qInstallMessageHandler(startupMessages);
    else
        qInstallMessageHandler(g_previousHandler);
}

} // namespace korvane::shell
