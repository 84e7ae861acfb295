#include <core/merge/merge.h>

#include <cstddef>
#include <set>
#include <string>
#include <utility>

#include <core/bar/writer.h>
#include <core/error.h>
#include <core/text/text.h>

namespace korvane {

namespace {

// Name lengths in UTF-16 code units: what the machine's header field takes, with room
// for "_B{b}" when the run makes several bars.
constexpr std::size_t NAME_UNITS_ONE_BAR = 32;
constexpr std::size_t NAME_UNITS_MULTI_BAR = 28;

std::string withoutSpaces(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        if (std::size_t len = spaceAt(s, pos); len > 0) {
            pos += len;
            continue;
        }
        out.push_back(s[pos]);
        ++pos;
    }
    return out;
}

bool keptInFileName(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

std::string joined(const std::vector<std::string>& texts, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out.append(sep);
        out.append(texts[i]);
    }
    return out;
}

// Inserts "_2", "_3", ... before ".nc1" until the name is not yet taken in this run.
std::string uniqueFileName(const std::string& fileName, std::set<std::string>& given) {
    std::string candidate = fileName;
    const std::string stem = fileName.substr(0, fileName.size() - 4); // ".nc1"
    for (int k = 2; given.count(candidate) > 0; ++k)
        candidate = stem + "_" + std::to_string(k) + ".nc1";
    given.insert(candidate);
    return candidate;
}

// The code page of the first piece of the bar read from a file in a code page, when the text
// can be written in it: the bytes of that file then reappear unchanged in the bar. Otherwise
// UTF-8, which holds every character.
void chooseBytes(MergedBar& bar, const std::vector<FileEntry>& entries) {
    bar.encoding = TextEncoding::Utf8;
    for (const PlanItem& item : bar.items) {
        const auto idx = static_cast<std::size_t>(item.fileIdx);
        if (idx < entries.size() && isCodePage(entries[idx].encoding)) {
            const TextEncoding page = entries[idx].encoding;
            if (auto bytes = encodeCodePage(bar.text, page)) {
                bar.encoding = page;
                bar.bytes = std::move(*bytes);
                return;
            }
            break;
        }
    }
    bar.bytes = bar.text;
}

MergeOutcome failure(std::string message) {
    MergeOutcome out;
    out.error = std::move(message);
    return out;
}

} // namespace

std::string barName(std::string_view customTrimmed, const Bar& bar, int b, int count) {
    std::string name;
    if (!customTrimmed.empty()) {
        name = std::string(customTrimmed);
    } else {
        name = "NEST_";
        for (std::size_t i = 0; i < bar.items.size(); ++i) {
            if (i > 0)
                name.push_back('-');
            name.append(withoutSpaces(bar.items[i].name));
        }
    }
    if (count > 1)
        return utf16Cut(name, NAME_UNITS_MULTI_BAR) + "_B" + std::to_string(b);
    return utf16Cut(name, NAME_UNITS_ONE_BAR);
}

std::string barFileName(std::string_view name) {
    // Every byte of a non-ASCII character is 0x80 or above, so filtering bytes drops
    // such characters whole.
    std::string out;
    out.reserve(name.size() + 4);
    for (char c : name) {
        if (keptInFileName(static_cast<unsigned char>(c)))
            out.push_back(c);
    }
    if (out.empty())
        out = "barre_fusionnee";
    out.append(".nc1");
    return out;
}

MergeOutcome runMerge(const std::vector<FileEntry>& entries, const MergeParams& params,
                      std::string_view barNameText, Unit unit, const Clock& clock) {
    return runMerge(plan(entries, params, unit), entries, barNameText, unit, clock);
}

MergeOutcome runMerge(const Plan& p, const std::vector<FileEntry>& entries, std::string_view barNameText,
                      Unit unit, const Clock& clock) {
    if (!p.errors.empty())
        return failure(joined(p.errors, " "));
    if (p.bars.empty())
        return failure("Aucune pièce lisible à fusionner.");

    const std::string custom = trim(barNameText);
    const int count = static_cast<int>(p.bars.size());

    // Everything is built on the side; the outcome only receives it once every bar
    // has been written and read back.
    std::vector<std::string> warnings = p.warnings;
    MergeResult result;
    result.bars.reserve(p.bars.size());
    std::set<std::string> givenFileNames;
    try {
        for (int b = 1; b <= count; ++b) {
            const Bar& bar = p.bars[static_cast<std::size_t>(b - 1)];
            MergedBar merged;
            merged.name = barName(custom, bar, b, count);
            BuiltBar built = buildBar(bar, p.kerf, merged.name, p.tab);
            warnings.insert(warnings.end(), std::make_move_iterator(built.warnings.begin()),
                            std::make_move_iterator(built.warnings.end()));
            merged.fileName = uniqueFileName(barFileName(merged.name), givenFileNames);
            merged.text = std::move(built.text);
            merged.items = bar.items;
            merged.total = bar.total;
            merged.stock = bar.stock;
            merged.remnant = bar.remnant;
            chooseBytes(merged, entries);
            merged.check = verifyBarBytes(merged.fileName, merged.bytes, merged.text, merged.encoding,
                                          merged.total, merged.items, unit);
            result.bars.push_back(std::move(merged));
        }
    } catch (const Error& e) {
        return failure(e.what());
    }

    result.kerf = p.kerf;
    result.stock = p.stock;
    result.optimised = p.optimised;
    result.offers = p.offers;
    result.newStock = p.newStock;
    result.tab = p.tab;
    result.date = clock ? clock() : std::chrono::system_clock::now();

    std::size_t pieces = 0;
    bool deviations = false;
    for (const MergedBar& bar : result.bars) {
        pieces += bar.items.size();
        deviations = deviations || !bar.check.warns.empty();
    }
    if (deviations)
        warnings.push_back("La vérification a détecté des écarts : voir le détail sous chaque barre.");

    MergeOutcome out;
    out.okText = "✓ Fusion réussie : " + std::to_string(result.bars.size()) + " barre(s), " +
                 std::to_string(pieces) + " pièce(s). Testez sur un bout de rebut avant production.";
    out.warnings = std::move(warnings);
    out.result = std::move(result);
    return out;
}

} // namespace korvane
