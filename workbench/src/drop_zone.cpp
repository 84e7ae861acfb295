/*
 * Turns a framed area into a button and a target for local files. A left press followed by a
 * release inside it, or Return, Enter or Space, emits activated. A drop that carries local files
 * emits filesDropped with their paths. Drag enter and drop toggle a dragOver style flag while
 * files hover over it. The first zone built installs the accessibility factory.
 */
#include <workbench/drop_zone.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

#include <workbench/style.h>

namespace korvane {
namespace {

// Assistive technologies see the zone as the button it acts as.
QAccessibleInterface* dropZoneAccessible(const QString& className, QObject* object) {
    // Qt asks each installed factory by class name; only the namespaced name matches, and any
    // other class gets nullptr so another factory can answer.
    if (className == QLatin1String("korvane::DropZone") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Button);
    return nullptr;
}

} // namespace

// URLs that are not local files are skipped, so a drag of web links alone gives an empty list and
// the drag handlers refuse it.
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
    // The function-local static runs the lambda only on the first construction, so the factory is
    // never installed twice however many zones are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(dropZoneAccessible);
        return true;
    }();
    (void)factoryInstalled;

    setObjectName(QStringLiteral("drop"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(QStringLiteral("Ajouter des fichiers .nc1"));
    setProperty("focusRadius", 10);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16 + 2, 28 + 2, 16 + 2, 28 + 2); // padding 28 × 16 inside the outline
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
        // The labels let the mouse through, so a press on the text reaches the zone's own press
        // and release handlers.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label);
    }
}

void DropZone::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A press is only remembered: activation waits for the release.
        m_pressed = true;
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void DropZone::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        // A release outside the zone clears the press without activating, as a button does when
        // the pointer is dragged off it.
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
    // A drag without a local file is ignored, so no drop follows and the look stays plain.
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
    // The look is reset before the check, so a refused drop does not leave the zone lit.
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
    setStyleFlag(this, "dragOver", on);
}

} // namespace korvane
