#pragma once
// A rounded rectangle with a fill and an outline centred on its edge, the shape of the drawings'
// pieces, of their stock ground and of the boxes around them. A keystroke repaints dozens of
// them, and the raster engine spends far longer on a small antialiased path than on copying a
// few pixels: on a screen's pixel grid the box is put together from copies of its two ends and
// of one middle column, each rendered once by the same path and kept.

#include <QColor>
#include <QRectF>

class QPainter;

namespace korvane {

struct RoundedBoxStyle {
    double radius = 0;
    double strokeWidth = 0; // no outline at 0
    QColor fill;            // transparent for none
    QColor stroke;
};

// Paints the box as paintRoundedBoxPath does, from kept parts where the painter maps drawing
// units one to one onto whole device pixels; by the path itself anywhere else (paper, a scaled
// screen, a box too narrow for its ends).
void paintRoundedBox(QPainter& painter, const QRectF& box, const RoundedBoxStyle& style);

// The box as a path: the fill, then the outline (square ends, sharp joins) over it.
void paintRoundedBoxPath(QPainter& painter, const QRectF& box, const RoundedBoxStyle& style);

} // namespace korvane
