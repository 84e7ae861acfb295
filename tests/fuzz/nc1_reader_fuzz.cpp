// Any bytes dropped on the window: decoding never fails and yields well-formed UTF-8; the
// reader either returns a complete piece or refuses with one of its own messages. A piece
// written back in the reader's own layout reads again to the same piece.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include <core/error.h>
#include <core/nc1/piece.h>
#include <core/nc1/point.h>
#include <core/nc1/reader.h>
#include <core/plan/file_entry.h>
#include <core/text/decode.h>
#include <core/text/text.h>
#include "fuzz_support.h"

namespace korvane::fuzz {
namespace {

constexpr std::string_view NAME = "B12.nc1";

// A NUL character of a damaged file is shown as U+FFFD, so the message is never cut short.
bool isReaderMessage(std::string_view m) {
    const std::string prefix = std::string(NAME) + " : ";
    if (!m.starts_with(prefix))
        return false;
    m.remove_prefix(prefix.size());
    return m == "bloc ST attendu en premier" || m == "entête ST incomplète" ||
           (m.starts_with("longueur illisible dans l'entête (« ") && m.ends_with(" »)"));
}

void checkPiece(const Piece& p) {
    check(p.source == NAME, "source is the given name");
    check(p.header.size() == 20, "twenty header values");
    check(p.length > 0 && std::isfinite(p.length), "length read as a finite number above 0");
    check(sameNumber(p.length, parseDecimal(p.header[8])), "length is value 9");
    check(!p.pos_name.empty(), "pos_name falls back on the file name");
    for (const std::string& v : p.header) {
        check(v == trimView(v), "header values are trimmed", v);
        check(!v.starts_with("**"), "no comment line among the header values", v);
    }
    for (const std::string* angle :
         {&p.cuts.webStart, &p.cuts.webEnd, &p.cuts.flangeStart, &p.cuts.flangeEnd})
        check(!angle->empty(), "empty cut angles become 0");
    for (const Block& b : p.blocks) {
        check(isTagLine(b.tag) && b.tag != "EN", "block tags have the shape of a tag", b.tag);
        for (const std::string& line : b.lines) {
            check(line.find_first_of("\r\n") == std::string::npos, "no line break inside a line", line);
            check(line == trimEndView(line), "trailing whitespace removed", line);
            const std::string_view t = trimView(line);
            check(!t.empty() && !t.starts_with("**") && !isTagLine(t),
                  "blank, comment and tag lines not kept", line);
        }
    }
    for (std::size_t i = 0; i < p.ignored.size(); ++i) {
        check(!isShiftTag(p.ignored[i]), "carried tags are not ignored", p.ignored[i]);
        for (std::size_t j = 0; j < i; ++j)
            check(p.ignored[i] != p.ignored[j], "ignored tags listed once", p.ignored[i]);
    }
}

// The piece in the reader's own layout: header values one a line, then every block.
std::string writeBack(const Piece& p) {
    std::string out = "ST\r\n";
    for (const std::string& v : p.header)
        out += "  " + v + "\r\n";
    for (const Block& b : p.blocks) {
        out += b.tag + "\r\n";
        for (const std::string& line : b.lines)
            out += line + "\n"; // mixed line ends read the same
    }
    out += "EN";
    return out;
}

void checkSamePiece(const Piece& a, const Piece& b) {
    check(a.header == b.header, "header survives a write-back");
    check(a.pos_name == b.pos_name && a.profile == b.profile, "named fields survive a write-back");
    check(a.hasStartCut == b.hasStartCut && a.hasEndCut == b.hasEndCut, "cuts survive a write-back");
    check(a.ignored == b.ignored, "ignored tags survive a write-back");
    check(a.blocks.size() == b.blocks.size(), "blocks survive a write-back");
    for (std::size_t i = 0; i < a.blocks.size(); ++i)
        check(a.blocks[i].tag == b.blocks[i].tag && a.blocks[i].lines == b.blocks[i].lines,
              "block lines survive a write-back", a.blocks[i].tag);
}

// The carried blocks' points, as the bar writer reads them: only the point-line messages.
void readPoints(const Piece& p) {
    for (const Block& b : p.blocks) {
        if (!isShiftTag(b.tag))
            continue;
        try {
            for (const Point& pt : parseBlockPoints(b, "ctx")) {
                const std::string line = formatPoint(pt);
                const Point again = parsePoint(line, pt.face, "ctx", false);
                check(again.x == parseDecimal(fixed(pt.x, 2)), "X survives formatPoint to two decimals",
                      line);
                check(again.rest == pt.rest, "columns survive formatPoint", line);
            }
        } catch (const Error& e) {
            check(std::string_view(e.what()).starts_with("ctx : ligne "), "point-line message", e.what());
        }
    }
}

void readText(std::string_view text, bool deep) {
    Piece piece;
    try {
        piece = parseNc1(NAME, text);
    } catch (const Error& e) {
        check(isReaderMessage(e.what()), "one of the reader's three messages", e.what());
        return;
    }
    checkPiece(piece);
    if (!deep)
        return;
    checkSamePiece(piece, parseNc1(NAME, writeBack(piece)));
    readPoints(piece);
}

} // namespace
} // namespace korvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvane;
    using namespace korvane::fuzz;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const DecodedText decoded = decodeText(bytes);
    const std::string& text = decoded.text;
    check(isValidUtf8(text), "decoded text is well-formed UTF-8");
    // Text that is not UTF-8 and has no mark loses nothing, in whichever code page it is read:
    // it goes back to the same bytes.
    if (isCodePage(decoded.encoding)) {
        for (const TextEncoding page :
             {TextEncoding::Windows1252, TextEncoding::Windows1251, TextEncoding::Windows1250}) {
            const std::string inPage = decodeCodePage(bytes, page);
            check(isValidUtf8(inPage), "text in a code page is well-formed UTF-8");
            check(encodeCodePage(inPage, page) == bytes, "single-byte text goes back to its bytes");
        }
    }
    // Decoding is stable: well-formed UTF-8 without a byte-order mark comes out unchanged.
    if (!text.starts_with("\xEF\xBB\xBF"))
        check(decodeBytes(text) == text, "decoding decoded text changes nothing");

    readText(text, true);
    // The reader is only ever given decoded text, but must stay within its input on any bytes.
    readText(bytes, false);

    const FileEntry entry = makeFileEntry(1, "B12.nc1", bytes);
    check(entry.qty >= 1, "a list entry starts with a quantity of at least 1");
    check((entry.parsed != nullptr) != entry.parseErr.has_value(), "an entry is either read or refused");
    // The entry reads bytes that are not UTF-8 in the code page their words suggest.
    const DecodedText same =
        decodeText(bytes, isCodePage(entry.encoding) ? entry.encoding : TextEncoding::Windows1252);
    check(entry.encoding == same.encoding && entry.content == same.text, "the entry holds the decoded text");
    check(isCodePage(entry.encoding) == isCodePage(decoded.encoding),
          "only bytes that are not UTF-8 take a code page");
    check(entry.codePageBytes == (isCodePage(entry.encoding) ? bytes : std::string_view()),
          "the bytes of a file in a code page are kept");
    return 0;
}
