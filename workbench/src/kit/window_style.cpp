#include "kit/window_style.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QLineEdit>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>

#include <report/theme.h>
#include "kit/check_box.h"
#include "kit/number_field.h"
#include "kit/style.h"

namespace korvane {
namespace {

constexpr int RING_OFFSET = 2; // gap between the control's edge and the ring
constexpr int RING_WIDTH = 2;
constexpr int RING_MARGIN = RING_OFFSET + RING_WIDTH;
const char* const RING_AREA = "focusRingArea";

bool isKeyboardReason(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

bool ringed(const QWidget* widget) {
    if (widget->property("ownFocusRing").toBool())
        return false;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property(RING_AREA).toBool())
            return true;
    return false;
}

// The part of the control the ring goes round: a check box's box, any other control whole.
QRect ringedRect(const QWidget* target) {
    if (const auto* box = qobject_cast<const CheckBox*>(target))
        return box->indicatorRect();
    if (const auto* box = qobject_cast<const QCheckBox*>(target)) {
        QStyleOptionButton option;
        option.initFrom(box);
        return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    }
    return target->rect();
}

// The ring follows the control's own corners.
int ringedRadius(const QWidget* target) {
    const QVariant r = target->property("focusRadius");
    if (r.isValid())
        return r.toInt();
    if (qobject_cast<const QLineEdit*>(target) || qobject_cast<const QComboBox*>(target) ||
        qobject_cast<const QAbstractSpinBox*>(target))
        return 7;
    if (qobject_cast<const QCheckBox*>(target))
        return 3;
    return 8;
}

} // namespace

WindowStyle::WindowStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
    setObjectName(QStringLiteral("windowStyle"));
}

void useWindowStyle() {
    if (!qobject_cast<WindowStyle*>(QApplication::style()))
        QApplication::setStyle(new WindowStyle);
}

void WindowStyle::ringControlsOf(QWidget* area) {
    area->setProperty(RING_AREA, true);
}

QFocusFrame* WindowStyle::focusRing() {
    auto* style = qobject_cast<WindowStyle*>(QApplication::style());
    return style && style->m_ring && style->m_ring->widget() ? style->m_ring.data() : nullptr;
}

bool WindowStyle::event(QEvent* event) {
    // Qt tells the style of the focused control of every focus change, with its reason.
    if (event->type() == QEvent::FocusIn) {
        followFocus(static_cast<QFocusEvent*>(event)->reason());
    } else if (event->type() == QEvent::FocusOut) {
        // A dialog or another window takes the focus for a while: a ring the control had
        // comes back with the focus.
        const bool away = static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
        m_ringedBefore = away && m_ring ? m_ring->widget() : nullptr;
        if (m_ring)
            m_ring->setWidget(nullptr);
    }
    return QProxyStyle::event(event);
}

void WindowStyle::followFocus(Qt::FocusReason reason) {
    QWidget* target = QApplication::focusWidget();
    // Back from a dialog or a pop-up list, the control keeps the look it had: the ring when
    // the keyboard had brought the focus there, none after a click.
    const bool back = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    const bool ringedBack =
        back && target && (target == m_ringedBefore || (m_ring && m_ring->widget() == target));
    m_ringedBefore = nullptr;
    if (!target || !(isKeyboardReason(reason) || ringedBack) || !ringed(target)) {
        if (m_ring)
            m_ring->setWidget(nullptr);
        return;
    }
    if (!m_ring) {
        m_ring = new QFocusFrame(target);
        m_ring->setObjectName(QStringLiteral("focusRing"));
    }
    m_ring->setWidget(target);
    // Shown even when the control is still out of view: the column scrolls it in just after.
    m_ring->show();
    m_ring->raise();
}

int WindowStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
        return RING_MARGIN;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int WindowStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
    switch (hint) {
    case SH_FocusFrame_AboveWidget:
        return 1; // over the neighbouring controls, as an outline drawn outside the control
    case SH_FocusFrame_Mask:
        return 0; // the frame is transparent wherever the ring is not drawn
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void WindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    // The focus has one look, the ring above, and only after keyboard navigation: no tinted
    // rectangle inside buttons and check boxes, whatever brought the focus there.
    if (element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void WindowStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    const auto* frame = qobject_cast<const QFocusFrame*>(widget);
    if (element != CE_FocusFrame || !frame) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QWidget* target = frame->widget();
    if (!target)
        return;
    // The frame stands RING_MARGIN outside the control on every side.
    const QRect ring = ringedRect(target)
                           .translated(RING_MARGIN, RING_MARGIN)
                           .adjusted(-RING_MARGIN, -RING_MARGIN, RING_MARGIN, RING_MARGIN);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(themeColor(theme::ACCENT), RING_WIDTH));
    painter->setBrush(Qt::NoBrush);
    const qreal half = RING_WIDTH / 2.0;
    const qreal radius = ringedRadius(target) + RING_OFFSET + half;
    painter->drawRoundedRect(QRectF(ring).adjusted(half, half, -half, -half), radius, radius);
    painter->restore();
}

QRect WindowStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                  const QWidget* widget) const {
    const auto* field = qobject_cast<const NumberField*>(widget);
    if (control != CC_SpinBox || !field)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    // The arrows at the field's right end; a style sheet's box puts the text field in its
    // padding beside them, a compact frame lets the text run up to them.
    const QRect arrows = NumberField::arrowsRect(option->rect);
    switch (sub) {
    case SC_SpinBoxUp:
        return {arrows.topLeft(), QSize(arrows.width(), arrows.height() / 2)};
    case SC_SpinBoxDown:
        return QRect(arrows.left(), arrows.top() + arrows.height() / 2, arrows.width(),
                     arrows.height() - arrows.height() / 2);
    case SC_SpinBoxEditField:
        // Inside the 1 px border: the text field fills its ground, the border stays on view.
        return option->rect.adjusted(1, 1, -(option->rect.right() + 1 - arrows.left()) + 2, -1);
    case SC_SpinBoxFrame:
        return option->rect;
    default:
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
}

} // namespace korvane
