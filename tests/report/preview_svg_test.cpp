// The plan preview's texts: statistic figures, bar summary line, ruler and bar drawing.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <core/text/text.h>
#include <report/preview_stats.h>
#include <report/preview_svg.h>
#include <report/svg.h>
#include "support/drawing_fixtures.h"
#include "support/test_support.h"

namespace korvane {
namespace {

using test::count;

// Pieces from three files in turn.
Bar makeBar(const std::vector<double>& lengths, double kerf = 0, int firstNum = 1) {
    return test::drawnBar(lengths, kerf, firstNum, 3);
}

// Ruler labels in order, so a case compares the whole ruler at once.
std::vector<std::string> labels(const BarLayout& L) {
    std::vector<std::string> out;
    for (const RulerMark& m : L.ruler)
        out.push_back(m.label);
    return out;
}

// Only &, <, >, " and ' are turned into entities, and an existing entity is escaped again. Tab
// passes through. A control byte such as 0x01 becomes U+FFFD, since XML does not allow it.
TEST(SvgEscape, EscapesTheFiveMarkupCharacters) {
    struct Case {
        std::string_view in, want;
    };
    const Case cases[] = {
        {"plain é N°", "plain é N°"},
        {"A&B", "A&amp;B"},
        {"<x>", "&lt;x&gt;"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"l'aile", "l&#39;aile"},
        {"&amp;", "&amp;amp;"},
        {"a\tb", "a\tb"},
        {std::string_view("a\x01"
                          "b",
                          3),
         "a\xEF\xBF\xBD"
         "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(svgEscape(c.in), c.want);
    }
}

// Waste is stock − total and its share is taken over the stock: 1096 / 6096 = 18.0 %. A bar longer
// than its stock reports the excess, 7000 − 6096 = 904, instead of waste.
TEST(BarMeta, SummaryLineForEachStockCase) {
    struct Case {
        std::string_view name;
        double total, stock;
        Unit unit;
        std::string_view want;
    };
    const Case cases[] = {
        {"no stock", 5000, 0, Unit::Mm, "1 pièce(s) | 5000.0 mm"},
        {"remnant", 5000, 6096, Unit::Mm, "1 pièce(s) | 5000.0 mm / 6096.0 mm | chute 1096.0 mm (18.0 %)"},
        {"exact fit", 6096, 6096, Unit::Mm, "1 pièce(s) | 6096.0 mm / 6096.0 mm | chute 0.0 mm (0.0 %)"},
        {"overflow", 7000, 6096, Unit::Mm, "1 pièce(s) | 7000.0 mm / 6096.0 mm | dépasse de 904.0 mm"},
        {"feet-inches", 3048, 6096, Unit::Imp, "1 pièce(s) | 10' 0\" / 20' 0\" | chute 10' 0\" (50.0 %)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(barMeta(makeBar({c.total}), c.stock, c.unit), c.want);
    }
    // The kerf is counted between pieces only: 100 + 200 + 300 + 2 × 10 = 620.
    EXPECT_EQ(barMeta(makeBar({100, 200, 300}, 10), 0, Unit::Mm), "3 pièce(s) | 620.0 mm");
}

// The bar's own stock wins over the plan's, giving 1000 / 6000 = 16.7 % and 1000 / 12000 = 8.3 %.
// A remnant gets the "reste de barre" suffix.
TEST(BarMeta, BarOnAStockListMeasuredAgainstItsOwnStock) {
    struct Case {
        std::string_view name;
        double total, ownStock;
        bool remnant;
        std::string_view want;
    };
    // The plan's stock (the longest offered) is 12000 mm in every row: it must not be used.
    const Case cases[] = {
        {"new bar shorter than the longest", 5000, 6000, false,
         "1 pièce(s) | 5000.0 mm / 6000.0 mm | chute 1000.0 mm (16.7 %)"},
        {"remnant filled exactly", 3500, 3500, true,
         "1 pièce(s) | 3500.0 mm / 3500.0 mm | chute 0.0 mm (0.0 %) | reste de barre"},
        {"longest new bar", 11000, 12000, false,
         "1 pièce(s) | 11000.0 mm / 12000.0 mm | chute 1000.0 mm (8.3 %)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bar bar = makeBar({c.total});
        bar.stock = c.ownStock;
        bar.remnant = c.remnant;
        EXPECT_EQ(barMeta(bar, 12000, Unit::Mm), c.want);
        MergedBar merged;
        merged.items = bar.items;
        merged.total = bar.total;
        merged.stock = bar.stock;
        merged.remnant = bar.remnant;
        // A merged bar with the same fields must give the same line as the plan bar.
        EXPECT_EQ(barMeta(merged, 12000, Unit::Mm), c.want);
        // The drawing ends its stock bar, and hatches its remnant, at the bar's own stock.
        const BarLayout L = barLayout(bar, 12000, "k", 800, Unit::Mm);
        // Hatching appears only when the bar is shorter than its own stock.
        EXPECT_EQ(L.remnant, c.total < c.ownStock);
        if (L.remnant) {
            // Its text only where it fits inside: 64 units are too few for "chute 1000.0 mm".
            const std::string text = "chute " + fmtLen(c.ownStock - c.total, Unit::Mm);
            // At width 800, 772 units cover 12000 mm for the longest bar, so its 1000 mm remnant
            // is about 64 units wide. At 6000 mm stock the same 1000 mm is about 129 units.
            EXPECT_EQ(L.remnantText, L.remnantW > 100 ? text : "");
            EXPECT_EQ(L.remnantText.empty(), c.total == 11000);
        }
    }
}

// The step is the first one in a fixed ladder giving span / step ≤ 12. In mm the ladder runs 50,
// 100 … 1000, 2000, 5000, 10000, so 600 / 50 = 12 keeps 50 and 600.5 moves to 100. 10000 is the
// last rung, kept even for 1e7. In feet: 12 ft gives 1 ft, 20 ft gives 2 ft, 40 ft gives 5 ft,
// about 597 ft gives 50 ft and about 600.4 ft gives 100 ft.
TEST(RulerTicks, StepIsTheFirstGivingAtMostTwelveTicks) {
    struct Case {
        double span;
        Unit unit;
        double step;
    };
    const Case cases[] = {
        {1, Unit::Mm, 50},          {600, Unit::Mm, 50},        {600.5, Unit::Mm, 100},
        {6096, Unit::Mm, 1000},     {12000, Unit::Mm, 1000},    {12001, Unit::Mm, 2000},
        {60000, Unit::Mm, 5000},    {60001, Unit::Mm, 10000},   {1e7, Unit::Mm, 10000},
        {3657.6, Unit::Imp, 304.8}, {6096, Unit::Imp, 609.6},   {12192, Unit::Imp, 1524},
        {182000, Unit::Imp, 15240}, {183000, Unit::Imp, 30480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.span) + (c.unit == Unit::Imp ? " imp" : " mm"));
        EXPECT_DOUBLE_EQ(rulerTicks(c.span, c.unit).step, c.step);
    }
    // Labels are rounded to the unit: 2499.5 mm shows as 2500.
    EXPECT_EQ(rulerTicks(6096, Unit::Mm).label(2499.5), "2500");
    EXPECT_EQ(rulerTicks(6096, Unit::Imp).label(152.4), "1'"); // half a foot rounds up
    EXPECT_EQ(rulerTicks(6096, Unit::Imp).label(609.6), "2'");
}

// Each label needs its own half-width on each side plus 4 units from the next. The first label is
// left-aligned at its tick, so its full width counts.
TEST(BarSvg, RulerLabelsKeepApartOnANarrowDrawing) {
    // A 12 m bar drawn for ever narrower windows: the ruler takes a longer step rather than
    // running its labels together ("9000 10000"); the first label starts at its tick.
    struct Case {
        int width;
        Unit unit;
    };
    const Case cases[] = {{816, Unit::Mm}, {400, Unit::Mm},  {300, Unit::Mm},
                          {200, Unit::Mm}, {300, Unit::Imp}, {200, Unit::Imp}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.unit == Unit::Imp ? " imp" : " mm"));
        const BarLayout L = barLayout(makeBar({5000, 4000, 2500}, 10), 12000, "p0", c.width, c.unit);
        ASSERT_GE(L.ruler.size(), 2u);
        for (std::size_t i = 1; i < L.ruler.size(); ++i) {
            const double left = labelWidth(L.ruler[i - 1].label, RULER_TEXT) / (i == 1 ? 1 : 2);
            const double right = labelWidth(L.ruler[i].label, RULER_TEXT) / 2;
            EXPECT_GE(L.ruler[i].x - L.ruler[i - 1].x, left + right + 4) << L.ruler[i].label;
        }
    }
    // Wide enough, the step is the one the length alone gives.
    EXPECT_EQ(labels(barLayout(makeBar({5000, 4000, 2500}, 10), 12000, "p0", 816, Unit::Mm)).size(), 12u);
}

TEST(BarSvg, OneBarWithRemnantInMillimetres) {
    const Bar bar = makeBar({5000});
    // The bar is drawn from x 14 to 802, 788 units for the 6096 mm span.
    const BarLayout L = barLayout(bar, 6096, "p0", 816, Unit::Mm);
    EXPECT_EQ(L.width, 816);
    EXPECT_EQ(L.span, 6096);
    // 6000 lies less than 30 units before the end mark and is left out.
    EXPECT_EQ(labels(L), (std::vector<std::string>{"0", "1000", "2000", "3000", "4000", "5000"}));
    EXPECT_EQ(L.endLabel, "6096.0 mm");
    EXPECT_TRUE(L.remnant);
    EXPECT_FALSE(L.overflow);
    EXPECT_DOUBLE_EQ(L.remnantX, 14 + 5000 * 788.0 / 6096);
    EXPECT_EQ(L.remnantText, "chute 1096.0 mm");

    const std::string svg = barSvg(L);
    EXPECT_EQ(
        svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"816\" height=\"128\" "
                  "viewBox=\"0 0 816 128\" font-family=\"Segoe UI,Roboto,Arial,sans-serif\" role=\"img\" "
                  "aria-label=\"Disposition des pièces sur la barre\">",
                  0),
        0u);
    // The hatch pattern's id is "hatch" plus the layout id, so several previews in one page don't
    // share a pattern.
    EXPECT_NE(svg.find("<pattern id=\"hatchp0\" width=\"7\" height=\"7\" patternUnits=\"userSpaceOnUse\" "
                       "patternTransform=\"rotate(45)\"><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"7\" "
                       "stroke=\"#3a3f4b\" stroke-width=\"2\"/></pattern>"),
              std::string::npos);
    EXPECT_NE(svg.find("<rect x=\"14\" y=\"22\" width=\"788\" height=\"50\" fill=\"#0d0f14\" rx=\"2\"/>"),
              std::string::npos);
    EXPECT_NE(svg.find("fill=\"url(#hatchp0)\""), std::string::npos);
    EXPECT_NE(svg.find("font-size=\"11\" fill=\"#9aa1ad\">chute 1096.0 mm</text>"), std::string::npos);
    EXPECT_NE(svg.find("<title>N° 1 — P1 — 5000.00 mm, de 0.00 mm à 5000.00 mm</title>"), std::string::npos);
    EXPECT_NE(svg.find("<text x=\"14\" y=\"101\" font-size=\"10\" fill=\"#9aa1ad\">0</text>"),
              std::string::npos);
    EXPECT_NE(svg.find("text-anchor=\"middle\" font-size=\"10\" fill=\"#9aa1ad\">5000</text>"),
              std::string::npos);
    // The end mark stands at 14 + 788 = 802 with its label right-aligned there.
    EXPECT_NE(
        svg.find(
            "<line x1=\"802\" y1=\"84\" x2=\"802\" y2=\"93\" stroke=\"#e7e9ee\"/><text x=\"802\" y=\"114\" "
            "text-anchor=\"end\" font-size=\"10.5\" font-weight=\"600\" fill=\"#e7e9ee\">6096.0 mm</text>"),
        std::string::npos);
    // The stock-end marker is drawn only when the bar overflows its stock.
    EXPECT_EQ(svg.find("fin de la barre en stock"), std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 6), "</svg>");

