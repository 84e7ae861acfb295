/*
 * Escapes text for SVG markup and writes the pieces of an SVG drawing: openSvg the root element,
 * appendText a text element, svgAttr one attribute. appendEscaped is the shared step: svgEscape
 * and the text overload of svgAttr both go through it, so every name or label reaches the markup
 * escaped.
 */
#include <report/svg.h>

#include <core/text/text.h>
#include <report/theme.h>

namespace korvane {

namespace {

bool needsEscape(char c) {
    // The cast keeps UTF-8 bytes (0x80 and above, negative when char is signed) from passing as
    // control characters and being replaced.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
}

} // namespace

void appendEscaped(std::string& out, std::string_view text) {
    // Characters needing no escape are copied as whole runs: for "a<b", "a" is appended at the
    // "<", then "&lt;", and the final append adds "b".
    std::size_t run = 0; // start of the pending run of characters kept as they are
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!needsEscape(c))
            continue;
        out.append(text.substr(run, i - run));
        run = i + 1;
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        // Tab, line feed and carriage return are allowed in XML and are kept as they are.
        case '\t':
        case '\n':
        case '\r':
            out += c;
            break;
        default:
            // Other control characters are not allowed in an XML document: one of them
            // in a piece name would make the whole drawing unreadable.
            out += "\xEF\xBF\xBD";
            break;
        }
    }
    out.append(text.substr(run));
}

std::string svgEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

std::string_view itemColor(int fileIdx) {
    // A negative file index takes the first file's colour.
    return fileColor(fileIdx < 0 ? 0 : static_cast<std::size_t>(fileIdx));
}

void svgAttr(std::string& out, std::string_view name, double value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += plainNumber(value);
    out += '"';
}

void svgAttr(std::string& out, std::string_view name, std::string_view text) {
    out += ' ';
    out += name;
    out += "=\"";
    appendEscaped(out, text);
    out += '"';
}

void openSvg(std::string& out, double width, double height, std::string_view label) {
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\"";
    svgAttr(out, "width", width);
    svgAttr(out, "height", height);
    // The viewBox equals the width and height, so one drawing unit is one pixel.
    svgAttr(out, "viewBox", "0 0 " + plainNumber(width) + " " + plainNumber(height));
    std::string families;
    for (std::string_view family : theme::DRAWING_SANS) {
        if (!families.empty())
            families += ',';
        families += family;
    }
    svgAttr(out, "font-family", families);
    svgAttr(out, "role", "img");
    svgAttr(out, "aria-label", label);
    out += ">";
}

void appendText(std::string& out, double x, double y, TextAnchor anchor, const TextStyle& style,
                std::string_view text) {
    out += "<text";
    svgAttr(out, "x", x);
    svgAttr(out, "y", y);
    if (anchor == TextAnchor::Middle)
        out += " text-anchor=\"middle\"";
    else if (anchor == TextAnchor::End)
        out += " text-anchor=\"end\"";
    svgAttr(out, "font-size", style.size);
    // 400 is the normal weight, so the attribute is written only for other weights.
    if (style.weight != 400)
        svgAttr(out, "font-weight", style.weight);
    svgAttr(out, "fill", style.color);
    out += '>';
    appendEscaped(out, text);
    out += "</text>";
}

} // namespace korvane
