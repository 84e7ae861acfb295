// Whole merges of random piece lists, checked against what the generator itself wrote:
// with any kerf of at least 1 mm, in manual order and in automatic distribution, with or
// without micro-joints, every bar reads back with no finding, its header length is the
// bar's total, and every carried line is its source line with X moved by its piece's
// start (two decimals) and nothing else changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <core/merge/merge.h>
#include <core/nc1/point.h>
#include <core/plan/file_entry.h>
#include <core/text/text.h>

namespace korvane {
namespace {

constexpr int CASES = 300;
constexpr std::string_view FACES = "ovuh";

// One generated point line, kept in parts so the expected merged line can be rebuilt
// without the code under test: head before X, X as written, everything after X.
struct GenLine {
    std::string before; // indentation, face letter and separator
    std::string xText;
    std::string after; // suffix letter and the columns, as written
    double x = 0;      // the value of xText, read by the C library
    double y = 0;
    std::string text() const { return before + xText + after; }
};

struct GenBlock {
    std::string tag;
    std::vector<GenLine> lines;
};

struct GenPiece {
    std::string name;
    double length = 0;
    std::string lengthText;
    std::string cuts[4]; // web start, web end, flange start, flange end, as written
    bool startCut = false;
    bool endCut = false;
    std::vector<GenBlock> blocks; // carried blocks only, in file order
    std::int64_t qty = 1;
};

struct Case {
    std::vector<GenPiece> pieces;
    std::string dim1;
    double height = 0;
    MergeParams params;
    std::string barName;
    Unit unit = Unit::Mm;
};

class Gen {
public:
    explicit Gen(std::uint64_t seed)
        : m_rng(seed) {}

    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_rng); }
    template <class T>
    T pick(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(between(0, static_cast<int>(v.size()) - 1))];
    }

    // A value between lo and hi, with up to three decimals.
    double real(double lo, double hi) {
        double v = 0;
        number(lo, hi, v);
        return v;
    }

    // A decimal text with 0 to 3 decimals between lo and hi, and its value.
    std::string number(double lo, double hi, double& value) {
        const auto cents = std::uniform_int_distribution<std::int64_t>(
            static_cast<std::int64_t>(std::ceil(lo * 100)),
            static_cast<std::int64_t>(std::floor(hi * 100)))(m_rng);
        char buf[64];
        switch (between(0, 4)) {
        case 0: // whole millimetres
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(cents / 100));
            break;
        case 1:
            std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(cents) / 100);
            break;
        case 2: // more decimals than the file keeps: rounded when written
            std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(cents) / 100 + between(0, 9) / 1000.0);
            break;
        default:
            std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(cents) / 100);
            break;
        }
        std::string text = buf;
        if (text == "-0" || text == "-0.0" || text == "-0.00" || text == "-0.000")
            text.erase(0, 1);
        value = std::strtod(text.c_str(), nullptr);
        if (value < lo || value > hi) { // a rounding of the extra decimal went past a bound
            std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(cents) / 100);
            text = buf;
            value = std::strtod(text.c_str(), nullptr);
        }
        return text;
    }

    std::string space() { return pick<std::string>({" ", "  ", "   ", "\t", "  \t "}); }

    // A point line: optional face letter (own or inherited), X, optional suffix, columns.
    GenLine line(double xlo, double xhi, bool faceFirst, std::vector<std::string> columns, double y) {
        GenLine l;
        l.before = pick<std::string>({"  ", "   ", "\t", " "});
        if (faceFirst || chance(0.5)) {
            l.before += FACES[static_cast<std::size_t>(between(0, 3))];
            l.before += space();
        }
        if (chance(0.3)) {
            // At the ends of the range, where a rounding or a zone test goes wrong first.
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.3f", chance(0.5) ? xlo : xhi);
            l.xText = buf;
            l.x = std::strtod(buf, nullptr);
        } else {
            l.xText = number(xlo, xhi, l.x);
        }
        if (chance(0.3))
            l.after += pick<std::string>({"s", "u", "o", "w"});
        for (const std::string& c : columns)
            l.after += space() + c;
        l.y = y;
        return l;
    }

    GenBlock holes(const GenPiece& p) {
        GenBlock b{"BO", {}};
        const int n = between(0, 6);
        for (int i = 0; i < n; ++i) {
            double y = 0;
            std::vector<std::string> cols{number(-50, 300, y),
                                          pick<std::string>({"22.00", "18", "13.5", "26"})};
            if (chance(0.7))
                cols.push_back(pick<std::string>({"0.00", "9.5", "12l"}));
            if (chance(0.2))
                cols.push_back(pick<std::string>({"35.00", "0", "45"}));
            // Holes anywhere on the piece, up to 0.49 mm past its ends.
            const double reach = pick<double>({0.49, 0.49, 0.25, 0});
            b.lines.push_back(line(-reach, p.length + reach, i == 0, cols, y));
        }
        return b;
    }

    GenBlock markings(std::string tag, const GenPiece& p) {
        GenBlock b{std::move(tag), {}};
        const int n = between(1, 3);
        for (int i = 0; i < n; ++i) {
            double y = 0;
            std::vector<std::string> cols{number(0, 200, y), "0.00"};
            if (b.tag == "SI")
                cols.push_back(pick<std::string>({"10r" + p.name, "10", "20r1001"}));
            b.lines.push_back(line(0, p.length, i == 0, cols, y));
        }
        return b;
    }

    // The outer contour as a plain rectangle from its end-top corner, which micro-joints take.
    GenBlock rectangle(const GenPiece& p, double height) {
        GenBlock b{"AK", {}};
        const std::string face(1, FACES[static_cast<std::size_t>(between(0, 3))]);
        const double xs[] = {p.length, 0, 0, p.length, p.length};
        const double ys[] = {height, height, 0, 0, height};
        const std::string suffix = chance(0.5) ? "u" : "";
        for (int i = 0; i < 5; ++i) {
            GenLine l;
            l.before = i == 0 ? "  " + face + "  " : "     ";
            l.xText = i == 0 || i == 3 || i == 4 ? p.lengthText : "0.00";
            l.x = xs[i];
            l.y = ys[i];
            char y[32];
            std::snprintf(y, sizeof y, "%.2f", ys[i]);
            l.after = suffix + "  " + y + "  0.00";
            b.lines.push_back(l);
        }
        return b;
    }

    GenBlock inner(const GenPiece& p) {
        GenBlock b{"IK", {}};
        const double x0 = real(0, std::max(0.0, p.length - 60));
        const double y0 = real(10, 40);
        const double xs[] = {x0, x0 + 50, x0 + 50, x0, x0};
        const double ys[] = {y0, y0, y0 + 20, y0 + 20, y0};
        for (int i = 0; i < 5; ++i) {
            GenLine l;
            l.before = i == 0 ? "  v  " : "  ";
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.2f", xs[i]);
            l.xText = buf;
            l.x = std::strtod(buf, nullptr);
            std::snprintf(buf, sizeof buf, "  %.2f  0.00", ys[i]);
            l.after = buf;
            l.y = ys[i];
            b.lines.push_back(l);
        }
        return b;
    }

    GenPiece piece(int index, double height, bool mayStart, bool mayEnd, bool rectangleFirst) {
        GenPiece p;
        p.name = pick<std::string>({"A", "B 12", "P100", "C-3", "Poutre"}) + std::to_string(index);
        p.lengthText = number(100, 4000, p.length);
        for (std::string& c : p.cuts)
            c = pick<std::string>({"0", "0.000", "", "abc"});
        const std::vector<std::string> angles{"45", "-30.5", "12abc", "15.000"};
        if (mayStart && chance(0.3)) {
            p.cuts[chance(0.5) ? 0 : 2] = pick(angles);
            p.startCut = true;
        }
        if (mayEnd && chance(0.3)) {
            p.cuts[chance(0.5) ? 1 : 3] = pick(angles);
            p.endCut = true;
        }
        // Micro-joints take the first AK block: a plain rectangle.
        if (rectangleFirst)
            p.blocks.push_back(rectangle(p, height));
        const int extra = between(1, 6);
        for (int i = 0; i < extra; ++i) {
            switch (between(0, 5)) {
            case 0:
            case 1:
                p.blocks.push_back(holes(p));
                break;
            case 2:
                p.blocks.push_back(markings("SI", p));
                break;
            case 3:
                p.blocks.push_back(markings(chance(0.5) ? "PU" : "KO", p));
                break;
            case 4:
                p.blocks.push_back(inner(p));
                break;
            default:
                p.blocks.push_back(rectangle(p, height));
                break;
            }
        }
        return p;
    }

