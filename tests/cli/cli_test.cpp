// korvane-merge in process: reading the command line, the quantity rule, the JSON writer.

#include <cli/cli.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cli/json.h>

#include "support/test_support.h"

namespace {

using namespace korvane;
using namespace korvane::cli;

// A --qty applies only to the next file: a.nc1 gets 3, B.NC1 gets none and dir/c.Nc1 gets 2. A
// --stock with one length sets the choice to "custom", and --micro-joint turns tabs on with its
// width.
TEST(ParseArgs, OptionsInAnyOrderAndQuantityForTheNextFileOnly) {
    // Options come before, between and after files. The first --plan is the value of --name, and
    // the second sets planOnly.
    const Options o = parseArgs(
        {"--qty", "3",     "--kerf", "5",         "a.nc1",         "B.NC1",  "--json", "--stock", "6096",
         "--qty", "2",     "--auto", "dir/c.Nc1", "--micro-joint", "8",      "--name", "--plan",  "--unit",
         "imp",   "--out", "sortie", "--csv",     "r.csv",         "--plan", "--svg",  "dessins"});
    ASSERT_EQ(o.files.size(), 3u);
    EXPECT_EQ(o.files[0].path, "a.nc1");
    EXPECT_EQ(o.files[0].qtyText, "3");
    EXPECT_EQ(o.files[1].path, "B.NC1");
    EXPECT_EQ(o.files[1].qtyText, std::nullopt);
    EXPECT_EQ(o.files[2].path, "dir/c.Nc1");
    EXPECT_EQ(o.files[2].qtyText, "2");
    EXPECT_EQ(o.params.kerf, "5");
    EXPECT_EQ(o.params.stockChoice, "custom");
    EXPECT_EQ(o.params.stockCustom, "6096");
    EXPECT_TRUE(o.params.autoSplit);
    // --optimise was not given here. The next line shows it is kept when --auto comes after it.
    EXPECT_FALSE(o.params.optimise);
    EXPECT_TRUE(parseArgs({"--optimise", "a.nc1", "--auto"}).params.optimise);
    EXPECT_TRUE(o.params.tabEnabled);
    EXPECT_EQ(o.params.tabWidth, "8");
    EXPECT_EQ(o.barName, "--plan"); // a value is taken as it is, even when it looks like an option
    EXPECT_EQ(o.unit, Unit::Imp);
    EXPECT_TRUE(o.planOnly);
    EXPECT_TRUE(o.json);
    EXPECT_EQ(o.outDir, "sortie");
    EXPECT_EQ(o.csvPath, "r.csv");
    EXPECT_EQ(o.svgDir, "dessins");
}

// The extension check ignores letter case for both .nc and .nc1.
TEST(ParseArgs, DotNcFilesInAnyLetterCase) {
    const Options o = parseArgs({"a.nc", "B.NC", "c.Nc", "d.nC1"});
    std::vector<std::string> paths;
    for (const FileArg& f : o.files)
        paths.push_back(f.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"a.nc", "B.NC", "c.Nc", "d.nC1"}));
}

// A default-built ParamTexts is the reference for the kerf. The stock choice starts at "0", not
// "custom".
TEST(ParseArgs, DefaultsAreTheWindowsStartingValues) {
    const Options o = parseArgs({"a.nc1"});
    const ParamTexts defaults;
    EXPECT_EQ(o.params.kerf, defaults.kerf);
    EXPECT_EQ(o.params.stockChoice, "0");
    EXPECT_FALSE(o.params.autoSplit);
    EXPECT_FALSE(o.params.tabEnabled);
    EXPECT_EQ(o.barName, "");
    EXPECT_EQ(o.unit, Unit::Mm);
    EXPECT_FALSE(o.planOnly || o.json || o.outDir || o.csvPath || o.svgDir);
    EXPECT_EQ(o.codePage, std::nullopt); // told from the files' words
    EXPECT_EQ(parseArgs({"--encoding", "windows-1250", "a.nc1"}).codePage, TextEncoding::Windows1250);
    // "automatique" after a code page puts the choice back to reading it from the files, because
    // the later option wins.
    EXPECT_EQ(parseArgs({"--encoding", "windows-1250", "--encoding", "automatique", "a.nc1"}).codePage,
              std::nullopt);
    // The last of a repeated option wins.
    EXPECT_EQ(parseArgs({"--kerf", "1", "a.nc1", "--kerf", "2"}).params.kerf, "2");
}

