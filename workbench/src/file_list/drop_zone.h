#pragma once
// The drop zone of the file panel: a button-like area that opens the file picker on a click,
// Enter or Space, and takes piece files dragged onto it from the desktop. Its outline is
// painted by hand: a style sheet draws neither a 1.5 px dashed border nor the fade of its
// colours under the pointer.

#include <QColor>
#include <QFrame>
#include <QStringList>
#include <QVariantAnimation>

#include <memory>

class QFileDialog;
class QLabel;
class QMimeData;

namespace korvane {

class DropZone final : public QFrame {
    Q_OBJECT
public:
    explicit DropZone(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(DropZone)

    bool dragLook() const { return m_dragOver; }
    // The colours painted now, part-way through a change of look included.
    QColor outlineColor() const;
    QColor fillColor() const;

signals:
    void activated(); // the user asks for the file picker
    void filesDropped(const QStringList& paths);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setDragLook(bool on);
    // Moves the look towards lit (under the pointer or a file drag) or plain.
    void fadeTo(bool lit);

    bool m_pressed = false;
    bool m_dragOver = false;
    bool m_hovered = false;
    double m_lit = 0; // 0 plain, 1 lit
    QVariantAnimation m_fade;
};

// The line under the drop zone that names the dropped files that are not piece files; shown
// only while it has names to give.
class IgnoredFilesLine final : public QWidget {
    Q_OBJECT
public:
    explicit IgnoredFilesLine(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(IgnoredFilesLine)

    // Replaces the names shown; none hides the line.
    void setNames(const QStringList& names);
    QString text() const;

private:
    QLabel* m_label;
};

// The local files a drag carries; empty when it carries none.
QStringList localFiles(const QMimeData* mime);

// The open-file dialog for piece files: several files, DSTV names in any letter case.
std::unique_ptr<QFileDialog> makePieceFileDialog(QWidget* parent);

} // namespace korvane
