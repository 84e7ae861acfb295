#include "kit/number_field.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSpinBox>

#include <cmath>

#include <core/plan/plan.h>
#include <core/text/text.h>
#include <report/theme.h>
#include "kit/style.h"

namespace korvane {
namespace {

constexpr int ARROWS_WIDTH = 14;
constexpr int ARROWS_RIGHT = 4; // from the field's right edge
// The compact frame: padding 5 × 6 inside a 1 px border (the text field starts inside the
// border); the text stops short of the arrows.
constexpr QMargins COMPACT_TEXT_MARGINS(5, 4, 0, 4);

QString formatStepped(double v, int decimals) {
    QString s = QString::number(v, 'f', decimals);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

} // namespace

NumberField::NumberField(double minimum, double step, int decimals, QWidget* parent)
    : QAbstractSpinBox(parent)
    , m_minimum(minimum)
    , m_step(step)
    , m_decimals(decimals) {
    setAttribute(Qt::WA_Hover);
    // The wheel alone never gives the focus (a spin box takes it by default): a turn of the
    // wheel over the page must not pick the field up on its way.
    setFocusPolicy(Qt::StrongFocus);
    // Keys and the wheel step only as the number rule says (see keyPressEvent, wheelEvent).
    setKeyboardTracking(true);
    lineEdit()->setFrame(false);
    connect(lineEdit(), &QLineEdit::textChanged, this, &NumberField::textChanged);
    connect(lineEdit(), &QLineEdit::textEdited, this, &NumberField::textEdited);
}

void NumberField::setText(const QString& text) {
    if (text != lineEdit()->text())
        lineEdit()->setText(text);
}

QString NumberField::numberText() const {
    QString t = text();
    if (t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

QString NumberField::value() const {
    return QString::fromStdString(numberFieldValue(numberText().toStdString()));
}

void NumberField::stepBy(int steps) {
    // An arrow steps on the grid minimum + k × step; an empty value counts as 0, a value off
    // the grid goes to the next grid value in the arrow's direction, and the minimum is a
    // floor that a step down from below it never jumps to.
    const int direction = steps > 0 ? 1 : -1;
    const QString v = value();
    double before = v.isEmpty() ? 0.0 : parseDecimal(v.toStdString());
    if (!std::isfinite(before))
        return;
    const double k = (before - m_minimum) / m_step;
    const double nearest = std::round(k);
    double after;
    if (std::abs(k - nearest) < 1e-9)
        after = m_minimum + (nearest + direction) * m_step;
    else
        after = m_minimum + (direction > 0 ? std::ceil(k) : std::floor(k)) * m_step;
    if (after < m_minimum)
        after = m_minimum;
    if ((direction > 0 && after < before) || (direction < 0 && after > before))
        return;
    setText(formatStepped(after, m_decimals));
    emit stepped();
}

void NumberField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // One step per key press, whatever the modifiers.
        stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The page keys scroll the window's column, as from a text field.
        event->ignore();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter commits the text as it stands (no selecting, no rewriting), then goes on to
        // the field's parents, as from a text field.
        emit returnPressed();
        emit editingFinished();
        event->ignore();
        return;
    default:
        QAbstractSpinBox::keyPressEvent(event);
    }
}

void NumberField::focusInEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusInEvent(event);
    // Tabbed into, the whole text is selected with the cursor at its end, as in a text field.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        lineEdit()->selectAll();
}

void NumberField::wheelEvent(QWheelEvent* event) {
    // The wheel scrolls the window's column; it never changes a value.
    event->ignore();
}

void NumberField::setPaintedFrame(bool painted) {
    m_paintedFrame = painted;
    setFrame(!painted);
    lineEdit()->setTextMargins(painted ? COMPACT_TEXT_MARGINS : QMargins());
    // The text field lets the field's own ground show: it would cover the border's corners.
    QPalette palette = lineEdit()->palette();
    palette.setColor(QPalette::Base,
                     painted ? QColor(Qt::transparent) : this->palette().color(QPalette::Base));
    lineEdit()->setPalette(palette);
    update();
}

QSize NumberField::sizeHint() const {
    if (!m_paintedFrame)
        return QAbstractSpinBox::sizeHint(); // the style sheet's box round the text field
    // The compact frame: the text field's own height in the application's style (its padding
    // in its margins), the border round it.
    const QSize text = lineEdit()->sizeHint();
    return {text.width() + ARROWS_WIDTH + ARROWS_RIGHT + 2, text.height() + 2};
}

QVariant NumberField::inputMethodQuery(Qt::InputMethodQuery query) const {
    // The text cursor's place, which the column scrolls into view, in this field's coordinates
    // (the spin box hands on its text field's own).
    const QVariant value = QAbstractSpinBox::inputMethodQuery(query);
    if (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle)
        return value.toRectF().translated(lineEdit()->pos());
    return value;
}

QRect NumberField::arrowsRect(const QRect& field) {
    return {field.right() + 1 - ARROWS_WIDTH - ARROWS_RIGHT, field.top() + 1, ARROWS_WIDTH,
            field.height() - 2};
}

void NumberField::paintArrows(QPainter& p, const QRect& arrows, bool hovered) {
    p.save();
    p.translate(arrows.topLeft());
    p.setClipRect(QRect(QPoint(0, 0), arrows.size()));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(themeColor(hovered ? theme::TEXT : theme::MUTED));
    const qreal cx = arrows.width() / 2.0;
    const qreal mid = arrows.height() / 2.0;
    QPainterPath up;
    up.moveTo(cx - 3.5, mid - 2);
    up.lineTo(cx + 3.5, mid - 2);
    up.lineTo(cx, mid - 6);
    up.closeSubpath();
    QPainterPath down;
    down.moveTo(cx - 3.5, mid + 2);
    down.lineTo(cx + 3.5, mid + 2);
    down.lineTo(cx, mid + 6);
    down.closeSubpath();
    p.drawPath(up);
    p.drawPath(down);
    p.restore();
}

void NumberField::paintCompactFrame(QPainter& p, const QRect& field, bool focused) {
    p.save();
    p.fillRect(field, themeColor(theme::PANEL2));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(themeColor(focused ? theme::ACCENT : theme::BORDER), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(field).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    p.restore();
}

void NumberField::paintEvent(QPaintEvent* event) {
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    if (m_paintedFrame) {
        QPainter p(this);
        paintCompactFrame(p, rect(), hasFocus());
    } else {
        // The style sheet's box.
        QAbstractSpinBox::paintEvent(event);
    }
    QPainter p(this);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver) &&
                         (option.activeSubControls & (QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown));
    paintArrows(p, arrowsRect(rect()), hovered);
}

} // namespace korvane
