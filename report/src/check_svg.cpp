/*
 * Builds the visual check of a merged bar. collectFaces reads the BO, AK and IK blocks of the
 * bar's parsed file into per-face records, and laneOrder turns those faces into lanes. checkLayout
 * then maps every point into drawing coordinates and adds one coloured band per piece. checkSvg
 * only renders a finished CheckLayout, so the window can hit-test that same layout with holeAt and
 * bandAt. A layout with no drawable face becomes a muted paragraph instead of a drawing.
 */
#include <report/check_svg.h>

#include <algorithm>
#include <cmath>

#include <core/error.h>
#include <core/nc1/point.h>
#include <core/text/text.h>
#include <report/svg.h>

namespace korvane {

namespace {

// Points with an empty face are keyed under this text, so they still get a lane, titled "Face ?"
// unless FACE_NAMES lists it.
constexpr std::string_view NO_FACE = "?";

// A Y that is not a number (or reads as infinite, such as "Infinity" or "1e400") would send
// the point off the drawing or flatten the lane: it is drawn on the lane's lower edge.
double drawableY(double y) {
    return std::isfinite(y) ? y : 0;
}

// A non-finite value is skipped, so the lane's height comes from the other points or, failing
// them, from fallbackExtent.
void raiseYmax(FaceRecord& rec, double y) {
    if (std::isfinite(y))
        rec.ymax = std::max(rec.ymax, y);
}

// The view points into the point's own string; FaceCollection::get copies it before storing it.
std::string_view faceKey(const Point& p) {
    return p.face.empty() ? NO_FACE : std::string_view(p.face);
}

// The lane's height in millimetres when its points give none: the web depth for face v,
// the flange width otherwise, from the first piece's source file.
double fallbackExtent(const MergedBar& bar, std::string_view face) {
    // Starting at NaN lets a bar with no items or no source piece fall through to 50 below, as
    // does a dimension that is zero, negative or unreadable.
    double e = std::nan("");
    if (!bar.items.empty() && bar.items.front().src) {
        const Piece& src = *bar.items.front().src;
        e = parseDecimal(face == "v" ? src.dim1 : src.dim2);
    }
    // A negative or infinite dimension would turn the lane over or flatten it.
    if (!(e > 0) || !std::isfinite(e))
        e = 50;
    return e;
}

// Unlike svgAttr, which writes the number plainly, this fixes one decimal (12.34 becomes "12.3").
void attr1(std::string& out, std::string_view name, double value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += fixed(value, 1);
    out += '"';
}

// Writes "M0.0,5.0 L10.0,5.0 …". The style goes straight after the closing quote, so it must begin
// with a space, as svgAttr's output does.
void appendPath(std::string& out, const std::vector<XY>& pts, std::string_view style) {
    out += "<path d=\"";
    bool first = true;
    for (const XY& p : pts) {
        if (!first)
            out += ' ';
        out += first ? 'M' : 'L';
        out += fixed(p.x, 1);
        out += ',';
        out += fixed(p.y, 1);
        first = false;
    }
    out += '"';
    out += style;
    out += "/>";
}

} // namespace

// Linear lookup in FACE_NAMES; an unknown face "x" becomes "Face x".
std::string faceTitle(std::string_view face) {
    for (const auto& [key, title] : FACE_NAMES) {
        if (key == face)
            return std::string(title);
    }
    return "Face " + std::string(face);
}

// The pointer aims into `faces`, so a later get() that appends can invalidate it.
const FaceRecord* FaceCollection::find(std::string_view key) const {
    for (const auto& [k, rec] : faces) {
        if (k == key)
            return &rec;
    }
    return nullptr;
}

// Find-or-append, so faces keep the order in which they were first met. The returned reference is
// only used before the next get().
FaceRecord& FaceCollection::get(std::string_view key) {
    for (auto& [k, rec] : faces) {
        if (k == key)
            return rec;
    }
    faces.emplace_back(std::string(key), FaceRecord{});
    return faces.back().second;
}

// Holes are filed point by point under each point's own face, while a whole contour goes under the
// face of its first point. Blocks of any other tag, and blocks without points, add nothing.
FaceCollection collectFaces(const Piece& parsed) {
    FaceCollection fc;
    for (const Block& block : parsed.blocks) {
        const bool bo = block.tag == "BO";
        const bool ak = block.tag == "AK";
        const bool ik = block.tag == "IK";
        if (!bo && !ak && !ik)
            continue;
        std::vector<Point> points;
        try {
            points = parseBlockPoints(block, "vérification");
        } catch (const Error&) {
            // The written bar file was already read back line by line by the verification;
            // a block that still does not read is not drawn, the rest of the bar is.
            continue;
        }
        if (points.empty())
            continue;
        if (bo) {
            for (const Point& p : points) {
                FaceRecord& rec = fc.get(faceKey(p));
                FaceHole h;
                h.x = p.x;
                h.y = drawableY(p.y);
                // The second field after the coordinates is read as the diameter; when it is
                // missing or unreadable it is 0. A hole at Y 40 with diameter 22 raises ymax to
                // 51.
                h.d = p.rest.size() >= 2 ? parseDecimal(p.rest[1]) : std::nan("");
                if (std::isnan(h.d))
                    h.d = 0;
                raiseYmax(rec, h.y + h.d / 2);
                rec.holes.push_back(h);
            }
        } else {
            FaceRecord& rec = fc.get(faceKey(points.front()));
            std::vector<XY> line;
            line.reserve(points.size());
            for (const Point& p : points) {
                line.push_back(XY{p.x, drawableY(p.y)});
                raiseYmax(rec, drawableY(p.y));
            }
            (ak ? rec.contours : rec.inner).push_back(std::move(line));
        }
    }
    return fc;
}

// Faces named in FACE_NAMES come first, in that table's order; any others follow in the order they
// were met.
std::vector<std::string> laneOrder(const FaceCollection& fc) {
    std::vector<std::string> order;
    for (const auto& [key, title] : FACE_NAMES) {
        if (fc.find(key))
            order.emplace_back(key);
    }
    for (const auto& [key, rec] : fc.faces) {
        if (std::find(order.begin(), order.end(), key) == order.end())
            order.push_back(key);
    }
    return order;
}

// Without any face the layout stays default and empty, and checkSvg then returns the paragraph.
// The width is max(baseW, 300) × zoom, rounded: baseW 800 at zoom 1.5 gives 1200.
CheckLayout checkLayout(const MergedBar& bar, int baseW, double zoom) {
    CheckLayout L;
    const FaceCollection fc = collectFaces(bar.check.parsed);
    const std::vector<std::string> order = laneOrder(fc);
    if (order.empty())
        return L;

    // A zero, negative, NaN or infinite zoom draws at scale 1.
    if (!(zoom > 0) || !std::isfinite(zoom))
        zoom = 1;
    const double pad = CHECK_PAD;
    const double step = CHECK_LANE_HEIGHT + CHECK_LANE_GAP;
    L.width = roundHalfUp(std::max(static_cast<double>(baseW), 300.0) * zoom);
    L.height = CHECK_TOP + static_cast<double>(order.size()) * step + 4;
    // A bar of no length would put every point at infinity; it is drawn over one millimetre.
    const double total = bar.total > 0 && std::isfinite(bar.total) ? bar.total : 1;
    // One horizontal scale for bands, points and separators alike, so the bands line up with the
    // drawn contours.
    L.xs = (L.width - 2 * pad) / total;
    const double xs = L.xs;

    L.bands.reserve(bar.items.size());
    for (std::size_t i = 0; i < bar.items.size(); ++i) {
        const PlanItem& it = bar.items[i];
        CheckBand b;
        b.item = i;
        b.x = pad + it.start * xs;
        b.w = it.length * xs;
        b.y = CHECK_BAND_TOP;
        b.h = L.height - CHECK_TOP;
        b.color = itemColor(it.fileIdx);
        b.num = it.num;
        b.showNum = b.w >= 12;
        L.bands.push_back(b);
    }

    for (std::size_t i = 0; i < order.size(); ++i) {
        const FaceRecord& F = *fc.find(order[i]);
        CheckLane lane;
        lane.face = order[i];
        lane.title = faceTitle(lane.face);
        // ys maps the extent onto the lane's height: a point at Y = extent lands on the lane's
        // top, Y 0 on its base.
        lane.extent = F.ymax > 0 ? F.ymax : fallbackExtent(bar, lane.face);
        lane.ys = CHECK_LANE_HEIGHT / lane.extent;
        lane.y0 = 40 + step * static_cast<double>(i);
        const double ys = lane.ys;
        const double base = lane.y0 + CHECK_LANE_HEIGHT;
        auto map = [&](const std::vector<XY>& pts) {
            std::vector<XY> out;
            out.reserve(pts.size());
            for (const XY& p : pts)
                out.push_back(XY{pad + p.x * xs, base - p.y * ys});
            return out;
        };
        for (const auto& c : F.contours)
            lane.contours.push_back(map(c));
        for (const auto& c : F.inner)
            lane.inner.push_back(map(c));
        lane.holes.reserve(F.holes.size());
        for (const FaceHole& h : F.holes) {
            CheckHole ch;
            ch.hole = h;
            ch.cx = pad + h.x * xs;
            ch.cy = base - h.y * ys;
            // The smaller of the two scales keeps the circle within both axes, and the radius is
            // held between 1.8 and 10. Diameter 22 with xs 0.2 and ys 0.5 gives 11 × 0.2 = 2.2.
            ch.r = std::max(1.8, std::min(h.d / 2 * std::min(xs, ys), 10.0));
            ch.title = "Trou Ø" + plainNumber(h.d) + " à X " + fixed(h.x, 2) + ", Y " + fixed(h.y, 2);
            lane.holes.push_back(std::move(ch));
        }
        L.lanes.push_back(std::move(lane));
    }

    // Starts at the second piece: a line goes between pieces, never before the first one.
    for (std::size_t i = 1; i < bar.items.size(); ++i)
        L.separators.push_back(pad + bar.items[i].start * xs);
    return L;
}

// The HTML form of the no-drawing text, in the muted colour.
std::string noDrawingParagraph() {
    return "<p style=\"color:" + std::string(theme::MUTED) + ";font-size:12px;padding:10px;margin:0\">" +
           std::string(NO_DRAWING_TEXT) + "</p>";
}

// The same sentence as an SVG document, for callers that need an image rather than HTML.
std::string noDrawingSvg() {
    // The paragraph's look: 12 units of muted text, 10 units from the edges.
    static constexpr TextStyle SENTENCE{26, 12, 400, theme::MUTED};
    std::string out;
    openSvg(out, 300, 36, "Vérification du fichier fusionné");
    appendText(out, 10, SENTENCE.y, TextAnchor::Start, SENTENCE, NO_DRAWING_TEXT);
    out += "</svg>";
    return out;
}

std::string checkSvg(const CheckLayout& L) {
    if (L.empty())
        return noDrawingParagraph();
    std::string out;
    std::size_t points = 0;
    std::size_t holes = 0;
    for (const CheckLane& lane : L.lanes) {
        for (const auto& c : lane.contours)
            points += c.size();
        for (const auto& c : lane.inner)
            points += c.size();
        holes += lane.holes.size();
    }
    // The reserve is an estimate from the element counts, made so that large drawings do not
    // reallocate over and over.
    out.reserve(1024 + L.bands.size() * 200 + points * 16 + holes * 200 + L.separators.size() * 110);

    openSvg(out, L.width, L.height, "Vérification du fichier fusionné");

    for (const CheckBand& b : L.bands) {
        out += "<rect";
        svgAttr(out, "x", b.x);
        svgAttr(out, "y", b.y);
        svgAttr(out, "width", b.w);
        svgAttr(out, "height", b.h);
        svgAttr(out, "fill", b.color);
        svgAttr(out, "fill-opacity", CHECK_BAND_OPACITY);
        out += "/>";
        if (b.showNum)
            appendText(out, b.x + b.w / 2, BAND_NUM_TEXT.y, TextAnchor::Middle, BAND_NUM_TEXT,
                       std::to_string(b.num));
    }

    // Built once and appended to every path, instead of being rewritten per contour.
    std::string contourStyle;
    svgAttr(contourStyle, "fill", theme::ACCENT);
    svgAttr(contourStyle, "fill-opacity", CONTOUR_FILL_OPACITY);
    svgAttr(contourStyle, "stroke", theme::CONTOUR);
    svgAttr(contourStyle, "stroke-width", CONTOUR_STROKE);
    std::string innerStyle;
    svgAttr(innerStyle, "fill", theme::DRAWING_BG);
    svgAttr(innerStyle, "stroke", theme::WARN);
    svgAttr(innerStyle, "stroke-width", CONTOUR_STROKE);
    for (const CheckLane& lane : L.lanes) {
        appendText(out, CHECK_PAD, lane.y0 + LANE_TITLE_TEXT.y, TextAnchor::Start, LANE_TITLE_TEXT,
                   lane.title);
        for (const auto& c : lane.contours)
            appendPath(out, c, contourStyle);
        for (const auto& c : lane.inner)
            appendPath(out, c, innerStyle);
        for (const CheckHole& h : lane.holes) {
            out += "<circle";
            attr1(out, "cx", h.cx);
            attr1(out, "cy", h.cy);
            attr1(out, "r", h.r);
            svgAttr(out, "fill", theme::DRAWING_BG);
            svgAttr(out, "stroke", theme::OK);
            svgAttr(out, "stroke-width", HOLE_STROKE);
            out += "><title>";
            appendEscaped(out, h.title);
            out += "</title></circle>";
        }
    }

    // The same number serves as both dash and gap.
    const std::string dash = plainNumber(SEPARATOR_DASH);
    for (double x : L.separators) {
        out += "<line";
        svgAttr(out, "x1", x);
        svgAttr(out, "y1", CHECK_BAND_TOP);
        svgAttr(out, "x2", x);
        svgAttr(out, "y2", L.height);
        svgAttr(out, "stroke", theme::TICK);
        svgAttr(out, "stroke-dasharray", dash + " " + dash);
        out += "/>";
    }
    out += "</svg>";
    return out;
}

std::string checkSvg(const MergedBar& bar, int baseW, double zoom) {
    return checkSvg(checkLayout(bar, baseW, zoom));
}

// Returns a pointer into the layout, valid only while that layout lives.
const CheckHole* holeAt(const CheckLayout& layout, double x, double y) {
    // Later lanes and later holes are drawn over earlier ones: search from the end.
    for (auto lane = layout.lanes.rbegin(); lane != layout.lanes.rend(); ++lane) {
        for (auto h = lane->holes.rbegin(); h != lane->holes.rend(); ++h) {
            // Clicks on the circle's stroke count as well as clicks inside it.
            const double reach = h->r + 0.65; // half the stroke width
            const double dx = x - h->cx;
            const double dy = y - h->cy;
            if (dx * dx + dy * dy <= reach * reach)
                return &*h;
        }
    }
    return nullptr;
}

// Searched from the end, like pieceAt, so the band drawn last is the one found.
std::optional<std::size_t> bandAt(const CheckLayout& layout, double x, double y) {
    for (std::size_t i = layout.bands.size(); i-- > 0;) {
        if (layout.bands[i].contains(x, y))
            return i;
    }
    return std::nullopt;
}

} // namespace korvane
