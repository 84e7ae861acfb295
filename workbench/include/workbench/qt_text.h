#pragma once
// The Qt-free builders and the core write UTF-8 std::string texts; the window shows QStrings.

#include <QString>

#include <string>

namespace korvane {

inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace korvane
