/*
 * Provides a focusable drop target for piece files, a warning line for dropped files that are not
 * piece files, and the dialog that picks piece files. The zone paints its own dashed rounded
 * outline and fill, both mixed between a plain and a lit colour by m_lit. m_fade animates m_lit
 * and repaints at each step. The hover and drag flags both feed fadeTo, so the zone stays lit
 * while either holds. Clicks and Return, Enter or Space emit activated; a drop carrying local
 * files emits filesDropped.
 */
#include "file_list/drop_zone.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDragEnterEvent>
#include <QEasingCurve>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include <report/theme.h>
#include <workbench/services.h>
#include "kit/style.h"

namespace korvane {
namespace {

// In pixels; paintEvent insets the rect by half this width so the whole stroke lies inside the
// widget.
constexpr double OUTLINE_WIDTH = 1.5;
constexpr double RADIUS = 10;
// Dashes and gaps in outline widths, about as long as a browser draws a dashed border.
constexpr double DASH = 3;
// Qt measures a dash pattern in pen widths, so with the 1.5 px pen these give dashes of 4.5 px and
// gaps of 3 px.
constexpr double GAP = 2;
// The outline and the background change over 0.15 s, easing in and out as the web's
// default transition does (cubic-bezier(0.25, 0.1, 0.25, 1)).
constexpr int FADE_MS = 150;

// The segment runs from (0, 0) to (1, 1), and the two control points given here make the
// cubic-bezier(0.25, 0.1, 0.25, 1) named above.
QEasingCurve webEase() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// Each channel, alpha included, moves linearly and is rounded: at t = 0.5, 0 and 255 give 127.5,
// which lround turns into 128.
QColor mix(const QColor& from, const QColor& to, double t) {
    const auto channel = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()), channel(from.alpha(), to.alpha()));
}

// Assistive technologies see the zone as the button it acts as.
QAccessibleInterface* dropZoneAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("korvane::DropZone") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Button);
    return nullptr;
}

} // namespace

QStringList localFiles(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

DropZone::DropZone(QWidget* parent)
    : QFrame(parent) {
    // The function-local static makes only the first zone built install the factory.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(dropZoneAccessible);
        return true;
    }();
    (void)factoryInstalled;

    setObjectName(QStringLiteral("drop"));
    // NoFrame keeps QFrame from drawing a border of its own under the painted outline.
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(QStringLiteral("Ajouter des fichiers .nc1"));
    setProperty("focusRadius", 10);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16 + 2, 28 + 2, 16 + 2, 28 + 2); // padding 28 × 16 inside the 1.5 px outline
    layout->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Cliquez ou glissez vos fichiers .nc1 ici"), this);
    title->setObjectName(QStringLiteral("dropTitle"));
    auto* hint = new QLabel(QStringLiteral("Plusieurs fichiers acceptés, même profilé requis. Glissez les "
                                           "lignes (ou ↑ ↓) pour changer l'ordre."),
                            this);
    hint->setObjectName(QStringLiteral("dropHint"));
    for (QLabel* label : {title, hint}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label);
    }

    m_fade.setEasingCurve(webEase());
    // Each animation step stores the value and repaints; outlineColor and fillColor read m_lit, so
    // they give what the next paint draws.
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_lit = value.toDouble();
        update();
    });
}

QColor DropZone::outlineColor() const {
    return mix(themeColor(theme::BORDER), themeColor(theme::ACCENT), m_lit);
}

QColor DropZone::fillColor() const {
    // From no background at all to the lit one: the panel shows through while it fades in.
    QColor plain = themeColor(theme::DROP_HOVER);
    // This is the same colour with alpha 0, so the mix changes only the alpha and the hue does not
    // pass through black on the way in.
    plain.setAlpha(0);
    return mix(plain, themeColor(theme::DROP_HOVER), m_lit);
}

void DropZone::paintEvent(QPaintEvent*) {
    // Painted rather than styled: a style sheet draws whole-pixel borders and changes its
    // colours at once.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double half = OUTLINE_WIDTH / 2;
    QPen pen(outlineColor(), OUTLINE_WIDTH, Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern({DASH, GAP});
    p.setPen(pen);
    p.setBrush(fillColor());
    // The 1.5 px stroke is centred on the path, so insetting by half keeps it wholly inside the
    // widget. The radius shrinks by the same amount, so the outer edge keeps a 10 px corner: 9.25
    // + 0.75.
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), RADIUS - half, RADIUS - half);
}