    Plan plan;
    plan.stock = 6096;
    plan.bars.push_back(bar);
    const PreviewStats st = previewStats(plan, 1, Unit::Mm);
    EXPECT_TRUE(st.showWaste);
    EXPECT_EQ(st.waste, "1096.0 mm");
    EXPECT_EQ(st.wasteCaption, "de chute, 18.0 % de perte");
    EXPECT_EQ(st.used, "5000.0 mm");
    // 5000 mm / 25.4 = 196.85 inches.
    EXPECT_EQ(st.usedCaption, "de barre, kerf inclus (196.85 po)");
}

TEST(BarSvg, OneBarWithRemnantInFeetInches) {
    const BarLayout L = barLayout(makeBar({5000}), 6096, "p0", 816, Unit::Imp);
    // 20 feet at a 2-foot step gives 0' to 18'. 20' is left out, being at the end mark.
    EXPECT_EQ(labels(L),
              (std::vector<std::string>{"0'", "2'", "4'", "6'", "8'", "10'", "12'", "14'", "16'", "18'"}));
    EXPECT_EQ(L.endLabel, "20' 0\"");
    EXPECT_EQ(L.remnantText, "chute 3' 7-1/8\"");
    const std::string svg = barSvg(L);
    // Apostrophes and quotes in the imperial labels are escaped in the document.
    EXPECT_NE(svg.find(">18&#39;</text>"), std::string::npos);
    EXPECT_NE(svg.find(">20&#39; 0&quot;</text></svg>"), std::string::npos);
}

