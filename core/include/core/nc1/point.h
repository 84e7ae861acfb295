#pragma once
// Point lines of the carried blocks: an optional face letter, X with an optional
// one-letter suffix, then columns. Only X is ever rewritten.

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <core/nc1/piece.h>

namespace korvane {

struct Point {
    std::optional<std::string> raw; // none for a made point
    std::string face;               // own letter, else inherited, else empty
    bool hasFace = false;
    double x = 0;
    std::string xsuf;
    double y = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::string> rest;
};

// The head of a point line (indentation, face letter and separator, X, suffix), as byte offsets.
struct LineHead {
    std::size_t faceBegin = 0; // end of the indentation
    bool hasFace = false;
    std::size_t xBegin = 0; // after the face letter and its separator
    std::size_t xEnd = 0;   // end of the X digits
    std::size_t end = 0;    // end of the head (after the suffix, if any)
};

// Matches the head at the start of a line; none when the line has no readable X.
std::optional<LineHead> matchLineHead(std::string_view line);

Point parsePoint(std::string_view raw, std::string_view prevFace, std::string_view ctx, bool needY);
std::vector<Point> parseBlockPoints(const Block& block, std::string_view ctx);
std::string formatPoint(const Point& pt);
Point synthPoint(const Point& t, double x, double y);

} // namespace korvane