private:
    std::mt19937_64 m_rng;
};

// The NC1 text of a generated piece, with the oddities of real files: comment lines,
// free-text lines after the header, blank lines, a block of a tag that is not carried,
// and one of the three line ends.
std::string fileText(const GenPiece& p, const Case& c, Gen& g) {
    const std::vector<std::string> header{
        "1001",   "D-10",  "1",    p.name,  "S355", "1",     "HEA200",  "I",       p.lengthText, c.dim1,
        "200.00", "15.00", "9.00", "18.00", "61.3", "1.136", p.cuts[0], p.cuts[1], p.cuts[2],    p.cuts[3]};
    std::vector<std::string> lines{"ST", "** " + p.name + ".nc1"};
    for (const std::string& v : header)
        lines.push_back(g.pick<std::string>({"  ", "", "     "}) + v);
    lines.insert(lines.end(), {"  -", "  poutre de rive", "", ""});
    for (const GenBlock& b : p.blocks) {
        lines.push_back(b.tag);
        for (const GenLine& l : b.lines)
            lines.push_back(l.text());
        if (g.chance(0.2))
            lines.push_back("** fin du bloc");
        if (g.chance(0.2))
            lines.push_back("");
    }
    if (g.chance(0.3)) {
        lines.push_back("SC");
        lines.push_back("  v  10  x  y  z");
    }
    lines.push_back("EN");
    const std::string eol = g.pick<std::string>({"\r\n", "\n", "\r"});
    std::string out;
    for (const std::string& l : lines)
        out += l + eol;
    return out;
}