// Each case gives the exact UsageError message. SCOPED_TRACE tags any failure with the case name.
TEST(ParseArgs, UsageErrors) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string want;
    };
    // A value must be a separate argument, so "--kerf=5" is an unknown option. "piece.nc1.bak"
    // fails because the extension must come last. "1e999" overflows to infinity and is refused as
    // a length. A bad plain --stock is still reported when a --remnant is given.
    const Case cases[] = {
        {"no file", {}, "aucun fichier .nc1 ou .nc"},
        {"options only", {"--plan", "--json"}, "aucun fichier .nc1 ou .nc"},
        {"other extension",
         {"a.nc1", "piece.txt"},
         "ni une option, ni un fichier .nc1 ou .nc, ni un dossier : piece.txt"},
        {"extension not last",
         {"piece.nc1.bak"},
         "ni une option, ni un fichier .nc1 ou .nc, ni un dossier : piece.nc1.bak"},
        {"neither .nc1 nor .nc",
         {"piece.nc2"},
         "ni une option, ni un fichier .nc1 ou .nc, ni un dossier : piece.nc2"},
        {"single dash", {"-x", "a.nc1"}, "ni une option, ni un fichier .nc1 ou .nc, ni un dossier : -x"},
        {"unknown option", {"--kerf=5", "a.nc1"}, "option inconnue : --kerf=5"},
        {"missing value", {"a.nc1", "--kerf"}, "valeur manquante après --kerf"},
        {"missing out", {"a.nc1", "--out"}, "valeur manquante après --out"},
        {"missing svg", {"a.nc1", "--svg"}, "valeur manquante après --svg"},
        {"qty without file", {"a.nc1", "--qty", "2"}, "--qty sans fichier après lui"},
        {"bad unit", {"--unit", "cm", "a.nc1"}, "--unit attend mm ou imp, pas « cm »"},
        {"encoding outside the older code pages",
         {"--encoding", "utf-8", "a.nc1"},
         "--encoding attend automatique, windows-1252, windows-1251 ou windows-1250, pas « utf-8 »"},
        {"missing encoding", {"a.nc1", "--encoding"}, "valeur manquante après --encoding"},
        {"optimise without auto", {"--optimise", "--stock", "6096", "a.nc1"}, "--optimise sans --auto"},
        {"empty length in a list", {"--stock", "12000,", "a.nc1"}, "--stock : longueur invalide «  »"},
        {"zero length", {"--stock", "0,6000", "a.nc1"}, "--stock : longueur invalide « 0 »"},
        {"text length", {"--stock", "12000,six", "a.nc1"}, "--stock : longueur invalide « six »"},
        {"infinite length", {"--stock", "1e999:2", "a.nc1"}, "--stock : longueur invalide « 1e999 »"},
        {"zero count", {"--stock", "12000:0", "a.nc1"}, "--stock : quantité invalide « 0 »"},
        {"decimal count", {"--stock", "12000:2.5", "a.nc1"}, "--stock : quantité invalide « 2.5 »"},
        {"count beyond any integer",
         {"--stock", "12000:99999999999999999999", "a.nc1"},
         "--stock : quantité invalide « 99999999999999999999 »"},
        {"negative remnant", {"--remnant", "-3500", "a.nc1"}, "--remnant : longueur invalide « -3500 »"},
        {"remnant count missing", {"--remnant", "3500x", "a.nc1"}, "--remnant : quantité invalide «  »"},
        {"remnant count signed", {"--remnant", "3500x+2", "a.nc1"}, "--remnant : quantité invalide « +2 »"},
        {"zero remnant kept", {"--min-remnant", "0", "a.nc1"}, "--min-remnant : longueur invalide « 0 »"},
        {"remnant length in words",
         {"--min-remnant", "mille", "a.nc1"},
         "--min-remnant : longueur invalide « mille »"},
        {"remnants written with no length",
         {"--remnants-out", "c.csv", "a.nc1"},
         "--remnants-out sans --min-remnant"},
        {"missing stock list", {"a.nc1", "--stock-list"}, "valeur manquante après --stock-list"},
        {"remnant with the plain stock unset",
         {"--remnant", "3500", "--stock", "x", "a.nc1"},
         "--stock : longueur invalide « x »"},
    };
    // Every case must throw. One that parses without error fails the expectation.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW_MSG(parseArgs(c.args), UsageError, c.want);
    }
}

