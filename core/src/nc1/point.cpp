#include <core/nc1/point.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include <core/error.h>
#include <core/text/text.h>

namespace korvane {

namespace {

// Whitespace length at i: ASCII inline, the wide blanks through the shared helper.
inline std::size_t blankAt(std::string_view s, std::size_t i) {
    if (i >= s.size())
        return 0;
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80)
        return b == ' ' || (b >= 0x09 && b <= 0x0D) ? 1 : 0;
    return spaceAt(s, i);
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string unreadableX(std::string_view ctx, std::string_view raw) {
    std::string m(ctx);
    m += " : ligne illisible « ";
    m += trimView(raw);
    m += " » (coordonnée X introuvable). Fusion bloquée pour éviter une pièce mal usinée.";
    return m;
}

std::string unreadableY(std::string_view ctx, std::string_view raw) {
    std::string m(ctx);
    m += " : ligne « ";
    m += trimView(raw);
    m += " » sans coordonnée Y lisible (biseau, arc ou format inattendu).";
    return m;
}

// The X text and its suffix, as the writer puts them back in place of the old head.
std::string xText(const Point& pt) {
    std::string s = fixed(pt.x, 2);
    s += pt.xsuf;
    return s;
}

} // namespace

std::optional<LineHead> matchLineHead(std::string_view line) {
    LineHead head;
    std::size_t i = 0;
    while (std::size_t n = blankAt(line, i))
        i += n;
    head.faceBegin = i;

    // A face letter counts only when whitespace follows it; a letter against the digits
    // leaves the line without a readable X.
    if (i < line.size() && isAsciiLetter(line[i])) {
        std::size_t j = i + 1;
        std::size_t n = blankAt(line, j);
        if (n == 0)
            return std::nullopt;
        while (n != 0) {
            j += n;
            n = blankAt(line, j);
        }
        head.hasFace = true;
        i = j;
    }
    head.xBegin = i;

    if (i < line.size() && line[i] == '-')
        ++i;
    const std::size_t digitsBegin = i;
    while (i < line.size() && isDigit(line[i]))
        ++i;
    if (i == digitsBegin)
        return std::nullopt;
    if (i < line.size() && line[i] == '.') {
        std::size_t j = i + 1;
        while (j < line.size() && isDigit(line[j]))
            ++j;
        if (j == i + 1)
            return std::nullopt; // a point with no digit after it
        i = j;
    }
    head.xEnd = i;

    if (i < line.size() && isAsciiLetter(line[i]))
        ++i;
    if (i < line.size() && blankAt(line, i) == 0)
        return std::nullopt;
    head.end = i;
    return head;
}

Point parsePoint(std::string_view raw, std::string_view prevFace, std::string_view ctx, bool needY) {
    const std::optional<LineHead> head = matchLineHead(raw);
    if (!head)
        throw Error(unreadableX(ctx, raw));

    // X has no exponent and no '+': from_chars reads it exactly as written, correctly rounded.
    // Digits beyond the range of a double give no position on a bar: unreadable as well.
    double x = 0;
    const char* xFirst = raw.data() + head->xBegin;
    const char* xLast = raw.data() + head->xEnd;
    const auto [ptr, ec] = std::from_chars(xFirst, xLast, x, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // Overflow needs a non-zero digit before the point; anything else underflowed.
        const std::string_view text(xFirst, static_cast<std::size_t>(xLast - xFirst));
        const std::string_view whole = text.substr(0, text.find('.'));
        if (whole.find_first_of("123456789") != std::string_view::npos)
            throw Error(unreadableX(ctx, raw));
        x = *xFirst == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc() || ptr != xLast) {
        throw Error(unreadableX(ctx, raw));
    }

    Point pt;
    const std::string_view remainder = trimView(raw.substr(head->end));
    // Columns: cut at every run of whitespace. Counted first so the list is allocated once.
    std::size_t columns = 0;
    for (std::size_t i = 0; i < remainder.size();) {
        ++columns;
        while (i < remainder.size() && blankAt(remainder, i) == 0)
            ++i;
        while (std::size_t n = blankAt(remainder, i))
            i += n;
    }
    pt.rest.reserve(columns);
    for (std::size_t i = 0; i < remainder.size();) {
        const std::size_t begin = i;
        while (i < remainder.size() && blankAt(remainder, i) == 0)
            ++i;
        pt.rest.emplace_back(remainder.substr(begin, i - begin));
        while (std::size_t n = blankAt(remainder, i))
            i += n;
    }
    pt.y = pt.rest.empty() ? std::numeric_limits<double>::quiet_NaN() : parseDecimal(pt.rest.front());
    if (needY && std::isnan(pt.y))
        throw Error(unreadableY(ctx, raw));

    pt.raw = std::string(raw);
    pt.hasFace = head->hasFace;
    if (head->hasFace)
        pt.face.assign(1, raw[head->faceBegin]);
    else
        pt.face = prevFace;
    pt.x = x;
    if (head->end > head->xEnd)
        pt.xsuf.assign(1, raw[head->xEnd]);
    return pt;
}

std::vector<Point> parseBlockPoints(const Block& block, std::string_view ctx) {
    // Contour corners need their Y; holes and markings can do without.
    const bool needY = block.tag == "AK" || block.tag == "IK";
    std::vector<Point> points;
    points.reserve(block.lines.size());
    std::string face; // faces carry down a block, never into the next one
    for (const std::string& line : block.lines) {
        points.push_back(parsePoint(line, face, ctx, needY));
        face = points.back().face;
    }
    return points;
}

std::string formatPoint(const Point& pt) {
    if (pt.raw) {
        const std::string_view raw = *pt.raw;
        if (const std::optional<LineHead> head = matchLineHead(raw)) {
            // Only X changes: indentation, face letter, separator and every column after
            // the head stay exactly as the source file had them.
            std::string out;
            const std::string x = xText(pt);
            out.reserve(raw.size() + x.size());
            out.append(raw.substr(0, head->xBegin));
            out += x;
            out.append(raw.substr(head->end));
            return out;
        }
    }
    std::string out = "  ";
    if (pt.hasFace) {
        out += pt.face;
        out += "  ";
    }
    out += xText(pt);
    for (const std::string& col : pt.rest) {
        out += "  ";
        out += col;
    }
    return out;
}

Point synthPoint(const Point& t, double x, double y) {
    Point pt;
    pt.face = t.face;
    pt.hasFace = t.hasFace;
    pt.xsuf = t.xsuf;
    pt.x = x;
    pt.y = y;
    pt.rest.push_back(fixed(y, 2));
    // Columns beyond Y (diameter, depth, radius) are meaningless for a made point: zeros.
    const std::size_t zeros = t.rest.size() >= 2 ? t.rest.size() - 1 : 1;
    pt.rest.insert(pt.rest.end(), zeros, "0.00");
    return pt;
}

} // namespace korvane
