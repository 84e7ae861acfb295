/*
 * Tests for the stock list: turning typed rows (length, quantity, remnant flag, optional profile)
 * into stock offers, and writing those rows to a semicolon CSV and reading them back. The
 * readStockRows tests check which rows become offers and which are reported as invalid. The CSV
 * tests check what is written, what reads back unchanged, and which files are refused with which
 * message.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <core/plan/stock_list.h>

namespace korvane {
namespace {

// Each row is read on its own, so a rejected row always reports row number 1.
TEST(StockList, RowsReadOrLeftOut) {
    struct Case {
        std::string_view name;
        StockRowTexts row;
        bool valid;
        double length;
        std::int64_t quantity;
    };
    // An empty quantity on a new length reads as -1 (no limit). A remnant needs a quantity. A
    // quantity must be a whole number from 0 up to a bound somewhere between 10^12 and 10^21.
    const Case cases[] = {
        {"unlimited new length", {"12000", "", false}, true, 12000, -1},
        {"limited new length", {"6000", "5", false}, true, 6000, 5},
        {"remnant with quantity", {"3500", "2", true}, true, 3500, 2},
        {"decimal length", {"2500.5", "1", true}, true, 2500.5, 1},
        {"quantity of 10^12", {"6000", "1000000000000", false}, true, 6000, 1000000000000},
        {"quantity 0 kept, the planner drops it", {"6000", "0", false}, true, 6000, 0},
        {"empty length", {"", "", false}, false, 0, 0},
        {"zero length", {"0", "", false}, false, 0, 0},
        {"negative length", {"-6000", "", false}, false, 0, 0},
        {"non-numeric length", {"douze", "", false}, false, 0, 0},
        {"infinite length", {"1e999", "", false}, false, 0, 0},
        {"remnant without quantity", {"3500", "", true}, false, 0, 0},
        {"negative quantity", {"6000", "-1", false}, false, 0, 0},
        {"fractional quantity", {"6000", "1.5", false}, false, 0, 0},
        {"quantity too large to count", {"6000", "1000000000000000000000", false}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wrapped in a one-element list, so the whole result depends on this one row.
        const StockRows read = readStockRows({c.row});
        ASSERT_EQ(read.offers.size(), c.valid ? 1U : 0U);
        // A rejected row produces no offer and adds its row number instead.
        EXPECT_EQ(read.invalidRows, c.valid ? std::vector<int>{} : std::vector<int>{1});
        if (c.valid) {
            EXPECT_EQ(read.offers[0].length, c.length);
            EXPECT_EQ(read.offers[0].quantity, c.quantity);
            EXPECT_EQ(read.offers[0].remnant, c.row.remnant);
        }
    }
}

TEST(StockList, ProfileOfARowReadTrimmedEmptyForAnyProfile) {
    // The fourth row is left out, the fifth has no profile given.
    const StockRows read = readStockRows({{"12000", "", false},
                                          {"6000", "", false},
                                          {"3500", "1", true},
                                          {"", "", false},
                                          {"2000", "", false}},
                                         {" HEA200 ", "", "L50*5", "X"});
    // Profiles line up with the offers, not with the input rows. Row 4 is rejected, so its "X" is
    // dropped. Row 5 has no profile given, so it gets "". The first profile comes back with its
    // spaces trimmed.
    EXPECT_EQ(read.profiles, (std::vector<std::string>{"HEA200", "", "L50*5", ""}));
    EXPECT_EQ(read.invalidRows, std::vector<int>{4});
    // With no profile list at all, every offer still gets an empty profile.
    EXPECT_EQ(readStockRows({{"12000", "", false}}).profiles, std::vector<std::string>{""});
}

TEST(StockList, InvalidRowsNumberedFromOne) {
    const StockRows read =
        readStockRows({{"12000", "", false}, {"", "", false}, {"6000", "", false}, {"3500", "", true}});
    // Row numbers are the positions in the input list, counted from 1. Rows 2 and 4 are rejected:
    // one has an empty length, the other is a remnant with no quantity.
    EXPECT_EQ(read.invalidRows, (std::vector<int>{2, 4}));
    ASSERT_EQ(read.offers.size(), 2U);
    EXPECT_EQ(invalidStockRowText(2), "Longueur en stock invalide (ligne 2).");
}

// Writing keeps every row, including rows readStockRows would reject, so their raw texts come back
// exactly.
TEST(StockList, CsvRoundTrip) {
    const std::vector<StockRowTexts> rows = {
        {"12000", "", false}, {"6000", "5", false}, {"3500", "2", true}, {"", "", false}, {"1e3", "x", true}};
    const std::vector<std::string> profiles{"", "HEA200", "Tube 40;40", "UPN \"100\""};
    const std::string csv = stockListCsv(rows, profiles);
    // The file starts with the UTF-8 byte order mark.
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(csv.substr(3, csv.find("\r\n") - 3), "Longueur (mm);Quantité;Chute;Profilé");
    // The remnant flag is written as oui or non. A field holding ';' or '"' is put in quotes, with
    // each inner quote doubled. Lines end in CRLF.
    EXPECT_NE(csv.find("\r\n3500;2;oui;\"Tube 40;40\"\r\n;;non;\"UPN \"\"100\"\"\"\r\n1e3;x;oui;\r\n"),
              std::string::npos)
        << csv;
    const StockListFile back = readStockListCsv(csv, "stock.csv");
    ASSERT_FALSE(back.error) << *back.error;
    EXPECT_EQ(back.rows, rows);
    // Five rows but four profiles, so the fifth row reads back with an empty profile.
    EXPECT_EQ(back.profiles, (std::vector<std::string>{"", "HEA200", "Tube 40;40", "UPN \"100\"", ""}));
}

// Files as spreadsheets save them: commas instead of semicolons, no profile column, a quoted
// number, "1" as the remnant flag, and a row holding only its length.
TEST(StockList, CsvFromSpreadsheets) {
    const StockListFile file =
        readStockListCsv("Longueur (mm),Quantité,Chute\n12000,,\n\"3500\",2,1\n6000\n", "a.csv");
    ASSERT_FALSE(file.error) << *file.error;
    EXPECT_EQ(file.rows,
              (std::vector<StockRowTexts>{{"12000", "", false}, {"3500", "2", true}, {"6000", "", false}}));
    // Each row read from a file with no profile column gets an empty profile.
    EXPECT_EQ(file.profiles, (std::vector<std::string>{"", "", ""}));
    // Four, the profile dropped by the spreadsheet where it is empty.
    const StockListFile four = readStockListCsv(
        "Longueur (mm);Quantité;Chute;Profilé\r\n12000;;non\r\n2400;1;oui;IPE 200\r\n", "b.csv");
    ASSERT_FALSE(four.error) << *four.error;
    EXPECT_EQ(four.rows, (std::vector<StockRowTexts>{{"12000", "", false}, {"2400", "1", true}}));
    // In a four-column file, a row that stops after the remnant column reads as having an empty
    // profile.
    EXPECT_EQ(four.profiles, (std::vector<std::string>{"", "IPE 200"}));
}

TEST(StockList, BadCsvRefused) {
    struct Case {
        std::string_view name;
        std::string bytes;
        std::string error;
    };
    // The loop writes MAX_STOCK_ROWS + 1 data rows, one more than the limit.
    std::string manyRows = "Longueur (mm);Quantité;Chute\n";
    for (std::size_t i = 0; i <= MAX_STOCK_ROWS; ++i)
        manyRows += "6000;;non\n";
    // An empty or header-only list is refused, like one with bad columns. So are bytes that are
    // not valid UTF-8 (including an encoded surrogate or a cut-off final character) and an
    // unreadable remnant flag.
    const Case cases[] = {
        {"empty", "", "Liste vide : « l.csv » ne contient aucune longueur."},
        {"only a byte order mark and blank lines", "\xEF\xBB\xBF\r\n\r\n",
         "Liste vide : « l.csv » ne contient aucune longueur."},
        {"header only", "Longueur (mm);Quantité;Chute\r\n",
         "Liste vide : « l.csv » ne contient aucune longueur."},
        {"wrong columns", "Longueur;Nombre\r\n12000;1\r\n",
         "Colonnes inattendues dans « l.csv » : « Longueur (mm);Quantité;Chute;Profilé » attendu."},
        {"no header", "12000;;non\r\n",
         "Colonnes inattendues dans « l.csv » : « Longueur (mm);Quantité;Chute;Profilé » attendu."},
        {"binary", std::string("PK\x03\x04\x00\x00", 6),
         "Fichier illisible : « l.csv » n'est pas une liste de longueurs (CSV)."},
        {"Latin-1 bytes", "Longueur (mm);Quantit\xE9;Chute\r\n",
         "Fichier illisible : « l.csv » n'est pas une liste de longueurs (CSV)."},
        {"UTF-16 surrogate in UTF-8", "Longueur (mm);Quantité;Chute\r\n\xED\xA0\x80;;non\r\n",
         "Fichier illisible : « l.csv » n'est pas une liste de longueurs (CSV)."},
        {"truncated character at the end", "Longueur (mm);Quantité;Chute\r\n12000;;non\xC3",
         "Fichier illisible : « l.csv » n'est pas une liste de longueurs (CSV)."},
        {"extra column", "Longueur (mm);Quantité;Chute\r\n12000;;non;7\r\n",
         "Ligne 2 illisible dans « l.csv » : « 12000;;non;7 »."},
        {"extra column after the profile", "Longueur (mm);Quantité;Chute;Profilé\r\n12000;;non;HEA200;7\r\n",
         "Ligne 2 illisible dans « l.csv » : « 12000;;non;HEA200;7 »."},
        {"fifth header column", "Longueur (mm);Quantité;Chute;Profilé;Nuance\r\n12000;;non;;\r\n",
         "Colonnes inattendues dans « l.csv » : « Longueur (mm);Quantité;Chute;Profilé » attendu."},
        {"remnant column unreadable", "Longueur (mm);Quantité;Chute\r\n12000;;peut-être\r\n",
         "Ligne 2 illisible dans « l.csv » : « 12000;;peut-être »."},
        {"too many rows", manyRows, "Liste trop longue : « l.csv » compte plus de 1000 longueurs."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StockListFile file = readStockListCsv(c.bytes, "l.csv");
        ASSERT_TRUE(file.error);
        EXPECT_EQ(*file.error, c.error);
        // On any refusal no rows are returned, even when earlier lines were readable.
        EXPECT_TRUE(file.rows.empty());
    }
}

} // namespace
} // namespace korvane
