// Hand-run: how many pieces take micro-joints. Real piece files (every .nc1 and .nc under the
// folders given, the corpus by default) are sorted by the shape of their ends, and each one is
// put three times on a bar (kerf 12.7, bridge 5 mm, the window centred on half of dim1) so that
// the middle copy needs both its start notch and its end tab. Then generated outlines, listed
// from every point and both ways round, go through the same bar. Only the public interface of
// the core is used, so the same file measures any version of it.
// Usage: microjoint_table [-v] [FOLDER...]   (-v: one line per file)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <core/bar/writer.h>
#include <core/error.h>
#include <core/nc1/piece.h>
#include <core/nc1/point.h>
#include <core/plan/file_entry.h>
#include <core/text/text.h>

namespace {

using namespace korvane;
namespace fs = std::filesystem;

constexpr double KERF = 12.7;
constexpr double WIDTH = 5;
constexpr double STRAIGHT = 0.05; // the stage's tolerances
constexpr double PLACE = 0.5;

Bar threeCopies(const std::shared_ptr<const Piece>& p) {
    Bar bar;
    double cum = 0;
    for (int k = 0; k < 3; ++k) {
        PlanItem item;
        item.name = p->pos_name;
        item.length = p->length;
        item.src = p;
        item.num = k + 1;
        item.start = cum;
        item.end = cum + p->length;
        cum = cum + (p->length + KERF);
        bar.items.push_back(item);
    }
    bar.total = 3 * p->length + 2 * KERF;
    return bar;
}

// "" when the bar takes its micro-joints, else the stage's message.
std::string refusal(const std::shared_ptr<const Piece>& p) {
    try {
        buildBar(threeCopies(p), KERF, "T", TabOptions{true, WIDTH});
        return "";
    } catch (const Error& e) {
        return e.what();
    }
}

// The stage's reason, without the piece's number.
std::string reason(const std::string& message) {
    if (message.empty())
        return "accepted";
    for (const char* r : {"bord droit", "sens de parcours", "plus large que le bord", "trop simple", "absent",
                          "plus large que l'aile", "illisible", "sans coordonnée"}) {
        if (message.find(r) != std::string::npos)
            return r;
    }
    return message;
}

struct Edge {
    double lo = 0;
    double hi = 0;
};

// The straight segments of the contour at X `x`, and whether the window fits one of them.
std::vector<Edge> edgesAt(const std::vector<Point>& pts, double x) {
    std::vector<Edge> out;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const Point& a = pts[i];
        const Point& b = pts[i + 1];
        if (std::fabs(a.x - b.x) <= STRAIGHT && std::fabs(a.x - x) <= PLACE && a.y != b.y)
            out.push_back({std::min(a.y, b.y), std::max(a.y, b.y)});
    }
    return out;
}

bool holds(const std::vector<Edge>& edges, double y1, double y2) {
    return std::any_of(edges.begin(), edges.end(), [&](const Edge& e) { return y1 > e.lo && y2 < e.hi; });
}

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct Counts {
    int pieces = 0;
    int accepted = 0;
};

