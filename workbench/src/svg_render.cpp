#include <workbench/svg_render.h>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>

namespace korvane {

struct SvgDocument::Handle {
    RsvgHandle* rsvg = nullptr;
};

namespace {

std::string takeMessage(GError* err) {
    std::string msg = err && err->message ? err->message : "document SVG illisible";
    if (err)
        g_error_free(err);
    return msg;
}

} // namespace

std::unique_ptr<SvgDocument> SvgDocument::parse(std::string_view text, std::string* error) {
    GError* err = nullptr;
    // The stream constructor keeps libxml2's safety limits on (no unlimited flag).
    GInputStream* stream =
        g_memory_input_stream_new_from_data(text.data(), static_cast<gssize>(text.size()), nullptr);
    RsvgHandle* rsvg =
        rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &err);
    g_object_unref(stream);
    if (!rsvg) {
        const std::string msg = takeMessage(err);
        if (error)
            *error = msg;
        return nullptr;
    }
    // Lengths in user units: 96 dots per inch makes one unit one pixel at scale 1.
    rsvg_handle_set_dpi(rsvg, 96);
    gdouble w = 0;
    gdouble h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(rsvg, &w, &h)) {
        // No width and height in the document: take its view box.
        RsvgRectangle viewBox{};
        gboolean hasViewBox = FALSE;
        rsvg_handle_get_intrinsic_dimensions(rsvg, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
        if (hasViewBox) {
            w = viewBox.width;
            h = viewBox.height;
        }
    }
    auto* handle = new Handle{rsvg};
    return std::unique_ptr<SvgDocument>(new SvgDocument(handle, w, h));
}

SvgDocument::SvgDocument(Handle* handle, double width, double height)
    : m_handle(handle)
    , m_width(width)
    , m_height(height) {}

SvgDocument::~SvgDocument() {
    if (m_handle) {
        g_object_unref(m_handle->rsvg);
        delete m_handle;
    }
}

bool SvgDocument::render(const PixelBuffer& buffer, const SvgViewport& viewport) const {
    if (!buffer.pixels || buffer.width <= 0 || buffer.height <= 0 ||
        buffer.stride < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, buffer.width))
        return false;
    if (!(viewport.scale > 0) || !std::isfinite(viewport.scale) || !std::isfinite(viewport.x) ||
        !std::isfinite(viewport.y))
        return false;
    if (m_width <= 0 || m_height <= 0)
        return true; // nothing to draw

    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        buffer.pixels, CAIRO_FORMAT_ARGB32, buffer.width, buffer.height, buffer.stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    // The whole document is placed so that the viewport's corner falls on the buffer's
    // top-left pixel; cairo clips everything outside the buffer, so only the visible
    // region is rasterised whatever the document's width.
    const RsvgRectangle placement{-viewport.x * viewport.scale, -viewport.y * viewport.scale,
                                  m_width * viewport.scale, m_height * viewport.scale};
    GError* err = nullptr;
    const bool ok = rsvg_handle_render_document(m_handle->rsvg, cr, &placement, &err);
    if (err)
        g_error_free(err);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace korvane
