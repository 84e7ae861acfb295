/*
 * Turns a tooltip text that Qt would read as markup into escaped, unwrapped HTML.
 */
#include "kit/qt_text.h"

#include <QTextDocument>

namespace korvane {

QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace korvane
