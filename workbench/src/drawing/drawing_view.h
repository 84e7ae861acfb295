#pragma once
// The drawing box of the preview and of the visual check: a dark rounded box that shows one
// drawing, scrolls sideways when the drawing is wider than the box, and paints only what is in
// view, at the screen's pixel ratio. A bar of two thousand pieces is tens of thousands of units
// wide; at zoom 8 the face drawing is eight boxes wide: either costs what the box shows.

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>

#include "drawing/drawing.h"

class QScrollBar;

namespace korvane {

// The base width of the drawings: the area's inner width less the box's border, at least
// 300; 720 when the area has no width yet (the window not shown).
int drawingBaseWidth(int innerWidth);

// A thin horizontal scroll bar in the window's colours over the given background.
QString thinScrollBarSheet(const QColor& background);

class DrawingView final : public QWidget {
    Q_OBJECT
public:
    explicit DrawingView(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(DrawingView)
    ~DrawingView() override;

    // Shows a drawing; the sideways scroll position is kept as far as the new width allows.
    void setDrawing(std::shared_ptr<const Drawing> drawing);
    // Shows a muted paragraph instead of a drawing.
    void setParagraph(const QString& text);
    // Shows nothing and lets go of the drawing.
    void clear();

    const Drawing* drawing() const { return m_drawing.get(); }
    const QString& paragraph() const { return m_paragraph; }

    // Sideways scroll position in drawing units, and its largest value.
    int scrollX() const { return m_scrollX; }
    void setScrollX(int x);
    int maxScrollX() const;
    // Null while the drawing fits the box.
    QScrollBar* scrollBar() const { return m_scrollBar; }

    // The part of the box showing the drawing, in the view's coordinates.
    QRect canvasRect() const;
    // The plain-text tooltip of the drawing at a point of the view; empty where there is none.
    QString toolTipAt(const QPoint& pos) const;

    // What the last paint drew, in drawing units and counts; for tests and measurements.
    QRectF lastPainted() const { return m_lastPainted; }
    PaintCount lastPaintCount() const { return m_lastCount; }

    // The height a box of this width takes for a drawing of this size (an empty size: for
    // the paragraph), without making the drawing.
    static int heightFor(QSize drawingSize, int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QSize drawingSize() const;
    int contentHeight() const;
    bool needsScrollBar(int width) const;
    void updateScrollBar();
    void changed();

    std::shared_ptr<const Drawing> m_drawing;
    QString m_paragraph;
    QScrollBar* m_scrollBar = nullptr;
    int m_scrollX = 0;
    QRectF m_lastPainted;
    PaintCount m_lastCount;
};

} // namespace korvane
