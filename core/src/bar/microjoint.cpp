#include <core/bar/microjoint.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include <core/error.h>
#include <core/text/text.h>

namespace korvane {

namespace {

// An edge may lean this much in X over its length and still count as a square cut.
constexpr double EDGE_STRAIGHTNESS = 0.05;
// How far the edge may sit from where the plan put the piece's end or start.
constexpr double EDGE_POSITION = 0.5;
constexpr std::size_t MIN_CONTOUR_POINTS = 5;

[[noreturn]] void refuseEdge(std::string_view ctx, std::string_view msg) {
    throw Error("Micro-joint impossible (" + std::string(ctx) + ") : " + std::string(msg) +
                ". Désactivez le micro-joint ou vérifiez le contour.");
}

[[noreturn]] void refuseMissingContour(const PlanItem& item) {
    throw Error("Micro-joint impossible : contour AK absent sur la pièce N° " + std::to_string(item.num) +
                ".");
}

std::string pieceEdgeContext(const PlanItem& item, std::string_view edge) {
    return "pièce N° " + std::to_string(item.num) + ", " + std::string(edge);
}

} // namespace

std::size_t findBridgeEdge(const Contour& pts, double expectX, double y1, double y2, std::string_view ctx) {
    if (pts.size() < MIN_CONTOUR_POINTS)
        refuseEdge(ctx, "contour AK trop simple");
    bool straight = false;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const Point& a = pts[i];
        const Point& b = pts[i + 1];
        // A point listed twice makes no edge.
        if (std::fabs(a.x - b.x) > EDGE_STRAIGHTNESS || std::fabs(a.x - expectX) > EDGE_POSITION ||
            !(a.y != b.y))
            continue;
        straight = true;
        if (y1 > std::min(a.y, b.y) && y2 < std::max(a.y, b.y))
            return i;
    }
    if (!straight)
        refuseEdge(ctx, "le bord attendu n'est pas un bord droit à la bonne position (coupe d'angle ou "
                        "contour différent ?)");
    // Square at that end, but cut away where the bridge would stand (a notch or a cope).
    refuseEdge(ctx, "le pont est plus large que le bord");
}

Contour addBridge(const Contour& points, std::size_t at, double y1, double y2, double depth) {
    const Point& t = points[at];
    const double x = t.x; // the edge's actual place, not where the piece should end
    const bool rising = points[at + 1].y > t.y;
    const double first = rising ? y1 : y2;
    const double second = rising ? y2 : y1;
    Contour out;
    out.reserve(points.size() + 4);
    out.insert(out.end(), points.begin(), points.begin() + static_cast<std::ptrdiff_t>(at) + 1);
    out.push_back(synthPoint(t, x, first));
    out.push_back(synthPoint(t, x + depth, first));
    out.push_back(synthPoint(t, x + depth, second));
    out.push_back(synthPoint(t, x, second));
    out.insert(out.end(), points.begin() + static_cast<std::ptrdiff_t>(at) + 1, points.end());
    return out;
}

void applyMicroJoints(const std::vector<PlanItem>& items, std::vector<std::vector<Contour>>& akLists,
                      double kerf, double width, const Piece& firstPiece) {
    const std::size_t n = items.size();
    if (n < 2)
        return;

    if (!(kerf > 0))
        throw Error("Micro-joint : le kerf doit être supérieur à 0.");
    if (!(width >= 1))
        throw Error("Micro-joint : largeur du pont invalide (minimum 1 mm).");
    double legWidth = parseDecimal(firstPiece.dim1);
    if (std::isnan(legWidth) || legWidth == 0)
        legWidth = 0;
    if (width >= legWidth) {
        throw Error("Micro-joint : le pont (" + plainNumber(width) + " mm) est plus large que l'aile (" +
                    plainNumber(legWidth) + " mm).");
    }

    // Every joint of the bar uses the window centred on the first piece's leg.
    const double yc = legWidth / 2;
    const double y1 = yc - width / 2;
    const double y2 = yc + width / 2;

    // The first contours are edited on the side and only handed back once every joint
    // has passed, so a refusal leaves the caller's contours as they were.
    std::vector<Contour> firsts(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i < akLists.size() && !akLists[i].empty())
            firsts[i] = akLists[i].front();
    }
    auto hasContour = [&](std::size_t i) { return i < akLists.size() && !akLists[i].empty(); };

    for (std::size_t k = 0; k + 1 < n; ++k) {
        const PlanItem& before = items[k];
        const PlanItem& after = items[k + 1];
        if (!hasContour(k))
            refuseMissingContour(before);
        if (!hasContour(k + 1))
            refuseMissingContour(after);

        Contour& a = firsts[k];
        Contour& b = firsts[k + 1];
        const std::size_t endAt =
            findBridgeEdge(a, before.end, y1, y2, pieceEdgeContext(before, "bord de fin"));
        const std::size_t startAt =
            findBridgeEdge(b, after.start, y1, y2, pieceEdgeContext(after, "bord de début"));
        a = addBridge(a, endAt, y1, y2, kerf);
        b = addBridge(b, startAt, y1, y2, kerf);
    }

    for (std::size_t i = 0; i < n; ++i)
        akLists[i].front() = std::move(firsts[i]);
}

} // namespace korvane
