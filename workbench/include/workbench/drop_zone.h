#pragma once
// The drop zone of the file panel: a button-like area that opens the file picker on a click,
// Enter or Space, and takes piece files dragged onto it from the desktop.

#include <QFrame>
#include <QStringList>

class QMimeData;

namespace korvane {

class DropZone final : public QFrame {
    Q_OBJECT
public:
    explicit DropZone(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(DropZone)

    bool dragLook() const { return m_dragOver; }

signals:
    void activated(); // the user asks for the file picker
    void filesDropped(const QStringList& paths);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setDragLook(bool on);

    bool m_pressed = false;
    bool m_dragOver = false;
};

// The local files a drag carries; empty when it carries none.
QStringList localFiles(const QMimeData* mime);

} // namespace korvane
