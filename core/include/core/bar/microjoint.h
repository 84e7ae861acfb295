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

// Throws korvane::Error when the edge from point ia to point ib cannot carry the bridge.
void checkEdge(const Contour& pts, std::size_t ia, std::size_t ib, double expectX, bool increasing, double y1,
               double y2, std::string_view ctx);
Contour addEndTab(const Contour& points, double y1, double y2, double depth);
Contour addStartNotch(const Contour& points, double y1, double y2, double depth);

// The stage run by buildBar. akLists[i] holds item i's AK contours, already moved along
// the bar; the first contour of each piece with a neighbour is replaced. Throws on refusal,
// leaving akLists untouched.
void applyMicroJoints(const std::vector<PlanItem>& items, std::vector<std::vector<Contour>>& akLists,
                      double kerf, double width, const Piece& firstPiece);

} // namespace korvane
