#include "kit/panel.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <report/theme.h>
#include "kit/style.h"

namespace korvane {

namespace {

constexpr double TITLE_SIZE = 13.5; // px, as the style sheet sets it
constexpr double TITLE_SPACING_EM = 0.03;

} // namespace

QLabel* makeTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text.toUpper(), parent);
    label->setProperty("role", QStringLiteral("panelTitle"));
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(text);
    // A fixed addition of 0.03 em after every letter; a percentage would scale the glyphs'
    // own advances instead, and give wide letters more room than narrow ones.
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, TITLE_SPACING_EM * TITLE_SIZE);
    label->setFont(font);
    return label;
}

Panel::Panel(const QString& title, QWidget* parent)
    : QFrame(parent) {
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(21, 21, 21, 21); // 20 px padding inside a 1 px border
    m_body->setSpacing(0);
    if (!title.isEmpty()) {
        m_body->addWidget(makeTitle(title, this));
        m_body->addSpacing(12);
    }
}

void Panel::paintEvent(QPaintEvent*) {
    // Painted rather than styled: the file panel's rows stay outside the style sheet.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(themeColor(theme::BORDER), 1));
    p.setBrush(themeColor(theme::PANEL));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

int Panel::bodyInnerWidth() const {
    if (!isVisible())
        return 0;
    // The panel fills its column; just shown, its own width may still be the one it had when
    // it was hidden, so the width it is about to take comes from the column.
    int outer = width();
    if (const QWidget* column = parentWidget(); column && column->layout()) {
        const QMargins c = column->layout()->contentsMargins();
        outer = column->contentsRect().width() - c.left() - c.right();
    }
    const QMargins m = m_body->contentsMargins();
    return outer - m.left() - m.right();
}

} // namespace korvane
