#pragma once
// The bar drawing and the face drawing painted from their layouts with QPainter: the one way
// they are drawn, in the window and on paper. Coordinates are drawing units; the painter's
// transform places them (a scroll offset on screen, a scale on paper). Only what reaches into
// the visible rectangle is painted, so a bar of thousands of pieces or a face drawing at zoom 8
// costs what is shown, and nothing is kept but the layout.

#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <string_view>

class QPainter;

namespace korvane {

struct BarLayout;
struct CheckLayout;
struct TextStyle;

// What one paint drew, for tests and measurements.
struct PaintCount {
    int shapes = 0; // rectangles, lines, paths and circles
    int texts = 0;
};

// A drawing laid out once: its size, its painting and its tooltips, all from the same numbers.
class Drawing {
public:
    virtual ~Drawing() = default;
    // The size in drawing units, rounded up to whole units (one unit is one pixel on screen).
    virtual QSize size() const = 0;
    // Paints the parts that reach into `visible` (drawing units) on a transparent ground.
    virtual PaintCount paint(QPainter& painter, const QRectF& visible) const = 0;
    // The tooltip at (x, y) in drawing units, as plain text; empty when there is none.
    virtual QString toolTipAt(double x, double y) const = 0;
};

std::shared_ptr<const Drawing> barDrawing(BarLayout layout);
std::shared_ptr<const Drawing> checkDrawing(CheckLayout layout);

// The width of a label as the drawings paint it, in drawing units: the layouts' estimate, or
// the text's width in the face the drawings resolve to where that face runs wider (DejaVu Sans
// where no face with Arial's measures is installed). The bar layouts of the window and of the
// printed report measure their labels with it, so that labels never run into each other
// whatever the face.
double drawnLabelWidth(std::string_view text, const TextStyle& style);

// A text of a layout as the drawings show it, the way an SVG document shows the same text:
// line breaks dropped, tabs as spaces, spaces trimmed at both ends and runs of them made one,
// and any other control character shown as U+FFFD.
QString drawingText(std::string_view utf8);

} // namespace korvane