Case makeCase(Gen& g) {
    Case c;
    c.height = g.pick<double>({150, 200, 96, 310.5});
    char dim1[32];
    std::snprintf(dim1, sizeof dim1, "%.2f", c.height);
    c.dim1 = dim1;

    const bool autoSplit = g.chance(0.5);
    const bool tabs = g.chance(0.3);
    const int n = g.between(1, 5);
    for (int i = 0; i < n; ++i) {
        // In manual order only the first piece may start with an angle and the last end with one.
        const bool mayStart = autoSplit || i == 0;
        const bool mayEnd = autoSplit || i == n - 1;
        GenPiece p = g.piece(i + 1, c.height, mayStart, mayEnd, tabs || g.chance(0.5));
        p.qty = (p.startCut || p.endCut) && !autoSplit ? 1 : g.between(1, 3);
        c.pieces.push_back(std::move(p));
    }

    c.params.kerfRaw = g.chance(0.3) ? g.pick<double>({1, 1.5, 3.2, 4, 6.35, 12.7}) : g.real(1, 20);
    c.params.kerf = c.params.kerfRaw;
    if (autoSplit || g.chance(0.3)) {
        double longest = 0;
        for (const GenPiece& p : c.pieces)
            longest = std::max(longest, p.length);
        c.params.stock =
            g.chance(0.5) ? std::max(6096.0, longest) : std::max(g.real(longest, 12000), longest);
    }
    c.params.autoSplit = autoSplit;
    if (tabs) {
        c.params.tab.enabled = true;
        c.params.tab.width = g.real(1, std::min(20.0, c.height - 1));
    }
    c.barName = g.pick<std::string>({"", "", "BARRE 1", "Poutre/Toit (rév. B)"});
    c.unit = g.chance(0.3) ? Unit::Imp : Unit::Mm;
    return c;
}

// Where a generated piece lies on its bar.
struct Placed {
    const GenPiece* piece;
    double start;
    double end;
};

// The merged line expected for a source line moved by `start`, X to two decimals.
std::string movedLine(const GenLine& l, double start) {
    return l.before + fixed(l.x + start, 2) + l.after;
}

