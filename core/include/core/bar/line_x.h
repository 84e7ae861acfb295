#pragma once
// Quick reading of X in a carried point line, for lines whose other columns are only copied.

#include <charconv>
#include <cstddef>
#include <string_view>
#include <system_error>

#include <core/nc1/point.h>

namespace korvane {

// Where X sits in a point line, and its value.
struct LineX {
    std::size_t xBegin = 0; // after the indentation, face letter and separator
    std::size_t xEnd = 0;   // end of the X digits; a suffix letter follows here
    double x = 0;
};

// Reads X exactly as parsePoint does, without building the point's columns. Throws the
// point reader's message (prefixed by ctx) for a line without a readable X.
inline LineX readLineX(std::string_view line, std::string_view ctx) {
    if (const auto head = matchLineHead(line)) {
        LineX out{head->xBegin, head->xEnd, 0};
        const char* first = line.data() + head->xBegin;
        const char* last = line.data() + head->xEnd;
        const auto [ptr, ec] = std::from_chars(first, last, out.x, std::chars_format::fixed);
        if (ec == std::errc() && ptr == last)
            return out;
    }
    // The rare shapes (no head at all, digits beyond the range of a double) are settled by
    // the full reader, which either refuses the line or gives its value.
    const Point pt = parsePoint(line, "", ctx, false);
    const auto head = matchLineHead(line);
    return {head->xBegin, head->xEnd, pt.x};
}

} // namespace korvane
