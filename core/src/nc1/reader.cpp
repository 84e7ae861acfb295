#include <core/nc1/reader.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <core/error.h>
#include <core/nc1/file_name.h>
#include <core/text/text.h>

namespace korvane {

namespace {

constexpr std::size_t HEADER_SIZE = 20;

// Walks the text line by line. CR LF, a lone CR and a lone LF each end one line; a break
// at the very end leaves a last, empty line.
class LineCursor final {
public:
    explicit LineCursor(std::string_view text)
        : m_text(text) {}

    bool next(std::string_view& line) {
        if (m_done)
            return false;
        const char* begin = m_text.data() + m_pos;
        const char* end = m_text.data() + m_text.size();
        const char* p = begin;
        while (p != end && *p != '\n' && *p != '\r')
            ++p;
        line = std::string_view(begin, static_cast<std::size_t>(p - begin));
        if (p == end) {
            m_done = true;
        } else {
            const bool crlf = *p == '\r' && p + 1 != end && p[1] == '\n';
            m_pos = static_cast<std::size_t>(p - m_text.data()) + (crlf ? 2 : 1);
        }
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    bool m_done = false;
};

bool isComment(std::string_view trimmed) {
    return trimmed.starts_with("**");
}

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

// An angle that reads as a number other than zero means the saw cuts on a bevel there.
bool isCut(const std::string& angle) {
    const double v = parseDecimal(angle);
    return !std::isnan(v) && v != 0;
}

std::string orZero(const std::string& angle) {
    return angle.empty() ? std::string("0") : angle;
}

// The profile codes of the DSTV header, in any letter case. Anything else there usually means
// a header line is missing and every later value has moved up one line.
bool isProfileCode(std::string_view code) {
    static constexpr std::array<std::string_view, 10> CODES = {"I",  "L", "U", "B", "RU",
                                                               "RO", "M", "C", "T", "SO"};
    if (code.size() > 2)
        return false;
    std::string upper(code);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return std::find(CODES.begin(), CODES.end(), upper) != CODES.end();
}

} // namespace

bool isShiftTag(std::string_view tag) {
    return std::find(SHIFT_TAGS.begin(), SHIFT_TAGS.end(), tag) != SHIFT_TAGS.end();
}

bool isTagLine(std::string_view trimmed) {
    return trimmed.size() == 2 && isUpper(trimmed[0]) &&
           (isUpper(trimmed[1]) || (trimmed[1] >= '0' && trimmed[1] <= '9'));
}

Piece parseNc1(std::string_view name, std::string_view content) {
    const std::string nameText(name);
    if (content.starts_with("\xEF\xBB\xBF")) // U+FEFF
        content.remove_prefix(3);

    LineCursor cursor(content);
    std::string_view line;

    // Leading blank and comment lines, then the header tag.
    bool foundStart = false;
    while (cursor.next(line)) {
        const std::string_view t = trimView(line);
        if (t.empty() || isComment(t))
            continue;
        foundStart = t == "ST";
        break;
    }
    if (!foundStart)
        throw Error(nameText + " : bloc ST attendu en premier");

    // The header is positional: comment lines are passed over, every other line (a blank
    // one included) is the next value, whatever it looks like.
    std::vector<std::string> header;
    header.reserve(HEADER_SIZE);
    while (header.size() < HEADER_SIZE && cursor.next(line)) {
        const std::string_view t = trimView(line);
        if (isComment(t))
            continue;
        header.emplace_back(t);
    }
    if (header.size() < HEADER_SIZE)
        throw Error(nameText + " : entête ST incomplète");

    // An infinite length (the word Infinity, or digits beyond a double) is refused too:
    // no bar can be laid out from it.
    const double length = parseDecimal(header[8]);
    if (!(length > 0) || std::isinf(length))
        throw Error(nameText + " : longueur illisible dans l'entête (« " + header[8] + " »)");

    Piece piece;
    piece.source = nameText;
    piece.order = header[0];
    piece.drawing = header[1];
    piece.phase = header[2];
    piece.pos_name = header[3];
    if (piece.pos_name.empty())
        piece.pos_name = std::string(pieceFileStem(name));
    piece.material = header[4];
    piece.type_code = header[5];
    piece.profile = header[6];
    piece.profile_letter = header[7];
    piece.length = length;
    piece.dim1 = header[9];
    piece.dim2 = header[10];
    piece.t1 = header[11];
    piece.t2 = header[12];
    piece.radius = header[13];
    piece.weight_len = header[14];
    piece.paint = header[15];
    piece.cuts.webStart = orZero(header[16]);
    piece.cuts.webEnd = orZero(header[17]);
    piece.cuts.flangeStart = orZero(header[18]);
    piece.cuts.flangeEnd = orZero(header[19]);
    piece.hasStartCut = isCut(piece.cuts.webStart) || isCut(piece.cuts.flangeStart);
    piece.hasEndCut = isCut(piece.cuts.webEnd) || isCut(piece.cuts.flangeEnd);
    piece.header = std::move(header);
    if (!piece.profile_letter.empty() && !isProfileCode(piece.profile_letter)) {
        piece.warnings.push_back("En-tête ST inhabituel dans " + nameText + " : code de profilé « " +
                                 piece.profile_letter + " » (ligne manquante ?).");
    }

    // Blocks. The free-text lines after the header fall here too: they are dropped unless
    // one has the shape of a tag.
    Block* current = nullptr;
    // Which tags are already in `ignored`: a file of a million tag lines stays linear.
    std::array<bool, 26 * 36> seenIgnored{};
    while (cursor.next(line)) {
        const std::string_view raw = trimEndView(line);
        const std::string_view t = trimStartView(raw);
        if (t.empty() || isComment(t))
            continue;
        if (isTagLine(t)) {
            if (t == "EN")
                break;
            current = &piece.blocks.emplace_back();
            current->tag = std::string(t);
            if (!isShiftTag(t)) {
                const int second = isUpper(t[1]) ? t[1] - 'A' : 26 + (t[1] - '0');
                bool& seen = seenIgnored[static_cast<std::size_t>((t[0] - 'A') * 36 + second)];
                if (!seen)
                    piece.ignored.emplace_back(t);
                seen = true;
            }
            continue;
        }
        if (current)
            current->lines.emplace_back(raw);
    }
    return piece;
}

} // namespace korvane