void realFiles(const std::vector<std::string>& folders, bool verbose) {
    std::map<std::string, Counts> kinds;                        // kind of ends → counts
    std::map<std::string, int> reasons;                         // square ends refused → reason
    std::map<std::string, std::map<std::string, int>> families; // window off the edge
    // Every outline of every readable file with square ends, by profile code and face: whether
    // the window would fit its height, were that outline the first one of the file.
    std::map<std::string, std::pair<int, int>> faces; // fits, does not
    int files = 0;
    int proposed = 0; // off the edge today, accepted by the proposed rule
    for (const std::string& folder : folders) {
        std::vector<fs::path> paths;
        for (const auto& e : fs::recursive_directory_iterator(folder)) {
            const std::string ext = upper(e.path().extension().string());
            if (e.is_regular_file() && (ext == ".NC1" || ext == ".NC"))
                paths.push_back(e.path());
        }
        std::sort(paths.begin(), paths.end());
        for (const fs::path& path : paths) {
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const FileEntry entry = makeFileEntry(1, path.filename().string(), bytes);
            ++files;
            std::string kind;
            std::string why;
            std::string family;
            if (!entry.parsed) {
                kind = "unreadable";
            } else {
                const auto& p = entry.parsed;
                const Block* ak = nullptr;
                for (const Block& b : p->blocks) {
                    if (b.tag == "AK") {
                        ak = &b;
                        break;
                    }
                }
                if (p->hasStartCut || p->hasEndCut) {
                    kind = "angle cut in the header";
                } else if (!ak) {
                    kind = "no contour";
                } else {
                    std::vector<Point> pts;
                    try {
                        pts = parseBlockPoints(*ak, "t");
                    } catch (const Error&) {
                    }
                    double leg0 = parseDecimal(p->dim1);
                    for (const Block& b : p->blocks) {
                        if (b.tag != "AK" || std::isnan(leg0))
                            continue;
                        try {
                            const auto face = parseBlockPoints(b, "t");
                            if (face.empty())
                                continue;
                            double lo = face[0].y;
                            double hi = face[0].y;
                            for (const Point& pt : face) {
                                lo = std::min(lo, pt.y);
                                hi = std::max(hi, pt.y);
                            }
                            auto& f = faces[upper(p->profile_letter) + " " + face[0].face];
                            ++((leg0 / 2 - WIDTH / 2 > lo && leg0 / 2 + WIDTH / 2 < hi) ? f.first : f.second);
                        } catch (const Error&) {
                        }
                    }
                    const auto start = edgesAt(pts, 0);
                    const auto end = edgesAt(pts, p->length);
                    if (start.empty() || end.empty()) {
                        kind = "end not square in the contour";
                    } else {
                        kind = "square ends";
                        double leg = parseDecimal(p->dim1);
                        if (std::isnan(leg))
                            leg = 0;
                        const double y1 = leg / 2 - WIDTH / 2;
                        const double y2 = leg / 2 + WIDTH / 2;
                        if (!holds(start, y1, y2) || !holds(end, y1, y2)) {
                            // The rule proposed for them: the window centred on the middle of the
                            // widest overlap of the facing end and start edges, when that overlap
                            // leaves 1 mm of straight edge on each side of the bridge.
                            double overlap = 0;
                            for (const Edge& a : end) {
                                for (const Edge& b : start)
                                    overlap = std::max(overlap, std::min(a.hi, b.hi) - std::max(a.lo, b.lo));
                            }
                            if (overlap > WIDTH + 2)
                                ++proposed;
                            double top = 0;
                            for (const Point& pt : pts)
                                top = std::max(top, pt.y);
                            family =
                                upper(p->profile_letter) + " face " + (pts.empty() ? "?" : pts[0].face) +
                                (top < y1 ? " (window above the outline)" : " (window on a notch or cope)");
                        }
                    }
                }
                why = refusal(p);
            }
            Counts& c = kinds[kind];
            ++c.pieces;
            if (entry.parsed && why.empty())
                ++c.accepted;
            if (kind == "square ends" && !why.empty())
                ++reasons[reason(why)];
            if (!family.empty())
                ++families[family][reason(why)];
            if (verbose) {
                std::printf("%-60s %-32s %-10s %s\n", path.string().c_str(), kind.c_str(),
                            entry.parsed ? upper(entry.parsed->profile_letter).c_str() : "",
                            reason(why).c_str());
            }
        }
    }
    std::printf("Real files: %d\n", files);
    std::printf("%-34s %7s %9s\n", "ends", "pieces", "accepted");
    for (const auto& [kind, c] : kinds)
        std::printf("%-34s %7d %9d\n", kind.c_str(), c.pieces, c.accepted);
    std::printf("Square ends refused, by reason:\n");
    for (const auto& [r, n] : reasons)
        std::printf("  %-40s %d\n", r.c_str(), n);
    std::printf("Outlines (every AK block) by profile code and face: the window fits their height / not\n");
    for (const auto& [f, n] : faces)
        std::printf("  %-10s %4d %4d\n", f.c_str(), n.first, n.second);
    std::printf("Square ends whose window (half of dim1 +- 2.5) lies off the straight end edge:\n");
    for (const auto& [f, rs] : families) {
        for (const auto& [r, n] : rs)
            std::printf("  %-60s %-28s %d\n", f.c_str(), r.c_str(), n);
    }
    std::printf("  of which a window on the middle of the facing edges' overlap would take: %d\n", proposed);
}

