#pragma once
// Rasterises an SVG drawing of the window into a caller's pixel buffer, one visible region
// at a time: a drawing tens of thousands of units wide costs only the memory of its visible
// part, and a parsed drawing is kept so that scrolling does not parse it again.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvane {

// The region of the drawing to rasterise: `x` and `y` are the drawing units shown at the
// buffer's top-left pixel, `scale` is pixels per drawing unit (the screen's pixel ratio
// times any zoom of the view).
struct SvgViewport {
    double x = 0;
    double y = 0;
    double scale = 1;
};

// A pixel buffer owned by the caller: 32-bit premultiplied ARGB in native byte order
// (QImage::Format_ARGB32_Premultiplied, cairo's ARGB32), `stride` bytes per row.
struct PixelBuffer {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

class SvgDocument final {
public:
    // Parses a document; none when the text is not a readable SVG document, with the
    // reason in *error when given.
    static std::unique_ptr<SvgDocument> parse(std::string_view text, std::string* error = nullptr);

    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    // The document's own size, in drawing units (its width and height attributes).
    double width() const { return m_width; }
    double height() const { return m_height; }

    // Draws the region over the buffer's current content (fill it with the background
    // first). Pixels outside the drawing are left as they are. False when rendering failed.
    bool render(const PixelBuffer& buffer, const SvgViewport& viewport) const;

private:
    struct Handle;
    explicit SvgDocument(Handle* handle, double width, double height);

    Handle* m_handle = nullptr;
    double m_width = 0;
    double m_height = 0;
};

} // namespace korvane
