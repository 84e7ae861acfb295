#include <core/plan/file_entry.h>

#include <cmath>
#include <limits>
#include <utility>

#include <core/error.h>
#include <core/nc1/reader.h>
#include <core/text/code_page.h>
#include <core/text/decode.h>
#include <core/text/text.h>

namespace korvane {

namespace {

// Reads the entry's text into its piece; the quantity is only set by the caller.
void readPiece(FileEntry& entry) {
    try {
        entry.parsed = std::make_shared<const Piece>(parseNc1(entry.name, entry.content));
        entry.parseErr.reset();
    } catch (const Error& e) {
        entry.parsed = nullptr;
        entry.parseErr = e.what();
    }
}

} // namespace

FileEntry makeFileEntry(int id, std::string name, std::string_view bytes, CodePageChoice codePage) {
    FileEntry entry;
    entry.id = id;
    entry.name = std::move(name);
    DecodedText decoded = decodeText(bytes, codePage.value_or(TextEncoding::Windows1252));
    // Only bytes that are not UTF-8 take a code page: without one chosen, their words tell it.
    if (!codePage && isCodePage(decoded.encoding)) {
        const TextEncoding page = detectCodePage({bytes});
        if (page != decoded.encoding)
            decoded = {decodeCodePage(bytes, page), page};
    }
    entry.content = std::move(decoded.text);
    entry.encoding = decoded.encoding;
    if (isCodePage(entry.encoding))
        entry.codePageBytes = std::string(bytes);
    readPiece(entry);
    // The header's quantity field is the starting quantity of the list row.
    entry.qty = entry.parsed ? quantityFromInteger(parseInteger(entry.parsed->type_code)) : 1;
    return entry;
}

TextEncoding runCodePage(const std::vector<FileEntry>& files, CodePageChoice choice) {
    if (choice && isCodePage(*choice))
        return *choice;
    std::vector<std::string_view> texts;
    for (const FileEntry& f : files) {
        if (isCodePage(f.encoding))
            texts.emplace_back(f.codePageBytes);
    }
    return detectCodePage(texts);
}

bool applyCodePage(std::vector<FileEntry>& files, CodePageChoice choice) {
    const TextEncoding page = runCodePage(files, choice);
    bool changed = false;
    for (FileEntry& f : files) {
        if (!isCodePage(f.encoding) || f.encoding == page)
            continue;
        f.content = decodeCodePage(f.codePageBytes, page);
        f.encoding = page;
        readPiece(f);
        changed = true;
    }
    return changed;
}

bool codePageChoiceNamed(std::string_view text, CodePageChoice& choice) {
    if (text == "automatique") {
        choice.reset();
        return true;
    }
    const auto named = encodingNamed(text);
    if (!named || !isCodePage(*named) || encodingName(*named) != text)
        return false;
    choice = named;
    return true;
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