// In the expected offers, quantity -1 stands for a length with no limit.
TEST(ParseArgs, StockListsAndRemnantsImplyTheOptimisedDistribution) {
    struct Offer {
        double length;
        std::int64_t quantity;
        bool remnant;
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<Offer> want; // empty: one plain length, read as before
    };
    // "12000:5,6000" gives 12000 limited to 5 and 6000 unlimited. "3500x2" is a remnant of count
    // 2, and "1500.5" with no count is a remnant of 1. Remnants follow the stock lengths whatever
    // their order in the arguments. "X" works like "x". A count of 10^12 stays exact because it is
    // 64-bit. A repeated --stock replaces the earlier list.
    const Case cases[] = {
        {"one length", {"--stock", "6096"}, {}},
        {"several lengths, one limited", {"--stock", "12000:5,6000"}, {{12000, 5, false}, {6000, -1, false}}},
        {"one limited length", {"--stock", "12000:1000000000000"}, {{12000, 1000000000000, false}}},
        {"remnants after the lengths",
         {"--remnant", "3500x2", "--stock", "6096.5", "--remnant", "1500.5"},
         {{6096.5, -1, false}, {3500, 2, true}, {1500.5, 1, true}}},
        {"remnants alone", {"--remnant", "3500X3"}, {{3500, 3, true}}},
        {"the last --stock wins", {"--stock", "12000,6000", "--stock", "9000"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        // A file is appended because parseArgs refuses a command line without one.
        args.push_back("a.nc1");
        const Options o = parseArgs(args);
        ASSERT_EQ(o.stockOffers.size(), c.want.size());
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(o.stockOffers[i].length, c.want[i].length);
            EXPECT_EQ(o.stockOffers[i].quantity, c.want[i].quantity);
            EXPECT_EQ(o.stockOffers[i].remnant, c.want[i].remnant);
        }
        // Choosing among lengths needs the optimiser; one plain length changes nothing.
        EXPECT_EQ(o.params.autoSplit, !c.want.empty());
        EXPECT_EQ(o.params.optimise, !c.want.empty());
    }
}

// --min-remnant is kept as text, unchecked beyond its value. --remnants-out is accepted here
// because --min-remnant is given.
TEST(ParseArgs, ProjectOptions) {
    const Options o = parseArgs({"--group", "a.nc1", "--purchase", "achat.csv", "--min-remnant", "1000",
                                 "--remnants-out", "chutes.csv", "--stock-list", "stock.csv"});
    EXPECT_TRUE(o.group);
    EXPECT_EQ(o.purchasePath, "achat.csv");
    EXPECT_EQ(o.params.minRemnant, "1000");
    EXPECT_EQ(o.remnantsPath, "chutes.csv");
    EXPECT_EQ(o.stockListPath, "stock.csv");
    // A stock list is the optimiser's work, as several lengths are.
    EXPECT_TRUE(o.params.autoSplit);
    EXPECT_TRUE(o.params.optimise);
    // A stock list fills no offers from the command line itself.
    EXPECT_TRUE(o.stockOffers.empty());

    const Options plain = parseArgs({"a.nc1"});
    EXPECT_FALSE(plain.group || plain.purchasePath || plain.remnantsPath || plain.stockListPath);
    EXPECT_EQ(plain.params.minRemnant, "");
}

// The temporary folder itself is the folder argument. The folder named projet.nc inside it serves
// the second check.
TEST(ParseArgs, FoldersAmongTheFiles) {
    korvane::test::TempDir dir;
    std::filesystem::create_directory(dir.file("projet.nc")); // a folder whatever its name
    const std::string projet = korvane::test::utf8(dir.path());
    const Options o = parseArgs({"a.nc1", projet, "--qty", "2", "b.nc1"});
    ASSERT_EQ(o.files.size(), 3u);
    EXPECT_FALSE(o.files[0].folder);
    EXPECT_TRUE(o.files[1].folder);
    EXPECT_EQ(o.files[1].path, projet);
    EXPECT_EQ(o.files[2].qtyText, "2");
    // A name ending in .nc is a piece file, even when a folder holds that name.
    EXPECT_FALSE(parseArgs({korvane::test::utf8(dir.file("projet.nc"))}).files[0].folder);
    // A quantity cannot be given to a folder, and the message names the folder.
    EXPECT_THROW_MSG(parseArgs({"--qty", "2", projet}), UsageError, "--qty avant un dossier : " + projet);
}

// The integer part of a decimal is kept, so 2.5 and 2.9 give 2. Text that is not a plain positive
// number gives 1, including "1e3", "0x10" and "2x", as do 0, negatives and empty text.
TEST(QuantityFromText, ReadAsTheListsQuantityField) {
    struct Case {
        const char* in;
        std::int64_t want;
    };
    const Case cases[] = {{"3", 3}, {"2.5", 2}, {"2.9", 2}, {"0", 1},    {"-3", 1}, {"", 1},
                          {"x", 1}, {"1e3", 1}, {"2x", 1},  {"0x10", 1}, {"12", 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(quantityFromText(c.in), c.want);
    }
}

TEST(Json, StringsEscapedAndKeptValidUtf8) {
    struct Case {
        const char* name;
        std::string in;
        std::string want;
    };
    const Case cases[] = {
        {"plain", "N° 1 « A »", "\"N° 1 « A »\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line ends and tab", "ST\r\nEN\t", "\"ST\\r\\nEN\\t\""},
        {"other controls", std::string("\x01\x1f\b\f", 4), "\"\\u0001\\u001f\\b\\f\""},
        {"NUL", std::string("a\0b", 3), "\"a\\u0000b\""},
        {"DEL stays", "\x7f", "\"\x7f\""},
        {"four-byte character", "\xF0\x9F\x94\xA9", "\"\xF0\x9F\x94\xA9\""},
        {"stray byte", "a\xFFz", "\"a\xEF\xBF\xBDz\""},
        {"cut sequence", "\xC3", "\"\xEF\xBF\xBD\""},
        {"encoded surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"overlong", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jsonString(c.in), c.want);
    }
}

// Each number gets the shortest text that reads back as the same double, so 0.1+0.2 needs 17
// digits. -0 prints as "0", and very large or very small values use exponents. NaN and both
// infinities become null, since JSON has no literal for them.
TEST(Json, NumbersShortestAndNeverInvalid) {
    struct Case {
        double in;
        const char* want;
    };
    const Case cases[] = {
        {12.7, "12.7"},
        {6096, "6096"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-0.0, "0"},
        {1e21, "1e+21"},
        {1e-7, "1e-7"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(jsonNumber(c.in), c.want);
    }
}

// A comma goes only between siblings. An empty object, an empty array and an empty stringArray
// give {} and [].
TEST(Json, WriterPlacesCommas) {
    JsonWriter j;
    j.beginObject().key("a").beginArray().value(1).value(2.5).null().endArray();
    j.key("b").beginObject().endObject().key("c").stringArray({}).key("d").value(true);
    j.key("e").beginArray().beginObject().key("x").value("y").endObject().beginArray().endArray().endArray();
    j.endObject();
    EXPECT_EQ(j.text(), "{\"a\":[1,2.5,null],\"b\":{},\"c\":[],\"d\":true,\"e\":[{\"x\":\"y\"},[]]}");
}

// A usage error writes "korvane-merge : ", the message, a blank line and USAGE to the error
// stream. Nothing goes to the output, the code is EXIT_USAGE, and the clock is never read. --help
// writes USAGE to the output and exits with EXIT_OK.
TEST(Run, UsageErrorGoesToStderrWithTheUsage) {
    std::ostringstream out;
    std::ostringstream err;
    bool clockRead = false;
    // The clock records whether it was read, proving that a refused command line stops before any
    // timing.
    const int rc = run({"piece.txt"}, out, err, [&] {
        clockRead = true;
        return std::chrono::system_clock::time_point{};
    });
    EXPECT_EQ(rc, EXIT_USAGE);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(),
              "korvane-merge : ni une option, ni un fichier .nc1 ou .nc, ni un dossier : piece.txt\n\n" +
                  std::string(USAGE));
    EXPECT_FALSE(clockRead);

    std::ostringstream helpOut;
    std::ostringstream helpErr;
    EXPECT_EQ(run({"--help"}, helpOut, helpErr, [] { return std::chrono::system_clock::now(); }), EXIT_OK);
    EXPECT_EQ(helpOut.str(), USAGE);
    EXPECT_EQ(helpErr.str(), "");
}

} // namespace