// X and Y read back from a merged line, to compare within the two decimals kept.
void expectPointNear(const std::string& line, double x, double y, std::string_view what) {
    SCOPED_TRACE(std::string(what) + " « " + line + " »");
    const Point pt = parsePoint(line, "", "test", true);
    EXPECT_NEAR(pt.x, x, 0.0051);
    EXPECT_NEAR(pt.y, y, 0.0051);
}

void checkContour(const std::vector<std::string>& got, const GenBlock& src, const Placed& at, const Case& c,
                  bool notch, bool tab) {
    const double y1 = c.height / 2 - c.params.tab.width / 2;
    const double y2 = c.height / 2 + c.params.tab.width / 2;
    const double kerf = c.params.kerf;
    const std::size_t n = src.lines.size();
    ASSERT_EQ(got.size(), n + (notch ? 4 : 0) + (tab ? 4 : 0));
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == n - 1 && tab) {
            expectPointNear(got[k++], at.end, y1, "tab");
            expectPointNear(got[k++], at.end + kerf, y1, "tab");
            expectPointNear(got[k++], at.end + kerf, y2, "tab");
            expectPointNear(got[k++], at.end, y2, "tab");
        }
        EXPECT_EQ(got[k++], movedLine(src.lines[i], at.start));
        if (i == 1 && notch) {
            expectPointNear(got[k++], at.start, y2, "notch");
            expectPointNear(got[k++], at.start + kerf, y2, "notch");
            expectPointNear(got[k++], at.start + kerf, y1, "notch");
            expectPointNear(got[k++], at.start, y1, "notch");
        }
    }
}

// Checks one merged bar; returns how many holes it compared.
std::size_t checkBar(const MergedBar& bar, const std::vector<Placed>& placed, const Case& c) {
    const Piece& back = bar.check.parsed;
    EXPECT_TRUE(bar.check.warns.empty()) << ::testing::PrintToString(bar.check.warns);

    // Header: the bar's total with two decimals, reading back to it.
    EXPECT_EQ(back.header.size(), 20u);
    if (back.header.size() != 20)
        return 0;
    EXPECT_EQ(back.header[8], fixed(bar.total, 2));
    EXPECT_NEAR(back.length, bar.total, 0.005 + 1e-9);
    double sum = 0;
    for (const Placed& p : placed)
        sum += p.piece->length;
    EXPECT_NEAR(bar.total, sum + c.params.kerf * static_cast<double>(placed.size() - 1), 1e-6);
    EXPECT_EQ(back.header[16], placed.front().piece->cuts[0].empty() ? "0" : placed.front().piece->cuts[0]);
    EXPECT_EQ(back.header[17], placed.back().piece->cuts[1].empty() ? "0" : placed.back().piece->cuts[1]);
    EXPECT_EQ(back.header[18], placed.front().piece->cuts[2].empty() ? "0" : placed.front().piece->cuts[2]);
    EXPECT_EQ(back.header[19], placed.back().piece->cuts[3].empty() ? "0" : placed.back().piece->cuts[3]);

    // Angle cuts stay at the free ends of the bar.
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (placed[i].piece->startCut) {
            EXPECT_EQ(i, 0u) << placed[i].piece->name;
        }
        if (placed[i].piece->endCut) {
            EXPECT_EQ(i, placed.size() - 1) << placed[i].piece->name;
        }
    }

    // Expected blocks, in the writer's order: one SI, one BO, then every AK, IK, PU, KO block.
    std::vector<std::string> si;
    std::vector<std::string> bo;
    std::vector<std::string> tagsWanted{"SI", "BO"};
    for (const Placed& p : placed) {
        for (const GenBlock& b : p.piece->blocks) {
            for (const GenLine& l : b.lines) {
                if (b.tag == "SI")
                    si.push_back(movedLine(l, p.start));
                if (b.tag == "BO")
                    bo.push_back(movedLine(l, p.start));
            }
        }
    }
    for (std::string_view tag : {"AK", "IK", "PU", "KO"}) {
        for (const Placed& p : placed) {
            for (const GenBlock& b : p.piece->blocks) {
                if (b.tag == tag)
                    tagsWanted.emplace_back(tag);
            }
        }
    }
    std::vector<std::string> tagsGot;
    for (const Block& b : back.blocks)
        tagsGot.push_back(b.tag);
    EXPECT_EQ(tagsGot, tagsWanted);
    if (tagsGot != tagsWanted)
        return 0;
    EXPECT_EQ(back.blocks[0].lines, si);
    // The holes: exactly the source holes, each moved by its own piece's start.
    EXPECT_EQ(back.blocks[1].lines, bo);

    std::size_t blockIdx = 2;
    for (std::string_view tag : {"AK", "IK", "PU", "KO"}) {
        for (std::size_t i = 0; i < placed.size(); ++i) {
            bool firstAk = true;
            for (const GenBlock& b : placed[i].piece->blocks) {
                if (b.tag != tag)
                    continue;
                const std::vector<std::string>& got = back.blocks[blockIdx++].lines;
                const bool joints = c.params.tab.enabled && placed.size() > 1 && tag == "AK" && firstAk;
                firstAk = firstAk && tag != "AK";
                if (joints) {
                    checkContour(got, b, placed[i], c, i > 0, i + 1 < placed.size());
                    continue;
                }
                std::vector<std::string> want;
                for (const GenLine& l : b.lines)
                    want.push_back(movedLine(l, placed[i].start));
                EXPECT_EQ(got, want) << tag;
            }
        }
    }
    return bo.size();
}

