#pragma once
// Application identity and start-up.

class QApplication;
class QCoreApplication;
class QString;

namespace korvane::shell {

inline constexpr const char* PRODUCT_NAME = "Korvane";
// Also the name of the desktop entry and icon installed on Linux (packaging/linux).
inline constexpr const char* APPLICATION_ID = "ca.korvane.Korvane";

// Identity, style, icon and French toolkit texts of the application.
void configureApplication(QApplication& app);

// Installs Qt's own French translations (qtbase_fr, from Qt's translations folder); false
// when they cannot be found.
bool loadQtTranslations(QCoreApplication& app);

// Reports a failed start on the standard error stream and ends the process abnormally.
[[noreturn]] void startupFailure(const QString& description);

// Until the window runs, a fatal message of the toolkit (no display, no platform plugin) is a
// failed start and is reported as such.
void watchStartup(bool on);

} // namespace korvane::shell