TEST(BarSvg, BarLongerThanTheStockShowsOverflowAndStockEnd) {
    const Bar bar = makeBar({4000, 3000}); // 7000 on 6096
    const BarLayout L = barLayout(bar, 6096, "p1", 816, Unit::Mm);
    // An overflowing bar sets the span, so the 7000 mm fill the 788 units.
    const double sc = 788.0 / 7000;
    EXPECT_FALSE(L.remnant);
    ASSERT_TRUE(L.overflow);
    EXPECT_DOUBLE_EQ(L.overflowX, 14 + 6096 * sc);
    EXPECT_DOUBLE_EQ(L.overflowW, 904 * sc);
    EXPECT_EQ(L.endLabel, "7000.0 mm");
    const std::string svg = barSvg(L);
    EXPECT_NE(svg.find("<rect x=\"" + plainNumber(L.overflowX) + "\" y=\"18\" width=\"" +
                       plainNumber(L.overflowW) +
                       "\" height=\"58\" fill=\"#e06767\" fill-opacity=\"0.18\"/>"),
              std::string::npos);
    EXPECT_NE(svg.find("y2=\"78\" stroke=\"#e06767\" stroke-width=\"2\"/>"), std::string::npos);
    EXPECT_NE(
        svg.find(
            "y=\"12\" text-anchor=\"end\" font-size=\"10\" fill=\"#e06767\">fin de la barre en stock</text>"),
        std::string::npos);
    // The stock-end marker is drawn over the pieces.
    EXPECT_GT(svg.find("fin de la barre en stock"), svg.rfind("</g>"));
    EXPECT_EQ(barMeta(bar, 6096, Unit::Mm), "2 pièce(s) | 7000.0 mm / 6096.0 mm | dépasse de 904.0 mm");

    Plan plan;
    plan.stock = 6096;
    plan.bars = {bar, makeBar({5000})};
    const PreviewStats st = previewStats(plan, 2, Unit::Mm);
    // The overflowing bar adds no waste but its stock stays in the base: 1096 / (2 × 6096) = 9.0
    // %.
    EXPECT_EQ(st.waste, "1096.0 mm"); // the overflowing bar counts 0
    EXPECT_EQ(st.wasteCaption, "de chute, 9.0 % de perte");
    EXPECT_EQ(st.bars, "2");
    EXPECT_EQ(st.barsCaption, "barres");
    EXPECT_EQ(st.pieces, "3");
}

