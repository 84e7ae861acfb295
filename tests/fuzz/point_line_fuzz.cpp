// One point line of a carried block, as the reader hands it over (no line break, no
// trailing whitespace). A line that reads, written back with its X unchanged or moved
// along the bar, reads again to the same X to two decimals, the same face and the same
// columns; the writer's quick X reading agrees with the full one; a made point reads back.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include <core/bar/line_x.h>
#include <core/error.h>
#include <core/nc1/point.h>
#include <core/text/decode.h>
#include <core/text/text.h>
#include "fuzz_support.h"

namespace korvane::fuzz {
namespace {

constexpr std::string_view CTX = "pièce N° 1 (B12), bloc BO";

// X as the file holds it after writing: two decimals.
double writtenX(double x) {
    return parseDecimal(fixed(x, 2));
}

void checkSameLine(const Point& a, const Point& b, double wantX, std::string_view line) {
    check(b.x == wantX, "X reads back to two decimals", line);
    check(b.face == a.face && b.hasFace == a.hasFace, "face reads back", line);
    check(b.xsuf == a.xsuf, "X suffix reads back", line);
    check(b.rest == a.rest, "columns read back unchanged", line);
    check(sameNumber(b.y, a.y), "Y reads back", line);
}

// A moved point written by the bar writer's own path: only X between head and suffix.
std::string writerLine(std::string_view raw, const LineX& head, double x) {
    std::string out(raw.substr(0, head.xBegin));
    out += fixed(x, 2);
    out.append(raw.substr(head.xEnd));
    return out;
}

} // namespace
} // namespace korvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvane;
    using namespace korvane::fuzz;
    FuzzedDataProvider in(data, size);

    const bool needY = in.ConsumeBool();
    const std::string prevFace = in.PickValueInArray<std::string_view>({"", "o", "v", "u", "h", "V"}).data();
    // A piece's start on a bar: mostly realistic positions, sometimes anything finite.
    double start = in.ConsumeIntegralInRange<std::int64_t>(-100000000, 100000000) / 100.0;
    if (in.ConsumeBool())
        start = in.ConsumeFloatingPoint<double>();
    const double synthX = in.ConsumeFloatingPointInRange<double>(-1e9, 1e9);
    const double synthY = in.ConsumeFloatingPointInRange<double>(-1e9, 1e9);

    // The rest is the line, as the reader keeps it.
    std::string text = decodeBytes(in.ConsumeRemainingBytesAsString());
    text = std::string(trimEndView(std::string_view(text).substr(0, text.find_first_of("\r\n"))));

    Point pt;
    try {
        pt = parsePoint(text, prevFace, CTX, needY);
    } catch (const Error& e) {
        // A NUL character of a damaged line is shown as U+FFFD, so what() is never cut short.
        const auto shown = [](const std::string& full) {
            std::string out;
            for (char c : full)
                out += c == '\0' ? std::string("\xEF\xBF\xBD") : std::string(1, c);
            return out;
        };
        const std::string line(trimView(text));
        const std::string xMessage =
            shown(std::string(CTX) + " : ligne illisible « " + line +
                  " » (coordonnée X introuvable). Fusion bloquée pour éviter une pièce mal usinée.");
        const std::string yMessage = shown(std::string(CTX) + " : ligne « " + line +
                                           " » sans coordonnée Y lisible (biseau, arc ou format inattendu).");
        const std::string_view m = e.what();
        check(m == xMessage || (needY && m == yMessage), "one of the point-line messages", m);
        const bool yRefusal = m != xMessage;
        if (yRefusal)
            check(matchLineHead(text).has_value(), "a line refused for its Y has a head", text);
        // The writer's and the verification's quick reading refuses the same lines for X.
        bool quickRefused = false;
        try {
            (void)readLineX(text, CTX);
        } catch (const Error& e2) {
            quickRefused = true;
            check(!yRefusal && std::string_view(e2.what()) == m, "same refusal by the quick X reading", text);
        }
        check(quickRefused == !yRefusal, "the quick X reading refuses exactly the lines without X", text);
        return 0;
    }

    check(pt.raw.has_value() && *pt.raw == text, "raw is the line", text);
    check(pt.face == (pt.hasFace ? pt.face : prevFace), "an inherited face is the previous one", text);
    check(!pt.hasFace || pt.face.size() == 1, "one face letter", text);
    check(pt.xsuf.size() <= 1, "at most one suffix letter", text);
    check(std::isfinite(pt.x), "X is a finite number", text);

    // The quick reading used for holes and markings sees the same head and the same X.
    const LineX quick = readLineX(text, CTX);
    const auto head = matchLineHead(text);
    check(head && quick.xBegin == head->xBegin && quick.xEnd == head->xEnd, "same head", text);
    check(quick.x == pt.x && std::signbit(quick.x) == std::signbit(pt.x), "same X", text);

    // Written back unchanged.
    const std::string same = formatPoint(pt);
    const Point again = parsePoint(same, prevFace, CTX, needY);
    checkSameLine(pt, again, writtenX(pt.x), same);
    // Once written, a line is stable (-0.00 becomes 0.00 on the second write, nothing else moves).
    const std::string twice = formatPoint(again);
    check(formatPoint(parsePoint(twice, prevFace, CTX, needY)) == twice, "writing is stable", twice);

    // Moved to its place on a bar, by the contour path and by the holes' path alike.
    Point moved = pt;
    moved.x += start;
    if (std::isfinite(moved.x)) {
        const std::string line = formatPoint(moved);
        check(line == writerLine(text, quick, moved.x), "holes and contours are written alike", line);
        const Point back = parsePoint(line, prevFace, CTX, needY);
        checkSameLine(pt, back, writtenX(moved.x), line);
    }

    // A point made on this one as template, as a micro-joint inserts it into a contour.
    const Point made = synthPoint(pt, synthX, synthY);
    const std::string madeLine = formatPoint(made);
    const Point madeBack = parsePoint(madeLine, pt.face, CTX, true);
    check(madeBack.x == writtenX(synthX), "a made point's X reads back", madeLine);
    check(madeBack.y == writtenX(synthY), "a made point's Y reads back", madeLine);
    check(madeBack.hasFace == pt.hasFace && madeBack.face == pt.face, "a made point keeps the face",
          madeLine);
    check(madeBack.xsuf == pt.xsuf, "a made point keeps the suffix", madeLine);
    check(madeBack.rest.size() >= 2 && madeBack.rest.size() == std::max<std::size_t>(pt.rest.size(), 2),
          "a made point's columns", madeLine);
    return 0;
}
