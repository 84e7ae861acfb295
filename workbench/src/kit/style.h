#pragma once
// The window's one style sheet, built from the named theme colours, and the palette behind
// the parts the style draws itself (check marks, arrows, scroll bars, pop-up lists).

#include <QColor>
#include <QFont>
#include <QString>

#include <string_view>

class QPalette;
class QWidget;

namespace korvane {

// Installed font families chosen from the theme's preference lists.
struct Fonts {
    QString sans;
    QString mono;
};

// The first family of each list that the system has, else the system's own family of that kind.
Fonts resolveFonts();
// The same, resolved once for the process.
const Fonts& fonts();

// A font of the window at a size in device-independent pixels (fractions allowed).
QFont themeFont(double px, bool mono = false, int weight = 400);
// A named theme colour as a QColor.
QColor themeColor(std::string_view name);

QString styleSheet(const Fonts& fonts);
QPalette darkPalette();

// Re-applies the style sheet after a dynamic property that it selects on has changed.
void repolish(QWidget* widget);

// Sets a dynamic property and repolishes only when the value changes.
void setStyleFlag(QWidget* widget, const char* name, bool on);
void setStyleValue(QWidget* widget, const char* name, const QString& value);

// While disabled, the widget shows the not-allowed pointer. The widget must already have
// its parent: the pointer is carried by a sibling laid over it.
void useStateCursor(QWidget* widget);

} // namespace korvane
