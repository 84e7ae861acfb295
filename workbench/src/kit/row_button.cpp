/*
 * Paints list-row buttons of two kinds. Small draws a bordered rounded box that lightens under the
 * pointer. Remove draws nothing until hovered, then fills with the theme's remove-hover colour and
 * error text. The padding and border helpers feed both sizeHint and the painted box.
 */
#include "kit/row_button.h"

#include <QEvent>
#include <QPainter>

#include <report/theme.h>
#include "kit/style.h"

namespace korvane {
namespace {

// Padding inside the border: 3 × 8 for small buttons, 2 × 6 for the remove button.
QMargins padding(RowButton::Kind kind) {
    return kind == RowButton::Kind::Small ? QMargins(8, 3, 8, 3) : QMargins(6, 2, 6, 2);
}
int border(RowButton::Kind kind) {
    return kind == RowButton::Kind::Small ? 1 : 0;
}

} // namespace

RowButton::RowButton(Kind kind, const QString& text, QWidget* parent)
    : QAbstractButton(parent)
    , m_kind(kind) {
    setText(text);
    // Function-local statics: each font is built once, on the first construction, and shared by
    // every button.
    static const QFont small = themeFont(12);
    static const QFont remove = themeFont(16);
    setFont(kind == Kind::Small ? small : remove);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setProperty("focusRadius", kind == Kind::Small ? 6 : 5);
}

void RowButton::changeEvent(QEvent* event) {
    // A disabled button shows the not-allowed pointer.
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::ArrowCursor : Qt::ForbiddenCursor);
    QAbstractButton::changeEvent(event);
}

QSize RowButton::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    const QMargins p = padding(m_kind);
    const int b = border(m_kind);
    // For example, a Small button whose text is 10 px wide, in a font 15 px high, asks for 10 + 16
    // + 2 = 28 by 15 + 6 + 2 = 23.
    return {fm.horizontalAdvance(text()) + p.left() + p.right() + 2 * b,
            fm.height() + p.top() + p.bottom() + 2 * b};
}

void RowButton::paintEvent(QPaintEvent*) {
    using namespace theme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Hover counts only while enabled, so a disabled button never lights up.
    const bool hover = isEnabled() && underMouse();
    // Opacity dims everything painted afterwards, box and text alike.
    if (!isEnabled())
        p.setOpacity(0.35);
    QColor fill;
    QColor text = themeColor(MUTED);
    if (m_kind == Kind::Small) {
        fill = themeColor(hover ? SECONDARY_HOVER : PANEL2);
        if (hover)
            text = themeColor(TEXT);
        p.setPen(QPen(themeColor(BORDER), 1));
        p.setBrush(fill);
        // The half-pixel inset puts the 1 px pen on whole pixels instead of blurring it across
        // two.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    } else if (hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(themeColor(REMOVE_HOVER));
        p.drawRoundedRect(QRectF(rect()), 5, 5);
        text = themeColor(ERR);
    }
    p.setPen(text);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, this->text());
}

} // namespace korvane
