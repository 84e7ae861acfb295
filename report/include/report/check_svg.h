#pragma once
// The visual check of a merged bar: one lane per face, drawn from the bar file as read back
// (contours, inner contours and holes), over the bands of the pieces.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <core/merge/merge.h>
#include <core/nc1/piece.h>
#include <report/svg.h>
#include <report/theme.h>

namespace korvane {

// Lane titles of the DSTV faces; any other face key k is titled "Face {k}".
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> FACE_NAMES{{
    {"o", "Face o (aile supérieure)"},
    {"v", "Face v (âme)"},
    {"u", "Face u (aile inférieure)"},
    {"h", "Face h (arrière)"},
}};

std::string faceTitle(std::string_view face);

// Shown instead of a drawing when the bar file has no contour and no hole.
inline constexpr std::string_view NO_DRAWING_TEXT = "Aucun contour ni trou à dessiner.";

// ---- Face collection ----------------------------------------------------------------------

struct XY {
    double x = 0;
    double y = 0;
};

struct FaceHole {
    double x = 0;
    double y = 0; // 0 when the line has no readable Y
    double d = 0; // 0 when the line has no readable diameter
};

struct FaceRecord {
    std::vector<std::vector<XY>> contours; // AK blocks
    std::vector<std::vector<XY>> inner;    // IK blocks
    std::vector<FaceHole> holes;           // BO lines
    double ymax = 0;
};

// Face key (letter as read, case kept, "?" without a face) to its record, in first-met order.
struct FaceCollection {
    std::vector<std::pair<std::string, FaceRecord>> faces;

    const FaceRecord* find(std::string_view key) const;
    FaceRecord& get(std::string_view key); // adds an empty record at the end when missing
};

// Reads the AK, IK and BO blocks of a bar file as read back. A block whose lines do not read
// as points is left out of the drawing rather than stopping it.
FaceCollection collectFaces(const Piece& parsed);

// o, v, u, h, then the other faces in first-met order; only faces that have a record.
std::vector<std::string> laneOrder(const FaceCollection& faces);

// ---- Drawing ------------------------------------------------------------------------------

// Fixed measures and looks of the face drawing, in drawing units; the SVG document and the
// window's painter both draw from these.
inline constexpr double CHECK_PAD = 16;
inline constexpr double CHECK_TOP = 26;
inline constexpr double CHECK_LANE_HEIGHT = 64;
inline constexpr double CHECK_LANE_GAP = 30;
inline constexpr double CHECK_BAND_TOP = 22; // piece bands and separators start here
inline constexpr double CHECK_BAND_OPACITY = 0.06;
inline constexpr double CONTOUR_FILL_OPACITY = 0.12;
inline constexpr double CONTOUR_STROKE = 1.2;
inline constexpr double HOLE_STROKE = 1.3;
inline constexpr double SEPARATOR_DASH = 3; // dash and gap of the separators between pieces

inline constexpr TextStyle BAND_NUM_TEXT{14, 12, 700, theme::TEXT};
inline constexpr TextStyle LANE_TITLE_TEXT{-4, 10.5, 400, theme::MUTED}; // y: above the lane's top

// One piece's band across all lanes.
struct CheckBand {
    std::size_t item = 0; // index in the bar's items
    double x = 0;
    double y = CHECK_BAND_TOP;
    double w = 0;
    double h = 0;
    std::string_view color;
    int num = 0;
    bool showNum = false;

    bool contains(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

// A hole as drawn: centre and radius in drawing units, and its tooltip.
struct CheckHole {
    double cx = 0;
    double cy = 0;
    double r = 0;
    FaceHole hole; // as read, millimetres
    std::string title;
};

struct CheckLane {
    std::string face;
    std::string title;
    double y0 = 0;                         // top edge of the lane
    double extent = 0;                     // millimetres across the face shown by the lane's height
    double ys = 0;                         // drawing units per millimetre across the face
    std::vector<std::vector<XY>> contours; // drawing units
    std::vector<std::vector<XY>> inner;    // drawing units
    std::vector<CheckHole> holes;
};

// Everything the face drawing shows, computed once: the window paints it and finds the hole
// under the pointer from the same numbers, and checkSvg writes it as a document.
struct CheckLayout {
    double width = 0;
    double height = 0;
    double xs = 0; // drawing units per millimetre along the bar
    std::vector<CheckBand> bands;
    std::vector<CheckLane> lanes; // empty: nothing to draw, show NO_DRAWING_TEXT
    std::vector<double> separators;

    bool empty() const { return lanes.empty(); }
};

CheckLayout checkLayout(const MergedBar& bar, int baseW, double zoom);
// The SVG document, or the no-drawing paragraph when the layout has no lane.
std::string checkSvg(const CheckLayout& layout);
std::string checkSvg(const MergedBar& bar, int baseW, double zoom);

// The paragraph shown in place of a drawing.
std::string noDrawingParagraph();
// The same sentence as an SVG document, for a drawing written to a file.
std::string noDrawingSvg();

// The hole drawn on top at (x, y) in drawing units, or none; the stroke counts as inside.
const CheckHole* holeAt(const CheckLayout& layout, double x, double y);
// The band of the piece at (x, y), as an index into layout.bands.
std::optional<std::size_t> bandAt(const CheckLayout& layout, double x, double y);

} // namespace korvane
