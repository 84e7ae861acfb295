#pragma once
// Small pieces shared by the drawings: text escaping and attributes of their SVG documents,
// the file colours and the look of their texts.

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

enum class TextAnchor { Start, Middle, End };

// How a text of a drawing looks: its baseline (or, for texts placed per element, its offset),
// its size in drawing units, its weight and colour.
struct TextStyle {
    double y = 0;
    double size = 10;
    int weight = 400;
    std::string_view color;
};

// Appends a text element at (x, y) in the style's size, weight and colour, the text escaped.
void appendText(std::string& out, double x, double y, TextAnchor anchor, const TextStyle& style,
                std::string_view text);

} // namespace korvane
