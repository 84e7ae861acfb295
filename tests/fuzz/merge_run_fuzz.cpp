// The whole merge run over a few fuzzed files with random parameters. The run either
// refuses with one message or gives bars whose text reads back: header in place, every
// hole of every piece written at its piece's start plus its own X, to two decimals.
//
// Input layout (FuzzedDataProvider): the parameters and per-file choices are single bytes
// taken from the end of the input; the file texts are taken from its front, one after the
// other, each ended by a backslash followed by any other byte ("\\" stands for one
// backslash). tests/fuzz/make_seeds.py writes seeds in this layout.

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include <core/bar/line_x.h>
#include <core/error.h>
#include <core/merge/merge.h>
#include <core/nc1/point.h>
#include <core/plan/file_entry.h>
#include <core/text/decode.h>
#include <core/text/text.h>
#include "fuzz_support.h"

namespace korvane::fuzz {
namespace {

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// Kerfs a shop types, and the awkward ones.
constexpr double KERFS[] = {12.7, 0, 0.5, 1, 2, 3.2, 4, 5, 6.35, 10, 25.4, 100, -1, NOT_A_NUMBER, 1e-9, 3000};
constexpr double STOCKS[] = {0, 6096, 12000, 3000, 9144, 12192, 1000, 1e-3, 1e9, 600};
constexpr double TAB_WIDTHS[] = {5, 0, 0.5, 1, 2, 10, 50, 1000};
constexpr std::string_view BAR_NAMES[] = {"",
                                          "   ",
                                          "BARRE1",
                                          "Poutre/Toit 2025 (rév. B)",
                                          "ÉÉ",
                                          "A\tB",
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
                                          "\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
                                          "**X",
                                          "A\r\nB"};

std::int64_t moment() {
    return 1767225600;
}

// A bar name that leaves the header in place when the text is read back.
bool headerStaysInPlace(std::string_view customName) {
    return !trimView(customName).starts_with("**") &&
           customName.find_first_of("\r\n") == std::string_view::npos;
}

std::size_t countLines(const Piece& p, std::string_view tag) {
    std::size_t n = 0;
    for (const Block& b : p.blocks) {
        if (b.tag == tag)
            n += b.lines.size();
    }
    return n;
}

std::size_t countBlocks(const Piece& p, std::string_view tag) {
    std::size_t n = 0;
    for (const Block& b : p.blocks)
        n += b.tag == tag ? 1 : 0;
    return n;
}

void checkBar(const MergedBar& bar, const std::vector<FileEntry>& entries, bool headerInPlace) {
    check(!bar.items.empty(), "a bar holds pieces");
    check(bar.fileName.ends_with(".nc1"), "file name ends in .nc1", bar.fileName);
    check(bar.text.ends_with("\r\nEN\r\n"), "the text ends with EN and CR LF");

    // The bytes are the text in the bar's encoding: the code page of the first piece read from a
    // file in a code page, exactly when every character has a byte there.
    std::optional<TextEncoding> page;
    for (const PlanItem& item : bar.items) {
        const TextEncoding e = entries[static_cast<std::size_t>(item.fileIdx)].encoding;
        if (!page && isCodePage(e))
            page = e;
    }
    const bool legacy = page && encodeCodePage(bar.text, *page).has_value();
    check(bar.encoding == (legacy ? *page : TextEncoding::Utf8), "the bar's encoding");
    check(encodeText(bar.text, bar.encoding) == bar.bytes, "the bytes are the text in its encoding");
    // The check read the bytes back; when they read otherwise, its first finding says so.
    const bool asWritten = decodeText(bar.bytes, legacy ? *page : TextEncoding::Windows1252).text == bar.text;
    check(asWritten ||
              (!bar.check.warns.empty() && bar.check.warns.front().starts_with("Relu depuis ses octets")),
          "bytes that read back otherwise are reported");
    check(asWritten || isCodePage(bar.encoding), "UTF-8 always reads back as written");

    const Piece& back = bar.check.parsed;
    if (!headerInPlace || !asWritten)
        return;

    // Header: the bar's own name, quantity and length, the rest from the first and last pieces.
    const Piece& first = *bar.items.front().src;
    const Piece& last = *bar.items.back().src;
    check(back.header[3] == trimView(bar.name), "header holds the bar name", bar.name);
    check(back.header[5] == "1", "quantity 1");
    check(back.header[8] == fixed(bar.total, 2), "header length is the bar's total", back.header[8]);
    check(back.header[16] == first.cuts.webStart && back.header[17] == last.cuts.webEnd,
          "web cuts from the ends");
    check(back.header[18] == first.cuts.flangeStart && back.header[19] == last.cuts.flangeEnd,
          "flange cuts from the ends");
    for (const std::string& w : bar.check.warns)
        check(!w.starts_with("Longueur d'entête"), "header length reads back", w);

    // Blocks: SI and BO gathered once each, every other carried block kept, nothing else.
    check(back.blocks.size() >= 2 && back.blocks[0].tag == "SI" && back.blocks[1].tag == "BO",
          "SI then BO open the blocks");
    for (std::string_view tag : {"AK", "IK", "PU", "KO"}) {
        std::size_t want = 0;
        for (const PlanItem& item : bar.items)
            want += countBlocks(*item.src, tag);
        check(countBlocks(back, tag) == want, "every contour and marking block is carried", tag);
    }
    for (const Block& b : back.blocks)
        check(isShiftTag(b.tag), "only carried tags are written", b.tag);
    std::size_t si = 0;
    for (const PlanItem& item : bar.items)
        si += countLines(*item.src, "SI");
    check(back.blocks[0].lines.size() == si, "every marking line is carried");

    // Every hole where its piece put it.
    const std::vector<std::string>& holes = back.blocks[1].lines;
    std::size_t h = 0;
    for (const PlanItem& item : bar.items) {
        for (const Block& b : item.src->blocks) {
            if (b.tag != "BO")
                continue;
            for (const std::string& line : b.lines) {
                check(h < holes.size(), "no hole lost");
                const double want = parseDecimal(fixed(readLineX(line, "src").x + item.start, 2));
                check(readLineX(holes[h], "vérification").x == want, "hole moved by its piece's start",
                      holes[h]);
                ++h;
            }
        }
    }
    check(h == holes.size(), "no hole added");

    // Every carried line of the written file reads as a point line again, micro-joint points included.
    for (const Block& b : back.blocks)
        (void)parseBlockPoints(b, "vérification");
}

} // namespace
} // namespace korvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvane;
    using namespace korvane::fuzz;
    FuzzedDataProvider in(data, size);

    MergeParams params;
    params.kerfRaw = in.PickValueInArray(KERFS);
    params.kerf = params.kerfRaw >= 0 ? params.kerfRaw : 0;
    params.stock = in.PickValueInArray(STOCKS);
    params.autoSplit = in.ConsumeBool() && params.stock > 0;
    params.tab.enabled = in.ConsumeBool();
    params.tab.width = in.PickValueInArray(TAB_WIDTHS);
    const std::string_view customName = in.PickValueInArray(BAR_NAMES);
    const Unit unit = in.ConsumeBool() ? Unit::Imp : Unit::Mm;
    const int fileCount = in.ConsumeIntegralInRange(1, 4);

    std::vector<FileEntry> entries;
    std::string previous;
    for (int i = 0; i < fileCount; ++i) {
        const int qty = in.ConsumeIntegralInRange(0, 5);
        // 0: its own text; 1: the previous file's text again (same profile); 2: unreadable.
        const int kind = in.ConsumeIntegralInRange(0, 3);
        const std::string name = "P" + std::to_string(i + 1) + ".nc1";
        FileEntry e;
        if (kind == 2) {
            e = makeUnreadableEntry(i + 1, name);
        } else {
            const std::string bytes = kind == 1 && i > 0 ? previous : in.ConsumeRandomLengthString(1 << 16);
            e = makeFileEntry(i + 1, name, bytes);
            previous = bytes;
        }
        e.qty = qty; // the header's own quantity could ask for thousands of copies
        entries.push_back(std::move(e));
    }

    const Clock clock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(moment())); };
    const MergeOutcome out = runMerge(entries, params, customName, unit, clock);
    check(out.ok() == out.error.empty(), "either a result or one error");
    if (!out.ok())
        return 0;

    const MergeResult& result = *out.result;
    check(!result.bars.empty(), "a result has bars");
    check(out.okText.starts_with("✓ Fusion réussie : "), "success text");
    std::set<std::string> fileNames;
    std::size_t pieces = 0;
    for (const MergedBar& bar : result.bars) {
        check(fileNames.insert(bar.fileName).second, "file names are unique", bar.fileName);
        pieces += bar.items.size();
        checkBar(bar, entries, headerStaysInPlace(customName));
    }
    check(out.okText.find(" barre(s), " + std::to_string(pieces) + " pièce(s).") != std::string::npos,
          "success text counts the pieces", out.okText);

    // The same input gives the same bars.
    const MergeOutcome again = runMerge(entries, params, customName, unit, clock);
    check(again.ok() && again.result->bars.size() == result.bars.size(), "a run is repeatable");
    for (std::size_t b = 0; b < result.bars.size(); ++b)
        check(again.result->bars[b].bytes == result.bars[b].bytes, "same bytes on a second run");
    return 0;
}
