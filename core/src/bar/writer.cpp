#include <core/bar/writer.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <core/bar/line_x.h>
#include <core/bar/microjoint.h>
#include <core/error.h>
#include <core/nc1/piece.h>
#include <core/nc1/point.h>
#include <core/text/text.h>

namespace korvane {

namespace {

// A hole or marking line moved along the bar: only its X changes, so the line is kept
// as it is in the source piece and X is rewritten when the text is assembled.
struct MovedLine {
    const std::string* line = nullptr;
    LineX head;
};

// The points of one item, moved to the item's place on the bar. SI and BO of all
// blocks of the piece run together; every contour and marking block stays a list of its own.
struct ItemPoints {
    std::vector<MovedLine> si;
    std::vector<MovedLine> bo;
    std::vector<Contour> ik;
    std::vector<std::vector<MovedLine>> pu;
    std::vector<std::vector<MovedLine>> ko;
};

// A hole this far outside its own piece was already misplaced in the source file.
constexpr double HOLE_SLACK = 0.5;

std::string pieceContext(const PlanItem& item) {
    return "pièce N° " + std::to_string(item.num) + " (" + item.name + ")";
}

void appendLine(std::string& out, std::string_view line) {
    out.append(line);
    out.append("\r\n");
}

void appendHeaderValue(std::string& out, std::string_view value) {
    out.append("  ");
    appendLine(out, value);
}

void appendPoints(std::string& out, const std::vector<Point>& points) {
    for (const Point& pt : points)
        appendLine(out, formatPoint(pt));
}

void appendLines(std::string& out, const std::vector<MovedLine>& lines) {
    for (const MovedLine& m : lines) {
        const std::string_view line = *m.line;
        out.append(line.substr(0, m.head.xBegin));
        out.append(fixed(m.head.x, 2));
        appendLine(out, line.substr(m.head.xEnd));
    }
}

void appendLists(std::string& out, std::string_view tag, const std::vector<Contour>& lists) {
    for (const Contour& list : lists) {
        appendLine(out, tag);
        appendPoints(out, list);
    }
}

void appendLists(std::string& out, std::string_view tag, const std::vector<std::vector<MovedLine>>& lists) {
    for (const std::vector<MovedLine>& list : lists) {
        appendLine(out, tag);
        appendLines(out, list);
    }
}

// Holes, markings: lines whose columns are copied; a line without a readable X stops the build.
std::vector<MovedLine> moveLines(const Block& block, double start, std::string_view ctx) {
    std::vector<MovedLine> out;
    out.reserve(block.lines.size());
    for (const std::string& line : block.lines) {
        MovedLine m{&line, readLineX(line, ctx)};
        m.head.x += start;
        out.push_back(m);
    }
    return out;
}

} // namespace

BuiltBar buildBar(const Bar& bar, double kerf, std::string_view outName, const TabOptions& tabOpts) {
    if (bar.items.empty())
        throw std::invalid_argument("buildBar: a bar holds at least one item");
    for (const PlanItem& item : bar.items) {
        if (!item.src)
            throw std::invalid_argument("buildBar: every item needs its source piece");
    }

    BuiltBar built;
    const std::size_t n = bar.items.size();
    std::vector<ItemPoints> collected(n);
    std::vector<std::vector<Contour>> akLists(n);
    std::size_t pointCount = 0;

    // Collection: every carried block of every item, read and moved along the bar.
    // Reading stops at the first unreadable line, before anything is assembled.
    for (std::size_t i = 0; i < n; ++i) {
        const PlanItem& item = bar.items[i];
        const std::string ctx = pieceContext(item);
        ItemPoints& dst = collected[i];
        for (const Block& block : item.src->blocks) {
            if (!isShiftTag(block.tag))
                continue;
            const std::string blockCtx = ctx + ", bloc " + block.tag;

            // Contours are read whole: their corners need a Y, and the outer contour may
            // receive micro-joint points.
            if (block.tag == "AK" || block.tag == "IK") {
                std::vector<Point> points = parseBlockPoints(block, blockCtx);
                for (Point& pt : points)
                    pt.x += item.start;
                pointCount += points.size();
                (block.tag == "AK" ? akLists[i] : dst.ik).push_back(std::move(points));
                continue;
            }

            std::vector<MovedLine> lines = moveLines(block, item.start, blockCtx);
            pointCount += lines.size();
            if (block.tag == "BO") {
                std::size_t outside = 0;
                for (const MovedLine& m : lines) {
                    if (m.head.x < item.start - HOLE_SLACK || m.head.x > item.end + HOLE_SLACK)
                        ++outside;
                }
                if (outside > 0) {
                    built.warnings.push_back(ctx + " : " + std::to_string(outside) +
                                             " trou(s) déjà hors de la pièce dans le fichier source.");
                }
            }
            if (block.tag == "SI" || block.tag == "BO") {
                std::vector<MovedLine>& flat = block.tag == "SI" ? dst.si : dst.bo;
                flat.insert(flat.end(), lines.begin(), lines.end());
            } else {
                (block.tag == "PU" ? dst.pu : dst.ko).push_back(std::move(lines));
            }
        }
    }

    const Piece& first = *bar.items.front().src;
    const Piece& last = *bar.items.back().src;

    // Bridges between neighbours are cut into the already moved outer contours.
    if (tabOpts.enabled && n > 1)
        applyMicroJoints(bar.items, akLists, kerf, tabOpts.width, first);

    std::string& out = built.text;
    out.reserve(512 + pointCount * 48);

    // The bar starts with the first piece's start cut and ends with the last piece's end cut.
    appendLine(out, "ST");
    appendHeaderValue(out, first.order);
    appendHeaderValue(out, first.drawing);
    appendHeaderValue(out, first.phase);
    appendHeaderValue(out, outName);
    appendHeaderValue(out, first.material);
    appendHeaderValue(out, "1");
    appendHeaderValue(out, first.profile);
    appendHeaderValue(out, first.profile_letter);
    appendHeaderValue(out, fixed(bar.total, 2));
    appendHeaderValue(out, first.dim1);
    appendHeaderValue(out, first.dim2);
    appendHeaderValue(out, first.t1);
    appendHeaderValue(out, first.t2);
    appendHeaderValue(out, first.radius);
    appendHeaderValue(out, first.weight_len);
    appendHeaderValue(out, first.paint);
    appendHeaderValue(out, first.cuts.webStart);
    appendHeaderValue(out, last.cuts.webEnd);
    appendHeaderValue(out, first.cuts.flangeStart);
    appendHeaderValue(out, last.cuts.flangeEnd);
    // The free-text lines of the header stay empty.
    for (int k = 0; k < 4; ++k)
        appendLine(out, "");

    appendLine(out, "SI");
    for (const ItemPoints& item : collected)
        appendLines(out, item.si);
    appendLine(out, "BO");
    for (const ItemPoints& item : collected)
        appendLines(out, item.bo);
    for (const std::vector<Contour>& lists : akLists)
        appendLists(out, "AK", lists);
    for (const ItemPoints& item : collected)
        appendLists(out, "IK", item.ik);
    for (const ItemPoints& item : collected)
        appendLists(out, "PU", item.pu);
    for (const ItemPoints& item : collected)
        appendLists(out, "KO", item.ko);
    appendLine(out, "EN");

    return built;
}

} // namespace korvane