TEST(MergeProperty, EveryBarReadsBackWithItsHolesMovedByTheirPieceStart) {
    int bars = 0;
    std::size_t holes = 0;
    int withJoints = 0;
    int distributed = 0;
    for (int seed = 1; seed <= CASES; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Gen g(static_cast<std::uint64_t>(seed) * 0x9E3779B97F4A7C15ULL);
        const Case c = makeCase(g);

        std::vector<FileEntry> entries;
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            const GenPiece& p = c.pieces[i];
            FileEntry e = makeFileEntry(static_cast<int>(i + 1), "F" + std::to_string(i + 1) + ".nc1",
                                        fileText(p, c, g));
            ASSERT_TRUE(e.parsed) << e.parseErr.value_or("");
            e.qty = p.qty;
            entries.push_back(std::move(e));
        }

        const MergeOutcome out = runMerge(entries, c.params, c.barName, c.unit,
                                          [] { return std::chrono::system_clock::time_point{}; });
        ASSERT_TRUE(out.ok()) << out.error;
        for (const std::string& w : out.warnings) {
            EXPECT_TRUE(w.starts_with("Blocs non pris en charge") || w.starts_with("La barre fusionnée"))
                << w; // no hole outside its piece, no verification finding
        }

        std::int64_t copies = 0;
        for (const GenPiece& p : c.pieces)
            copies += p.qty;
        std::int64_t placedCount = 0;
        for (const MergedBar& bar : out.result->bars) {
            std::vector<Placed> placed;
            for (const PlanItem& item : bar.items) {
                ASSERT_GE(item.fileIdx, 0);
                placed.push_back({&c.pieces[static_cast<std::size_t>(item.fileIdx)], item.start, item.end});
                if (placed.size() > 1) {
                    EXPECT_NEAR(item.start, placed[placed.size() - 2].end + c.params.kerf, 1e-6);
                }
            }
            placedCount += static_cast<std::int64_t>(placed.size());
            holes += checkBar(bar, placed, c);
            ++bars;
        }
        EXPECT_EQ(placedCount, copies);
        withJoints += c.params.tab.enabled ? 1 : 0;
        distributed += c.params.autoSplit ? 1 : 0;
        if (::testing::Test::HasFailure())
            return; // one failing case is enough to read
    }
    // The generator reaches every mode.
    EXPECT_GT(withJoints, CASES / 5);
    EXPECT_GT(distributed, CASES / 3);
    EXPECT_GT(bars, CASES);
    EXPECT_GT(holes, static_cast<std::size_t>(CASES) * 5);
}

} // namespace
} // namespace korvane
