/*
 * Draws a check box whose label wraps. The indicator sits at the top left, centred on the first
 * text line, and the label is painted in the remaining width with word wrapping. labelOffset (the
 * indicator width plus the style's label spacing) is used by every size question and by painting.
 * That way, the height returned for a width matches the text drawn at that width.
 */
#include "kit/check_box.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace korvane {
namespace {

constexpr int TEXT_FLAGS = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

} // namespace

CheckBox::CheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent) {
    // The height-for-width flag in the policy makes parent layouts ask heightForWidth, so a
    // narrower width gives a taller box.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize CheckBox::indicatorSize() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return {style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this),
            style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this)};
}

int CheckBox::labelOffset() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return indicatorSize().width() + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
}

QRect CheckBox::indicatorRect() const {
    const QSize size = indicatorSize();
    // Centres the indicator on the first line: a 20 px line and a 13 px indicator give top (20 -
    // 13) / 2 = 3. An indicator taller than the line sits at 0.
    const int top = std::max(0, (fontMetrics().height() - size.height()) / 2);
    return {QPoint(0, top), size};
}

int CheckBox::heightForWidth(int width) const {
    // At least 1 px, so a width at or below the label offset still gives a positive rectangle to
    // wrap the text in.
    const int textWidth = std::max(1, width - labelOffset());
    // The very tall rectangle leaves the height unbounded, so the bounding rectangle reports the
    // full height of the wrapped text.
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, textWidth, 100000), TEXT_FLAGS, this->text());
    return std::max(indicatorRect().bottom() + 1, text.height());
}

QSize CheckBox::sizeHint() const {
    // The label unwrapped on one line beside the indicator, plus one pixel.
    const int width = labelOffset() + fontMetrics().horizontalAdvance(text()) + 1;
    return {width, std::max(indicatorRect().bottom() + 1, fontMetrics().height())};
}

QSize CheckBox::minimumSizeHint() const {
    // The minimum keeps 60 px of text beside the indicator; below the hint width the label wraps
    // instead.
    return {labelOffset() + 60, sizeHint().height()};
}

void CheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = indicatorRect();
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, option);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // Same flags as heightForWidth, so the painted lines break where the measured ones did.
    painter.drawText(rect().adjusted(labelOffset(), 0, 0, 0), TEXT_FLAGS, text());
}

} // namespace korvane
