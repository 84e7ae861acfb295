#pragma once
// The drawing box of the preview and of the visual check: a dark rounded box that shows one
// SVG drawing, scrolls sideways when the drawing is wider than the box, and rasterises only
// the columns in view. A bar of two thousand pieces is tens of thousands of units wide; at
// zoom 8 the face drawing is eight boxes wide: either costs the pixels of the box, no more.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include <report/svg.h>

class QScrollBar;

namespace korvane {

// One drawing as the builders lay it out: the box asks for the document of the visible
// columns only, and for the tooltip under the pointer, from the same geometry.
class SvgSource {
public:
    virtual ~SvgSource() = default;
    // The drawing's size in drawing units (one unit is one pixel on the screen).
    virtual QSize size() const = 0;
    virtual std::string svg(const SvgSpan& span) const = 0;
    // The tooltip at (x, y) in drawing units; empty when there is none.
    virtual QString toolTipAt(double x, double y) const = 0;
};

// A drawing laid out once per redraw (a Layout has its width and height in drawing units):
// the box has the columns in view serialised, and the tooltip found, from the same geometry.
template <typename Layout>
class LaidOutDrawing final : public SvgSource {
public:
    using Serialise = std::string (*)(const Layout&, const SvgSpan&);
    using ToolTipAt = QString (*)(const Layout&, double x, double y);

    LaidOutDrawing(Layout layout, Serialise serialise, ToolTipAt toolTip)
        : m_layout(std::move(layout))
        , m_serialise(serialise)
        , m_toolTip(toolTip) {}
    QSize size() const override {
        return {static_cast<int>(std::ceil(m_layout.width)), static_cast<int>(std::ceil(m_layout.height))};
    }
    std::string svg(const SvgSpan& span) const override { return m_serialise(m_layout, span); }
    QString toolTipAt(double x, double y) const override { return m_toolTip(m_layout, x, y); }

private:
    Layout m_layout;
    Serialise m_serialise;
    ToolTipAt m_toolTip;
};

// Takes the layout's type from the layout, so that an overloaded serialiser picks its own.
template <typename Layout>
std::shared_ptr<const SvgSource> laidOutDrawing(Layout layout,
                                                typename LaidOutDrawing<Layout>::Serialise serialise,
                                                typename LaidOutDrawing<Layout>::ToolTipAt toolTip) {
    return std::make_shared<LaidOutDrawing<Layout>>(std::move(layout), serialise, toolTip);
}

// The base width of the drawings: the area's inner width less the box's border, at least
// 300; 720 when the area has no width yet (the window not shown).
int drawingBaseWidth(int innerWidth);

// A thin horizontal scroll bar in the window's colours over the given background.
QString thinScrollBarSheet(const QColor& background);

class SvgView final : public QWidget {
    Q_OBJECT
public:
    explicit SvgView(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(SvgView)
    ~SvgView() override;

    // Shows a drawing; the sideways scroll position is kept as far as the new width allows.
    void setSource(std::shared_ptr<const SvgSource> source);
    // Shows a muted paragraph instead of a drawing.
    void setParagraph(const QString& text);
    // Shows nothing and lets go of the drawing and its pixels.
    void clear();

    const SvgSource* source() const { return m_source.get(); }
    const QString& paragraph() const { return m_paragraph; }

    // Sideways scroll position in drawing units, and its largest value.
    int scrollX() const;
    void setScrollX(int x);
    int maxScrollX() const;
    // Null while the drawing fits the box.
    QScrollBar* scrollBar() const { return m_scrollBar; }

    // The part of the box showing the drawing, in the view's coordinates.
    QRect canvasRect() const;
    QString toolTipAt(const QPoint& pos) const;

    // The pixels held for the last rasterised region (device pixels), and how many times a
    // region was rasterised; for tests and measurements.
    QSize tileSize() const { return m_tile.size(); }
    int renderCount() const { return m_renderCount; }
    // Rasterises the visible region now if it is out of date.
    void ensureRendered();
    // Starts rasterising the visible region on other threads, for a view about to be painted
    // (a redraw sets the drawings first and paints them later): the next paint takes it.
    void prefetch();
    bool renderingAhead() const { return m_pending != nullptr; }

    struct Tile;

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
    int scrollBarHeight() const;
    void updateScrollBar();
    void changed();
    void adopt(std::shared_ptr<Tile> tile);

    std::shared_ptr<const SvgSource> m_source;
    QString m_paragraph;
    QScrollBar* m_scrollBar = nullptr;
    int m_scrollX = 0;

    // The last rasterised region and what it showed: a region whose document is the same
    // text (a kerf typed to the same value, a redraw that moved nothing in view) is reused.
    QImage m_tile;
    std::string m_tileSvg;
    const SvgSource* m_tileSource = nullptr;
    int m_tileScrollX = -1;
    bool m_tileFresh = false;
    int m_renderCount = 0;
    std::shared_ptr<Tile> m_pending; // a region being drawn for the next paint
};

} // namespace korvane
