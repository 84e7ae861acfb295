/*
 * Moves a stock list between three forms: the text rows of an editor, the offers that planning
 * reads, and a CSV file. `readStockRows` checks each text row and turns the valid ones into
 * offers. `stockListCsv` writes rows as a semicolon-separated file with a BOM and CRLF line ends,
 * and `readStockListCsv` reads such a file back into text rows. The reader accepts a comma as
 * separator, LF line ends and a three-column header without profiles. It checks only the column
 * count and the remnant field, and leaves length and quantity to `readStockRows`.
 */
#include <core/plan/stock_list.h>

#include <cmath>
#include <cstdint>

#include <core/plan/params.h>
#include <core/text/text.h>

namespace korvane {
namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

// A quantity is digits only; more than 18 of them would not fit a count, and no rack holds
// that many bars anyway.
std::optional<std::int64_t> quantityOf(std::string_view text) {
    // 18 digits go up to 999 999 999 999 999 999, below the int64 maximum, so the loop cannot
    // overflow.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::int64_t q = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        q = q * 10 + (c - '0');
    }
    return q;
}

// A '\r' is cut only at the end, which strips the CR of a CRLF line.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A field as a spreadsheet may quote it: "…" with "" for a quote inside.
std::string unquoted(std::string_view s) {
    s = trimmed(s);
    if (s.size() < 2 || s.front() != '"' || s.back() != '"')
        return std::string(s);
    std::string out;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        out += s[i];
        // A doubled quote inside keeps one: "a""b" gives a"b; a lone inner quote is kept as it is.
        if (s[i] == '"' && s[i + 1] == '"')
            ++i;
    }
    return out;
}

