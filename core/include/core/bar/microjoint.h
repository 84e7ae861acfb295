#pragma once
// Micro-joints: a tab on a piece's end edge and a matching notch on the next piece's
// start edge leave a small uncut bridge across the kerf.

#include <cstddef>
#include <string_view>
#include <vector>

#include <core/nc1/piece.h>
#include <core/nc1/point.h>
#include <core/plan/plan.h>

namespace korvane {

using Contour = std::vector<Point>;

// The segment of a closed contour that carries the bridge at one end of a piece: the straight
// segment, from point `at` to the next, at X `expectX`, whose Y span holds the window y1..y2.
// Wherever the list starts and whichever way it runs, the piece's end (or start) edge is
// found by its place, not by its rank in the list. Throws korvane::Error, with ctx in the
// message, when the contour has no such segment.
std::size_t findBridgeEdge(const Contour& pts, double expectX, double y1, double y2, std::string_view ctx);

// The contour with the bridge cut into the segment from point `at` to the next: four points
// made from point `at`, out to its X + depth and back, across the window in the direction the
// segment runs, so that the outline keeps its direction. At a piece's end the bridge is a tab
// reaching into the kerf; at the next piece's start, a notch of the same depth.
Contour addBridge(const Contour& points, std::size_t at, double y1, double y2, double depth);

// The stage run by buildBar. akLists[i] holds item i's AK contours, already moved along
// the bar; the first contour of each piece with a neighbour is replaced. Throws on refusal,
// leaving akLists untouched.
void applyMicroJoints(const std::vector<PlanItem>& items, std::vector<std::vector<Contour>>& akLists,
                      double kerf, double width, const Piece& firstPiece);

} // namespace korvane
