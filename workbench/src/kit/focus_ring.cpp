/*
 * Draws a rounded accent outline above a host widget, around whichever descendant took the focus
 * by Tab, Backtab or a shortcut. An application-wide event filter sees every focus change.
 * Keyboard focus into a host descendant starts tracking; any other reason, or a focus out or hide
 * of the target, stops it. While tracking, the target and each ancestor up to the host are
 * watched, so a move, resize or layout request among them places the ring again. The ring is a
 * mouse-transparent child of the host raised above its siblings.
 */
#include "kit/focus_ring.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

#include <report/theme.h>
#include "kit/check_box.h"

namespace korvane {
namespace {

constexpr int OFFSET = 2; // gap between the control's edge and the ring
constexpr int WIDTH = 2;

// Check boxes are ringed around their indicator only. The kit's CheckBox is tested first, since
// its own indicatorRect is where it paints the box; other widgets use their whole rectangle.
QRect targetRect(QWidget* target) {
    if (auto* box = qobject_cast<CheckBox*>(target))
        return box->indicatorRect();
    if (auto* box = qobject_cast<QCheckBox*>(target)) {
        QStyleOptionButton option;
        option.initFrom(box);
        return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    }
    return target->rect();
}

int targetRadius(QWidget* target) {
    // A focusRadius property on the widget overrides the per-type corner radii below.
    const QVariant r = target->property("focusRadius");
    if (r.isValid())
        return r.toInt();
    if (qobject_cast<QLineEdit*>(target) || qobject_cast<QComboBox*>(target))
        return 7;
    if (qobject_cast<QCheckBox*>(target))
        return 3;
    return 8;
}

} // namespace

FocusRing::FocusRing(QWidget* host)
    : QWidget(host)
    , m_host(host) {
    setObjectName(QStringLiteral("focusRing"));
    // Clicks pass through the ring to the control beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // Filtering the whole application sees the events of every widget, including ones created
    // later inside the host; the destructor removes the filter.
    qApp->installEventFilter(this);
}

FocusRing::~FocusRing() {
    qApp->removeEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Focus outside the host leaves the ring as it is.
        if (!widget || !m_host->isAncestorOf(widget))
            break;
        // A widget that draws its own ring around its focused part (the file list).
        if (widget->property("ownFocusRing").toBool()) {
            untrack();
            break;
        }
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus from the mouse or any other reason hides the ring.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason)
            track(widget);
        else
            untrack();
        break;
    }
    case QEvent::FocusOut:
        if (watched == m_target)
            untrack();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        // The watched list holds the target and its ancestors below the host, so only their
        // geometry changes move the ring.
        if (m_target && m_watched.contains(qobject_cast<QWidget*>(watched)))
            place();
        break;
    case QEvent::Hide:
        if (watched == m_target)
            untrack();
        break;
    default:
        break;
    }
    // Never consumes the event; the ring only observes.
    return false;
}

void FocusRing::track(QWidget* target) {
    untrack();
    m_target = target;
    m_radius = targetRadius(target);
    // Any ancestor that moves (a list rebuilt, the column re-laid out) moves the control.
    for (QWidget* w = target; w && w != m_host; w = w->parentWidget())
        m_watched.append(w);
    place();
    show();
    raise();
}

void FocusRing::untrack() {
    m_target = nullptr;
    m_watched.clear();
    hide();
}

void FocusRing::place() {
    if (!m_target)
        return;
    // The target's rectangle in host coordinates, grown by OFFSET + WIDTH = 4 px on each side: a
    // 100 × 30 control gets a 108 × 38 ring.
    const QRect inner = targetRect(m_target);
    const QPoint topLeft = m_target->mapTo(m_host, inner.topLeft());
    const int grow = OFFSET + WIDTH;
    setGeometry(QRect(topLeft, inner.size()).adjusted(-grow, -grow, grow, grow));
    // Raised on every placement, to stay above siblings that may have been raised since.
    raise();
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(QString::fromLatin1(theme::ACCENT.data())), WIDTH);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so the rectangle is inset by half the stroke to keep it
    // inside the widget. The radius grows by the gap and half the stroke so the outline follows
    // the control's corner: radius 7 gives 7 + 2 + 1 = 10.
    const qreal half = WIDTH / 2.0;
    const qreal radius = m_radius + OFFSET + half;
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius, radius);
}

} // namespace korvane
