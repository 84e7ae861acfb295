#include <core/bar/microjoint.h>

#include <algorithm>
#include <cmath>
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

void checkEdge(const Contour& pts, std::size_t ia, std::size_t ib, double expectX, bool increasing, double y1,
               double y2, std::string_view ctx) {
    if (pts.size() < MIN_CONTOUR_POINTS || ia >= pts.size() || ib >= pts.size())
        refuseEdge(ctx, "contour AK trop simple");
    const Point& a = pts[ia];
    const Point& b = pts[ib];
    if (std::fabs(a.x - b.x) > EDGE_STRAIGHTNESS || std::fabs(a.x - expectX) > EDGE_POSITION)
        refuseEdge(ctx, "le bord attendu n'est pas un bord droit à la bonne position (coupe d'angle ou "
                        "contour différent ?)");
    if (increasing ? !(b.y > a.y) : !(b.y < a.y))
        refuseEdge(ctx, "sens de parcours du contour inattendu");
    const double lo = std::min(a.y, b.y);
    const double hi = std::max(a.y, b.y);
    if (y1 <= lo || y2 >= hi)
        refuseEdge(ctx, "le pont est plus large que le bord");
}

Contour addEndTab(const Contour& points, double y1, double y2, double depth) {
    // The tab leaves the end edge at y1, reaches `depth` into the kerf and comes back at y2.
    const std::size_t n = points.size();
    const Point& p0 = points[n - 2];
    const double x = p0.x;
    Contour out;
    out.reserve(n + 4);
    out.insert(out.end(), points.begin(), points.end() - 1);
    out.push_back(synthPoint(p0, x, y1));
    out.push_back(synthPoint(p0, x + depth, y1));
    out.push_back(synthPoint(p0, x + depth, y2));
    out.push_back(synthPoint(p0, x, y2));
    out.push_back(points[n - 1]);
    return out;
}

Contour addStartNotch(const Contour& points, double y1, double y2, double depth) {
    // The corner point stays ahead of the notch, otherwise the contour would cut
    // diagonally from the first point to the notch and lose the corner.
    const Point& p1 = points[1];
    const double x = p1.x;
    Contour out;
    out.reserve(points.size() + 4);
    out.insert(out.end(), points.begin(), points.begin() + 2);
    out.push_back(synthPoint(p1, x, y2));
    out.push_back(synthPoint(p1, x + depth, y2));
    out.push_back(synthPoint(p1, x + depth, y1));
    out.push_back(synthPoint(p1, x, y1));
    out.insert(out.end(), points.begin() + 2, points.end());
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
        // Indices wrap past the size on lists shorter than two points; checkEdge refuses those.
        checkEdge(a, a.size() - 2, a.size() - 1, before.end, true, y1, y2,
                  pieceEdgeContext(before, "bord de fin"));
        checkEdge(b, 1, 2, after.start, false, y1, y2, pieceEdgeContext(after, "bord de début"));
        a = addEndTab(a, y1, y2, kerf);
        b = addStartNotch(b, y1, y2, kerf);
    }

    for (std::size_t i = 0; i < n; ++i)
        akLists[i].front() = std::move(firsts[i]);
}

} // namespace korvane
