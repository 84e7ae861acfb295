#pragma once
// The window's stock list: rows of length, quantity and remnant flag as typed, read into the
// offers the planner takes, and saved to and loaded from a small CSV file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <core/plan/plan.h>

namespace korvane {

// One row of the list as its controls hold it.
struct StockRowTexts {
    std::string length = "12000";
    std::string quantity; // empty: as many as needed
    bool remnant = false;

    bool operator==(const StockRowTexts&) const = default;
};

struct StockRows {
    std::vector<StockOffer> offers; // the valid rows, in list order
    std::vector<int> invalidRows;   // 1-based numbers of the rows left out
    // The profile each offer is for (as many as `offers`), empty for any profile.
    std::vector<std::string> profiles;
};

// A row's profile is kept beside the rows (`profiles`, one per row; missing ones and empty
// ones: any profile) so that a row's texts stay those of the list's three controls. It is read
// trimmed of whitespace and compared with the pieces' profile as an exact text (StockPool).
// A row is left out when its length is not a positive finite number, its quantity is not
// a whole number of copies (digits only), or it is a remnant without a quantity: a remnant
// is a piece of steel in the rack, so how many there are must be known.
StockRows readStockRows(const std::vector<StockRowTexts>& rows,
                        const std::vector<std::string>& profiles = {});

// "Longueur en stock invalide (ligne {n})."
std::string invalidStockRowText(int row);

// The list's header line in its CSV file; files of the first three columns only (written
// before rows named a profile) are read too.
inline constexpr std::string_view STOCK_LIST_HEADER = "Longueur (mm);Quantité;Chute;Profilé";

// The list as a CSV file: UTF-8 with a byte order mark, ';' between columns, CR LF lines,
// "oui" or "non" in the remnant column, the row's profile (quoted when it holds ';' or '"')
// last.
std::string stockListCsv(const std::vector<StockRowTexts>& rows,
                         const std::vector<std::string>& profiles = {});

struct StockListFile {
    std::vector<StockRowTexts> rows;
    std::optional<std::string> error;  // set: nothing was read, the list stays as it is
    std::vector<std::string> profiles; // each row's "Profilé" as written, empty: any profile
};

// Above this many rows a file is refused: no shop keeps that many lengths.
inline constexpr std::size_t MAX_STOCK_ROWS = 1000;

// Reads a file written by stockListCsv() or by hand in a spreadsheet (a ',' separator and
// "1"/"0", "x" or an empty remnant column are taken too). `name` is the file's name, for the
// messages. Rows keep their texts: an unreadable length is loaded and marked in the list,
// as if typed.
StockListFile readStockListCsv(std::string_view bytes, std::string_view name);

} // namespace korvane