// ---- Generated outlines -----------------------------------------------------------------------

using XY = std::pair<double, double>;

std::string pieceText(const std::vector<XY>& ring) {
    std::ostringstream s;
    s << "ST\n  1\n  D\n  1\n  G\n  S355\n  1\n  FL150\n  B\n  1000\n  150\n  10\n  10\n  10\n  0\n  1\n  "
         "0\n  0\n  0\n  0\n  0\nAK\n";
    for (std::size_t i = 0; i < ring.size(); ++i)
        s << (i == 0 ? "  v  " : "     ") << ring[i].first << "  " << ring[i].second << "  0.00\n";
    s << "EN\n";
    return s.str();
}

std::vector<XY> listedFrom(std::vector<XY> ring, std::size_t from, bool reversed) {
    ring.pop_back();
    if (reversed)
        std::reverse(ring.begin(), ring.end());
    std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(from % ring.size()), ring.end());
    ring.push_back(ring.front());
    return ring;
}

void generated() {
    // A piece 1000 long and 150 high (the window is 72.5 to 77.5), counter-clockwise, closed.
    struct Shape {
        const char* name;
        std::vector<XY> ring;
    };
    const Shape shapes[] = {
        {"rectangle", {{0, 0}, {1000, 0}, {1000, 150}, {0, 150}, {0, 0}}},
        {"chamfered corners",
         {{10, 0}, {990, 0}, {1000, 10}, {1000, 140}, {990, 150}, {10, 150}, {0, 140}, {0, 10}, {10, 0}}},
        {"coped top at both ends",
         {{0, 0}, {1000, 0}, {1000, 110}, {960, 110}, {960, 150}, {40, 150}, {40, 110}, {0, 110}, {0, 0}}},
        {"notched bottom corners",
         {{30, 0}, {970, 0}, {970, 20}, {1000, 20}, {1000, 150}, {0, 150}, {0, 20}, {30, 20}, {30, 0}}},
        {"extra point on the end edge at 30", {{0, 0}, {1000, 0}, {1000, 30}, {1000, 150}, {0, 150}, {0, 0}}},
        {"extra point on the end edge at 75", {{0, 0}, {1000, 0}, {1000, 75}, {1000, 150}, {0, 150}, {0, 0}}},
        {"notch across the window at both ends",
         {{0, 0},
          {1000, 0},
          {1000, 60},
          {980, 60},
          {980, 90},
          {1000, 90},
          {1000, 150},
          {0, 150},
          {0, 90},
          {20, 90},
          {20, 60},
          {0, 60},
          {0, 0}}},
        {"angle cut at the end", {{0, 0}, {1000, 0}, {960, 150}, {0, 150}, {0, 0}}},
        {"angle cuts at both ends", {{0, 0}, {1000, 0}, {960, 150}, {40, 150}, {0, 0}}},
    };
    std::printf(
        "\nGenerated outlines, each listed from every point and both ways round, three copies on a bar:\n");
    std::printf("%-40s %8s %9s  %s\n", "outline", "listings", "accepted", "refusals");
    for (const Shape& shape : shapes) {
        int listings = 0;
        int accepted = 0;
        std::map<std::string, int> why;
        const std::size_t points = shape.ring.size() - 1;
        for (std::size_t from = 0; from < points; ++from) {
            for (const bool reversed : {false, true}) {
                const std::string text = pieceText(listedFrom(shape.ring, from, reversed));
                const FileEntry e = makeFileEntry(1, "g.nc1", text);
                ++listings;
                const std::string r = e.parsed ? refusal(e.parsed) : "unreadable";
                if (r.empty())
                    ++accepted;
                else
                    ++why[reason(r)];
            }
        }
        std::string refusals;
        for (const auto& [r, n] : why)
            refusals += r + " " + std::to_string(n) + "; ";
        std::printf("%-40s %8d %9d  %s\n", shape.name, listings, accepted, refusals.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    bool verbose = false;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-v")
            verbose = true;
        else
            folders.push_back(a);
    }
    if (folders.empty())
        folders.push_back(KORVANE_CORPUS_DIR);
    realFiles(folders, verbose);
    generated();
    return 0;
}
