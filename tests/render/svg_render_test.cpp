// The rasteriser draws whole documents, hatch patterns included, one visible region at a time.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <report/preview_svg.h>
#include <workbench/svg_render.h>

namespace korvane {
namespace {

struct Rgb {
    int r, g, b;
};

// An opaque buffer filled with the drawing box's background.
struct Image {
    int width, height;
    std::vector<std::uint32_t> px;

    Image(int w, int h, std::uint32_t fill = 0xff15181f)
        : width(w)
        , height(h)
        , px(std::size_t(w) * h, fill) {}
    PixelBuffer buffer() { return {reinterpret_cast<std::uint8_t*>(px.data()), width, height, width * 4}; }
    Rgb at(int x, int y) const {
        const std::uint32_t p = px[std::size_t(y) * width + x];
        return {int(p >> 16 & 0xff), int(p >> 8 & 0xff), int(p & 0xff)};
    }
};

bool near(Rgb a, Rgb b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

Bar makeBar(const std::vector<double>& lengths) {
    Bar bar;
    double pos = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        PlanItem it;
        it.fileIdx = static_cast<int>(i % 8);
        it.name = "P" + std::to_string(i + 1);
        it.num = static_cast<int>(i + 1);
        it.copy = 1;
        it.length = lengths[i];
        it.start = pos;
        it.end = pos + lengths[i];
        pos = it.end + 10;
        bar.items.push_back(it);
    }
    bar.total = pos - 10;
    return bar;
}

std::unique_ptr<SvgDocument> parsed(const std::string& svg) {
    std::string error;
    auto doc = SvgDocument::parse(svg, &error);
    EXPECT_TRUE(doc) << error;
    return doc;
}

TEST(SvgRender, RemnantShowsItsHatch) {
    // 5000 mm on a 6096 mm stock bar: the remnant runs from x 660.3 to 802.
    const auto doc = parsed(barSvg(makeBar({5000}), 6096, "p0", 816, Unit::Mm));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->width(), 816);
    EXPECT_EQ(doc->height(), 128);
    Image img(816, 128);
    ASSERT_TRUE(doc->render(img.buffer(), {}));

    const Rgb hatch{0x3a, 0x3f, 0x4b};
    const Rgb ground{0x0d, 0x0f, 0x14};
    int onHatch = 0;
    int onGround = 0;
    int changes = 0;
    bool last = false;
    for (int x = 670; x < 795; ++x) {
        // Lines of 2 units at 45° cover their pixels only in part: close to the line colour.
        const bool h = near(img.at(x, 30), hatch, 24);
        onHatch += h;
        onGround += near(img.at(x, 30), ground, 2);
        changes += x > 670 && h != last;
        last = h;
    }
    EXPECT_GT(onHatch, 15);
    EXPECT_GT(onGround, 60);
    EXPECT_GE(changes, 16); // a line about every 10 pixels
    for (int x = 20; x < 650; ++x)
        ASSERT_FALSE(near(img.at(x, 30), hatch, 24)) << x;
}

TEST(SvgRender, ViewportGivesTheSameRegionAsAFullRender) {
    const auto doc = parsed(barSvg(makeBar(std::vector<double>(40, 300)), 0, "p0", 816, Unit::Mm));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->width(), 1388);
    Image full(1388, 128);
    ASSERT_TRUE(doc->render(full.buffer(), {}));
    Image part(300, 100);
    ASSERT_TRUE(doc->render(part.buffer(), {500, 20, 1}));
    int worst = 0;
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) {
            const Rgb a = part.at(x, y);
            const Rgb b = full.at(x + 500, y + 20);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    }
    EXPECT_LE(worst, 2);
}

TEST(SvgRender, DocumentOfTheVisibleColumnsDrawsTheSamePixels) {
    // The document cut to the visible columns must look exactly like the whole one there.
    Bar bar = makeBar(std::vector<double>(60, 300));
    bar.items[20].name = "A much longer piece name";
    const BarLayout layout = barLayout(bar, 25000, "p0", 816, Unit::Mm);
    const auto whole = parsed(barSvg(layout));
    const auto part = parsed(barSvg(layout, SvgSpan{700, 1100}));
    ASSERT_TRUE(whole && part);
    Image a(400, 128);
    Image b(400, 128);
    ASSERT_TRUE(whole->render(a.buffer(), {700, 0, 1}));
    ASSERT_TRUE(part->render(b.buffer(), {700, 0, 1}));
    EXPECT_EQ(a.px, b.px);
}

TEST(SvgRender, WideDrawingRendersOnlyItsVisiblePart) {
    // 2 000 pieces: 68 028 units wide; the buffer holds only a window of it, at twice the
    // pixel density, and the document holds only the elements of that window.
    const BarLayout layout = barLayout(makeBar(std::vector<double>(2000, 500)), 0, "p0", 816, Unit::Mm);
    const auto doc = parsed(barSvg(layout, SvgSpan{30000, 30800}));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->width(), 68028);
    Image img(1600, 256);
    ASSERT_TRUE(doc->render(img.buffer(), {30000, 0, 2}));
    int drawn = 0;
    for (int x = 0; x < img.width; ++x)
        drawn += !near(img.at(x, 2 * 40), {0x15, 0x18, 0x1f}, 2); // across the pieces
    EXPECT_GT(drawn, img.width / 2);
}

TEST(SvgRender, UnreadableDocumentsAndBuffersAreRefused) {
    for (const char* text :
         {"", "<svg", "not a document", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect></svg>"}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(SvgDocument::parse(text, &error));
        EXPECT_FALSE(error.empty());
    }
    const auto doc = parsed(barSvg(makeBar({100}), 0, "p0", 816, Unit::Mm));
    ASSERT_TRUE(doc);
    Image img(10, 10);
    PixelBuffer narrow = img.buffer();
    narrow.stride = 8; // shorter than a row
    EXPECT_FALSE(doc->render(narrow, {}));
    EXPECT_FALSE(doc->render(img.buffer(), {0, 0, 0}));
}

} // namespace
} // namespace korvane
