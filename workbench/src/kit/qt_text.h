#pragma once
// The Qt-free builders and the core write UTF-8 std::string texts; the window shows QStrings.

#include <QString>

#include <string>

namespace korvane {

inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// A tooltip's text shown as the characters it holds. Qt shows a tooltip as rich text when it
// looks like markup, so that a piece named "<b>x</b>" would lose its tags to bold type: such a
// text is handed over escaped, in a paragraph that keeps its spaces and does not wrap.
QString plainToolTip(const QString& text);

} // namespace korvane
