#include "kit/number_field.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <string>

#include <core/plan/plan.h>
#include <core/text/text.h>
#include <report/theme.h>
#include "kit/style.h"

namespace korvane {
namespace {

constexpr int ARROWS_WIDTH = 14;

// The two small arrows at the field's right end, drawn rather than styled buttons so that
// a row of the list costs one widget less to build.
class StepArrows final : public QWidget {
public:
    explicit StepArrows(NumberField* field)
        : QWidget(field)
        , m_field(field) {
        setCursor(Qt::ArrowCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        m_field->setFocus(Qt::MouseFocusReason);
        if (event->position().y() < height() / 2.0)
            m_field->stepUp();
        else
            m_field->stepDown();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour(QString::fromLatin1(underMouse() ? theme::TEXT.data() : theme::MUTED.data()));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        const qreal cx = width() / 2.0;
        const qreal mid = height() / 2.0;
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
    }

private:
    NumberField* m_field;
};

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
    : QLineEdit(parent)
    , m_minimum(minimum)
    , m_step(step)
    , m_decimals(decimals) {
    m_arrows = new StepArrows(this);
    setTextMargins(0, 0, ARROWS_WIDTH, 0);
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

void NumberField::stepUp() {
    stepBy(1);
}
void NumberField::stepDown() {
    stepBy(-1);
}

void NumberField::stepBy(int direction) {
    // An arrow steps on the grid minimum + k × step; an empty value counts as 0, a value off
    // the grid goes to the next grid value in the arrow's direction, and the minimum is a
    // floor that a step down from below it never jumps to.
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
    const QString text = formatStepped(after, m_decimals);
    if (text != this->text())
        setText(text);
    emit stepped();
}

void NumberField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumberField::setPaintedFrame(bool painted) {
    m_paintedFrame = painted;
    setFrame(!painted);
    // Padding 5 × 6 inside a 1 px border, the arrows at the right.
    setTextMargins(painted ? 6 : 0, painted ? 5 : 0, ARROWS_WIDTH + (painted ? 2 : 0), painted ? 5 : 0);
    update();
}

void NumberField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!m_paintedFrame)
        return;
    // The border goes over what the field drew (its own background fill included).
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(themeColor(hasFocus() ? theme::ACCENT : theme::BORDER), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
}

void NumberField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    m_arrows->setGeometry(width() - ARROWS_WIDTH - 4, 1, ARROWS_WIDTH, height() - 2);
}

} // namespace korvane