// Every quote flips `quoted`, so a doubled quote leaves it unchanged and a separator inside quotes
// does not split. The pass at `i == line.size()` emits the last field, so "a;" gives two fields
// and an empty line gives one empty field.
std::vector<std::string> splitFields(std::string_view line, char sep) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] == '"')
            quoted = !quoted;
        if (i == line.size() || (line[i] == sep && !quoted)) {
            fields.push_back(unquoted(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    return fields;
}

// Text a person could have written: valid UTF-8 with no control character but tab and line
// ends. Anything else is a binary file picked by mistake.
bool isText(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
                return false;
            if (c == 0x7F)
                return false;
            ++i;
            continue;
        }
        const int more = c >= 0xC2 && c <= 0xDF   ? 1
                         : c >= 0xE0 && c <= 0xEF ? 2
                         : c >= 0xF0 && c <= 0xF4 ? 3
                                                  : -1;
        // A lead byte with too few bytes after it is rejected: 0xC3 as the last byte fails here
        // before `s[i + 1]` is read.
        if (more < 0 || i + static_cast<std::size_t>(more) >= s.size())
            return false;
        // The second byte's range shuts out overlong forms, surrogates and code points past U+10FFFF.
        const auto second = static_cast<unsigned char>(s[i + 1]);
        const unsigned char lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        if (second < lo || second > hi)
            return false;
        // The bytes after the second must each be a continuation byte (10xxxxxx).
        for (std::size_t k = 2; k <= static_cast<std::size_t>(more); ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

// Only these exact spellings are accepted; any other text yields nullopt, which makes the file's
// row unreadable.
std::optional<bool> remnantOf(std::string_view text) {
    if (text.empty() || text == "non" || text == "Non" || text == "NON" || text == "0")
        return false;
    if (text == "oui" || text == "Oui" || text == "OUI" || text == "1" || text == "x" || text == "X")
        return true;
    return std::nullopt;
}

// A cell holding the separator, a quote or a line end is quoted, its quotes doubled.
std::string csvCell(std::string_view text) {
    // Only ';' is tested as a separator, since the writer always uses it.
    if (text.find_first_of(";\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string quoted(std::string_view name) {
    return "« " + std::string(name) + " »";
}

} // namespace

// Invalid rows are skipped and reported by 1-based position, so offers and profiles stay aligned
// with each other but not with `rows`. An empty quantity means unlimited (-1) for a new bar and is
// invalid for a remnant. For example, length "6000" with quantity "" gives {6000, -1, false}.
StockRows readStockRows(const std::vector<StockRowTexts>& rows, const std::vector<std::string>& profiles) {
    StockRows out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const StockRowTexts& r = rows[i];
        const double length = parseDecimal(numberFieldValue(r.length));
        const std::string_view qtyText = trimmed(r.quantity);
        const std::optional<std::int64_t> qty = quantityOf(qtyText);
        // Zero, negative, infinite and NaN lengths all make the row invalid.
        const bool lengthOk = std::isfinite(length) && length > 0;
        const bool qtyOk = qtyText.empty() ? !r.remnant : qty.has_value();
        if (!lengthOk || !qtyOk) {
            out.invalidRows.push_back(static_cast<int>(i) + 1);
            continue;
        }
        out.offers.push_back({length, qty ? *qty : -1, r.remnant});
        out.profiles.push_back(i < profiles.size() ? trim(profiles[i]) : std::string());
    }
    return out;
}

std::string invalidStockRowText(int row) {
    return "Longueur en stock invalide (ligne " + std::to_string(row) + ").";
}

std::string stockListCsv(const std::vector<StockRowTexts>& rows, const std::vector<std::string>& profiles) {
    // The remnant is written as "oui" or "non", both of which `remnantOf` reads back.
    std::string out(BOM);
    out += STOCK_LIST_HEADER;
    out += "\r\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const StockRowTexts& r = rows[i];
        // A length or a quantity is a number or empty: only the profile may need quotes.
        out += r.length + ";" + r.quantity + ";" + (r.remnant ? "oui" : "non") + ";" +
               csvCell(i < profiles.size() ? profiles[i] : std::string()) + "\r\n";
    }
    return out;
}

StockListFile readStockListCsv(std::string_view bytes, std::string_view name) {
    StockListFile file;
    // The BOM is removed before the text check and before the header is compared.
    if (bytes.substr(0, BOM.size()) == BOM)
        bytes.remove_prefix(BOM.size());
    if (!isText(bytes)) {
        file.error = "Fichier illisible : " + quoted(name) + " n'est pas une liste de longueurs (CSV).";
        return file;
    }
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = trimmed(bytes.substr(start, end - start));
        if (!line.empty())
            lines.push_back(line);
        start = end + 1;
    }
    if (lines.empty()) {
        file.error = "Liste vide : " + quoted(name) + " ne contient aucune longueur.";
        return file;
    }
    // The separator is chosen from the header alone: ';' if present, otherwise ','.
    const char sep = lines.front().find(';') != std::string_view::npos ? ';' : ',';
    const std::vector<std::string> header = splitFields(lines.front(), sep);
    std::vector<std::string> want = {"Longueur (mm)", "Quantité", "Chute", "Profilé"};
    if (header.size() == 3)
        want.pop_back(); // a list written before rows named a profile
    // Header cells must match exactly after trimming and unquoting, accents and case included.
    if (header != want) {
        file.error = "Colonnes inattendues dans " + quoted(name) + " : « " + std::string(STOCK_LIST_HEADER) +
                     " » attendu.";
        return file;
    }
    const std::size_t columns = want.size();
    if (lines.size() == 1) {
        file.error = "Liste vide : " + quoted(name) + " ne contient aucune longueur.";
        return file;
    }
    if (lines.size() - 1 > MAX_STOCK_ROWS) {
        file.error = "Liste trop longue : " + quoted(name) + " compte plus de " +
                     std::to_string(MAX_STOCK_ROWS) + " longueurs.";
        return file;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> f = splitFields(lines[i], sep);
        // A spreadsheet may drop the empty columns at the end of a row.
        while (f.size() < columns)
            f.emplace_back();
        const std::optional<bool> remnant = remnantOf(f[2]);
        // One bad row rejects the whole file: rows and profiles are cleared so the caller gets no
        // partial list.
        if (f.size() > columns || !remnant) {
            file.rows.clear();
            file.profiles.clear();
            file.error = "Ligne " + std::to_string(i + 1) + " illisible dans " + quoted(name) + " : « " +
                         std::string(lines[i]) + " ».";
            return file;
        }
        file.rows.push_back({f[0], f[1], *remnant});
        // A three-column file gives every row an empty profile, making all its rows shared.
        file.profiles.push_back(columns > 3 ? f[3] : std::string());
    }
    return file;
}

} // namespace korvane