void DropZone::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    fadeTo(true);
    QFrame::enterEvent(event);
}

void DropZone::leaveEvent(QEvent* event) {
    m_hovered = false;
    // Leaving does not unlight the zone while a file drag is still over it.
    fadeTo(m_dragOver);
    QFrame::leaveEvent(event);
}

void DropZone::fadeTo(bool lit) {
    const double target = lit ? 1.0 : 0.0;
    // A running fade that already heads for the target is left to finish. One that heads the other
    // way is stopped, and m_lit keeps the last value it reached.
    if (m_fade.state() == QAbstractAnimation::Running) {
        if (m_fade.endValue().toDouble() == target)
            return;
        m_fade.stop();
    }
    // Nothing runs when the look is already at the target, for instance a leave that follows a
    // drag leave.
    if (m_lit == target)
        return;
    // A change that turns back half-way takes only the time needed to go back.
    m_fade.setStartValue(m_lit);
    m_fade.setEndValue(target);
    // The duration is proportional to the distance left: turning back at m_lit = 0.4 towards 0
    // takes 150 × 0.4 = 60 ms. The floor of 1 ms still lets a tiny step run.
    m_fade.setDuration(std::max(1, static_cast<int>(std::lround(FADE_MS * std::fabs(target - m_lit)))));
    m_fade.start();
}

void DropZone::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void DropZone::mouseReleaseEvent(QMouseEvent* event) {
    // Activation needs both a press that began in the zone and a release that lands inside it.
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        if (rect().contains(event->position().toPoint()))
            emit activated();
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void DropZone::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        event->accept(); // the key's own action (scrolling the column) is not wanted
        emit activated();
        return;
    }
    QFrame::keyPressEvent(event);
}

void DropZone::dragEnterEvent(QDragEnterEvent* event) {
    // A drag without a local file is ignored, so the zone does not light and no drop follows.
    if (localFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDragLook(true);
}

void DropZone::dragLeaveEvent(QDragLeaveEvent* event) {
    setDragLook(false);
    QFrame::dragLeaveEvent(event);
}

void DropZone::dropEvent(QDropEvent* event) {
    // The lit look is dropped before the check, so a refused drop does not leave the zone lit.
    setDragLook(false);
    const QStringList paths = localFiles(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(paths);
}

void DropZone::setDragLook(bool on) {
    m_dragOver = on;
    // The zone stays lit when the pointer is still over it after a drag leaves or drops.
    fadeTo(on || m_hovered);
}

IgnoredFilesLine::IgnoredFilesLine(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ignoredFiles"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText); // file names are shown as they are
    m_label->setWordWrap(true);
    m_label->setFont(themeFont(12));
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, themeColor(theme::WARN));
    m_label->setPalette(palette);
    layout->addWidget(m_label);
    // The line starts hidden until setNames gets at least one name.
    hide();
}

void IgnoredFilesLine::setNames(const QStringList& names) {
    if (names.isEmpty()) {
        m_label->clear();
        hide();
        return;
    }
    m_label->setText(QStringLiteral("Fichier(s) ignoré(s), ni .nc1 ni .nc : ") +
                     names.join(QStringLiteral(", ")));
    show();
}

QString IgnoredFilesLine::text() const {
    return m_label->text();
}

std::unique_ptr<QFileDialog> makePieceFileDialog(QWidget* parent) {
    auto dialog =
        std::make_unique<QFileDialog>(parent, QStringLiteral("Ajouter des fichiers .nc1"), lastDialogFolder(),
                                      QStringLiteral("Fichiers DSTV (*.nc1 *.nc)"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFiles allows several files to be picked and returns only files that exist.
    dialog->setFileMode(QFileDialog::ExistingFiles);
#ifndef Q_OS_WIN
    // The GTK dialog of Linux desktops matches these patterns letter case included and would
    // hide PIECE.NC1; Qt's own dialog matches them in any case, as Windows does.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
#endif
    return dialog;
}

} // namespace korvane
