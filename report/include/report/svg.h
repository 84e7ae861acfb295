#pragma once
// Small pieces shared by the window's SVG drawings: text escaping and the file colours.

#include <limits>
#include <string>
#include <string_view>

namespace korvane {

// Escapes a text for an SVG attribute or element: & < > " and the apostrophe; a control
// character other than tab, LF and CR becomes U+FFFD.
std::string svgEscape(std::string_view text);
// Appends the escaped text to out (no temporary string per text of a large drawing).
void appendEscaped(std::string& out, std::string_view text);

// Appends ` name="value"`, the number written plainly.
void svgAttr(std::string& out, std::string_view name, double value);
// Appends ` name="text"`, the text escaped.
void svgAttr(std::string& out, std::string_view name, std::string_view text);
// Opens a drawing's document: its size and view box in drawing units, the drawings' font
// and the name a screen reader gives it.
void openSvg(std::string& out, double width, double height, std::string_view label);

// The colour of a plan item's file (fileIdx is never negative; a negative one takes the first).
std::string_view itemColor(int fileIdx);

// Columns of a drawing, in drawing units. A view that scrolls asks for the document of its
// visible columns only: the same document size and coordinates, without the elements that
// lie wholly outside, so that rasterising costs what the view shows, not what the bar holds.
struct SvgSpan {
    double from = -std::numeric_limits<double>::infinity();
    double to = std::numeric_limits<double>::infinity();

    bool reaches(double a, double b) const { return b >= from && a <= to; }
};

enum class TextAnchor { Start, Middle, End };

// Whether a text at x may reach into the span; one em per character bounds its width.
bool textReaches(const SvgSpan& span, double x, TextAnchor anchor, std::string_view text, double fontSize);

// The font family of every drawing of the window.
inline constexpr std::string_view SVG_FONT_FAMILY = "Segoe UI,Roboto,Arial,sans-serif";

} // namespace korvane
