#include <core/plan/file_entry.h>

#include <cmath>
#include <limits>
#include <utility>

#include <core/error.h>
#include <core/nc1/reader.h>
#include <core/text/decode.h>
#include <core/text/text.h>

namespace korvane {

FileEntry makeFileEntry(int id, std::string name, std::string_view bytes) {
    FileEntry entry;
    entry.id = id;
    DecodedText decoded = decodeText(bytes);
    entry.content = std::move(decoded.text);
    entry.encoding = decoded.encoding;
    try {
        auto piece = std::make_shared<const Piece>(parseNc1(name, entry.content));
        // The header's quantity field is the starting quantity of the list row.
        entry.qty = quantityFromInteger(parseInteger(piece->type_code));
        entry.parsed = std::move(piece);
    } catch (const Error& e) {
        entry.parsed = nullptr;
        entry.parseErr = e.what();
        entry.qty = 1;
    }
    entry.name = std::move(name);
    return entry;
}

FileEntry makeUnreadableEntry(int id, std::string name) {
    FileEntry entry;
    entry.id = id;
    entry.parseErr = name + " : lecture du fichier impossible";
    entry.name = std::move(name);
    entry.qty = 1;
    return entry;
}

std::int64_t quantityFromInteger(double v) {
    if (!(v >= 1)) {
        return 1; // NaN, zero and negative counts
    }
    // 2^63 is the first double beyond the range of int64; converting it would be undefined.
    constexpr double LIMIT = 9223372036854775808.0;
    if (v >= LIMIT) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(v);
}

} // namespace korvane