// The three cases fit a width of 34 units per piece plus 28 of margins, floored at the base width.
// 24 × 34 + 28 = 844, 40 × 34 + 28 = 1388, and 23 pieces give 810, raised to 816.
TEST(BarSvg, WidthGrowsWithThePieceCount) {
    EXPECT_EQ(barLayout(makeBar(std::vector<double>(40, 100)), 0, "p0", 816, Unit::Mm).width, 1388);
    EXPECT_EQ(barLayout(makeBar(std::vector<double>(23, 100)), 0, "p0", 816, Unit::Mm).width, 816);
    EXPECT_EQ(barLayout(makeBar(std::vector<double>(24, 100)), 0, "p0", 816, Unit::Mm).width, 844);
    const BarLayout empty = barLayout(Bar{}, 0, "p0", 300, Unit::Mm);
    // An empty bar gets a span of 1 so the scale stays finite.
    EXPECT_EQ(empty.span, 1);
    EXPECT_EQ(empty.endLabel, "1.0 mm");
}

TEST(BarSvg, NumberAndNameFollowThePieceWidth) {
    // A bar of 788 mm at base width 816 draws one unit per millimetre.
    Bar bar = makeBar({10, 13.9, 14, 43.9, 44, 600});
    bar.total = 788;
    const BarLayout L = barLayout(bar, 0, "p0", 816, Unit::Mm);
    ASSERT_EQ(L.scale, 1);
    struct Case {
        std::size_t i;
        bool num;
        NameSpot spot;
    };
    // At one unit per mm, the number shows from 14 units wide (13.9 has none) and the name fits
    // inside from 44 (43.9 goes above). Below 14 neither name nor number is drawn.
    const Case cases[] = {
        {0, false, NameSpot::None}, {1, false, NameSpot::None},  {2, true, NameSpot::Above},
        {3, true, NameSpot::Above}, {4, true, NameSpot::Inside}, {5, true, NameSpot::Inside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        EXPECT_EQ(L.pieces[c.i].showNum, c.num);
        EXPECT_EQ(L.pieces[c.i].nameSpot, c.spot);
    }
    const std::string svg = barSvg(L);
    // Every piece keeps a titled group, so a tooltip remains even when no text is drawn.
    EXPECT_EQ(count(svg, "<g><title>"), 6u);
    // Four numbers drawn: pieces 3 to 6.
    EXPECT_EQ(count(svg, "font-size=\"13\" font-weight=\"700\""), 4u);
    EXPECT_NE(svg.find("y=\"16\" text-anchor=\"middle\" font-size=\"9\" fill=\"#9aa1ad\">P3</text>"),
              std::string::npos);
    EXPECT_NE(svg.find("y=\"62\" text-anchor=\"middle\" font-size=\"10.5\" fill=\"#c4c9d2\">P5</text>"),
              std::string::npos);
    EXPECT_EQ(svg.find(">P1</text>"), std::string::npos);
    EXPECT_NE(svg.find("<title>N° 1 — P1"), std::string::npos); // still has its tooltip
    EXPECT_NE(
        svg.find("<rect x=\"14\" y=\"22\" width=\"10\" height=\"50\" fill=\"#4f8cff\" fill-opacity=\"0.28\" "
                 "stroke=\"#4f8cff\" stroke-width=\"1.2\" rx=\"2\"/>"),
        std::string::npos);

    // A zero-length piece is still drawn 2 units wide.
    EXPECT_EQ(barLayout(makeBar({0, 788}), 0, "p0", 816, Unit::Mm).pieces[0].w, 2);
}

TEST(BarSvg, TextsAreEscapedAndCopiesNamed) {
    Bar bar = makeBar({400, 388});
    bar.items[0].name = "A&B <\"x'>";
    bar.items[1].copy = 2;
    const std::string svg = barSvg(bar, 0, "k'\"", 816, Unit::Mm);
    EXPECT_NE(svg.find("<title>N° 1 — A&amp;B &lt;&quot;x&#39;&gt; — 400.00 mm"), std::string::npos);
    EXPECT_NE(svg.find(">A&amp;B &lt;&quot;x&#39;&gt;</text>"), std::string::npos);
    EXPECT_NE(svg.find("<title>N° 2 — P2 (copie 2) — 388.00 mm, de 400.00 mm à 788.00 mm</title>"),
              std::string::npos);
    // The hatch id passes through the same escaping as the texts.
    EXPECT_NE(svg.find("id=\"hatchk&#39;&quot;\""), std::string::npos);
    // No raw ampersand is left anywhere in the document.
    EXPECT_EQ(svg.find("A&B"), std::string::npos);
}

TEST(BarSvg, PieceAtFindsTheRectangleUnderThePointer) {
    // 100 + 88 kerf + 200 = 388 mm over 788 units.
    const BarLayout L = barLayout(makeBar({100, 200}, 88), 0, "p0", 816, Unit::Mm); // 388 mm
    const double sc = 788.0 / 388;
    EXPECT_EQ(pieceAt(L, 14 + 50 * sc, 40), std::optional<std::size_t>(0));
    EXPECT_EQ(pieceAt(L, 14 + 300 * sc, 22), std::optional<std::size_t>(1));
    // 140 mm lies in the kerf between 100 and 188 mm, which belongs to no piece.
    EXPECT_EQ(pieceAt(L, 14 + 140 * sc, 40), std::nullopt); // in the kerf
    // The bar's rectangle runs from y 22 to 72; its top edge counts as inside, y 80 does not.
    EXPECT_EQ(pieceAt(L, 14 + 50 * sc, 80), std::nullopt);  // below the bar
    EXPECT_EQ(L.pieces[1].title, "N° 2 — P2 — 200.00 mm, de 188.00 mm à 388.00 mm");
}

TEST(PreviewStats, FiguresAndCaptions) {
    Plan none; // every entry unreadable: no bar
    none.stock = 6096;
    // The file count comes from the argument, not from the bars. Zero bars still take the singular
    // caption.
    PreviewStats st = previewStats(none, 3, Unit::Mm);
    EXPECT_EQ(st.pieces, "0");
    EXPECT_EQ(st.files, "3");
    EXPECT_EQ(st.bars, "0");
    EXPECT_EQ(st.barsCaption, "barre");
    EXPECT_EQ(st.used, "0.0 mm");
    EXPECT_EQ(st.usedCaption, "de barre, kerf inclus (0.00 po)");
    EXPECT_FALSE(st.showWaste);

    st = previewStats(none, 3, Unit::Imp);
    EXPECT_EQ(st.used, "0' 0\"");
    // In feet and inches the inches note is dropped.
    EXPECT_EQ(st.usedCaption, "de barre, kerf inclus");

    Plan one;
    one.bars.push_back(makeBar({1000, 2000}, 12.7));
    st = previewStats(one, 2, Unit::Mm);
    EXPECT_EQ(st.pieces, "2");
    EXPECT_EQ(st.barsCaption, "barre");
    // 1000 + 12.7 + 2000 = 3012.7 mm, or 118.61 inches.
    EXPECT_EQ(st.used, "3012.7 mm");
    EXPECT_EQ(st.usedCaption, "de barre, kerf inclus (118.61 po)");
    EXPECT_FALSE(st.showWaste); // no stock length
    EXPECT_FALSE(st.showNew);
}

TEST(PreviewStats, StockListWasteOverEachBarsOwnStock) {
    Plan plan;
    plan.stock = 12000;
    plan.offers = {{12000, -1, false}, {6000, -1, false}, {3500, 1, true}};
    plan.bars.push_back(makeBar({11000}));
    plan.bars.back().stock = 12000;
    plan.bars.push_back(makeBar({5000}));
    plan.bars.back().stock = 6000;
    plan.bars.push_back(makeBar({3500}));
    plan.bars.back().stock = 3500;
    plan.bars.back().remnant = true;
    plan.newStock = 18000;
    const PreviewStats st = previewStats(plan, 3, Unit::Mm);
    ASSERT_TRUE(st.showWaste);
    // 1000 + 1000 + 0 over 12000 + 6000 + 3500, not over three 12 m bars.
    EXPECT_EQ(st.waste, "2000.0 mm");
    // 2000 / 21500 = 9.3 %.
    EXPECT_EQ(st.wasteCaption, "de chute, 9.3 % de perte");
    ASSERT_TRUE(st.showNew);
    EXPECT_EQ(st.newStock, "18000.0 mm");
}

TEST(BarSvg, LabelsNeverOverlap) {
    // Names above narrow pieces 22 units apart: every other one is left out, so that no two
    // run together ("pt36pt36pt36"); each piece keeps its tooltip.
    {
        Bar bar = makeBar(std::vector<double>(20, 20), 2);
        for (PlanItem& it : bar.items)
            it.name = "pt36";
        bar.total = 788;
        // Twenty 20 mm pieces with 2 mm kerfs put centres 22 units apart at scale 1, closer than
        // one label width plus 4.
        const BarLayout L = barLayout(bar, 0, "p0", 816, Unit::Mm);
        ASSERT_EQ(L.scale, 1);
        double lastCentre = -1e9;
        int shown = 0;
        for (const PieceBox& p : L.pieces) {
            EXPECT_FALSE(p.title.empty());
            if (p.nameSpot != NameSpot::Above)
                continue;
            // A label's width and 4 units between two.
            EXPECT_GE(p.x + p.w / 2 - lastCentre, labelWidth("pt36", PIECE_NAME_ABOVE_TEXT) + 4);
            lastCentre = p.x + p.w / 2;
            ++shown;
        }
        // Every other name is kept: 10 of 20.
        EXPECT_EQ(shown, 10);
    }
    // A name wider than its piece goes above the bar; a number wider than its piece is left
    // out; a remnant too narrow for its text shows only its hatch.
    {
        Bar bar = makeBar({300, 100, 14}, 10);
        bar.items[1].name = "POUTRE-DE-RIVE-NORD";
        bar.items[2].num = 123;
        // 300 + 10 + 100 + 10 + 14 = 434 mm, with stock 70 longer and width 28 wider than that
        // stock, so the scale is 1.
        const BarLayout L =
            barLayout(bar, bar.total + 70, "p0", static_cast<int>(bar.total + 70 + 28), Unit::Mm);
        ASSERT_EQ(L.scale, 1);
        EXPECT_EQ(L.pieces[0].nameSpot, NameSpot::Inside);
        EXPECT_EQ(L.pieces[1].nameSpot, NameSpot::Above);
        EXPECT_TRUE(L.pieces[1].showNum);
        // "123" is wider than a 14-unit piece, so its number is left out.
        EXPECT_FALSE(L.pieces[2].showNum);
        EXPECT_TRUE(L.remnant);
        EXPECT_GT(L.remnantW, 60);
        // The 70-unit remnant is too narrow for "chute 70.0 mm", so it shows only its hatch.
        EXPECT_EQ(L.remnantText, "");
    }
    // Under the stock-end text ("fin de la barre en stock", right-aligned 4 units before the
    // marker) no name stands above the bar; past the marker they do again.
    {
        Bar bar = makeBar(std::vector<double>(20, 30), 8);
        // 20 × 30 + 19 × 8 = 752 mm on a 500 mm stock at width 780 gives scale 1 and an overflow.
        ASSERT_EQ(bar.total, 752);
        const BarLayout L = barLayout(bar, 500, "p0", 780, Unit::Mm);
        ASSERT_EQ(L.scale, 1);
        ASSERT_TRUE(L.overflow);
        const double textLeft = L.stockEndX - 4 - labelWidth(STOCK_END_TEXT, STOCK_END_STYLE);
        int past = 0;
        for (const PieceBox& p : L.pieces) {
            if (p.nameSpot != NameSpot::Above)
                continue;
            const double half = labelWidth(p.name, PIECE_NAME_ABOVE_TEXT) / 2;
            const double cx = p.x + p.w / 2;
            // A kept name must clear the stock-end text, which runs from textLeft to 4 units
            // before the marker, by 4 units on its side.
            EXPECT_TRUE(cx + half + 4 <= textLeft || cx - half - 4 >= L.stockEndX - 4) << p.name;
            past += cx > L.stockEndX;
        }
        // Names do come back after the marker, so the rule does not hide every name from there on.
        EXPECT_GT(past, 0);
    }
}

} // namespace
} // namespace korvane
