#include <report/svg.h>

#include <core/text/text.h>
#include <report/theme.h>

namespace korvane {

namespace {

bool needsEscape(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
}

} // namespace

void appendEscaped(std::string& out, std::string_view text) {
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

bool textReaches(const SvgSpan& span, double x, TextAnchor anchor, std::string_view text, double fontSize) {
    std::size_t chars = 0;
    for (char c : text)
        chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80; // UTF-8 lead bytes
    const double w = static_cast<double>(chars) * fontSize;
    switch (anchor) {
    case TextAnchor::Start:
        return span.reaches(x, x + w);
    case TextAnchor::Middle:
        return span.reaches(x - w / 2, x + w / 2);
    case TextAnchor::End:
        return span.reaches(x - w, x);
    }
    return true;
}

std::string svgEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

std::string_view itemColor(int fileIdx) {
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
    svgAttr(out, "viewBox", "0 0 " + plainNumber(width) + " " + plainNumber(height));
    svgAttr(out, "font-family", SVG_FONT_FAMILY);
    svgAttr(out, "role", "img");
    svgAttr(out, "aria-label", label);
    out += ">";
}

} // namespace korvane
