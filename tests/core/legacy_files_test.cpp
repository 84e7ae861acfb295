// Piece files as shops send them, written by older CAD exporters in a single-byte code page:
// read without losing a byte, merged, written back in the very same bytes, and checked on
// the bytes that will be saved.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <core/merge/merge.h>
#include <core/plan/file_entry.h>
#include <core/text/decode.h>

namespace korvane {
namespace {

// U+FFFD. Its absence in bytes or content shows that nothing was replaced.
const std::string R = "\xEF\xBF\xBD"; // U+FFFD

// The defaults give a readable ASCII piece; each test swaps one field for code-page bytes.
struct PieceBytes {
    std::string pos = "P1";
    std::string profile = "L50x5";
    std::string order = "1001";
    std::string length = "1000";
    std::string comment = "** exporte";
};

// A piece file as an exporter writes it: CR LF, a comment line, one hole.
std::string pieceBytes(const PieceBytes& p) {
    // Every header value is a CR LF line indented by two spaces, the same form the bar checks
    // search for.
    return "ST\r\n" + p.comment + "\r\n  " + p.order + "\r\n  D1\r\n  1\r\n  " + p.pos +
           "\r\n  S235\r\n  1\r\n  " + p.profile + "\r\n  L\r\n  " + p.length +
           "\r\n  50\r\n  50\r\n  5\r\n  5\r\n  6\r\n  3.77\r\n  0.194\r\n  0\r\n  0\r\n  0\r\n  0\r\n"
           "BO\r\n  v   100.00u   25.00  13.00\r\nEN\r\n";
}

std::vector<FileEntry> entries(const std::vector<std::string>& files) {
    std::vector<FileEntry> out;
    // Ids start at 1, and the names follow them: p1.nc1, p2.nc1.
    int id = 0;
    for (const std::string& bytes : files) {
        ++id;
        out.push_back(makeFileEntry(id, "p" + std::to_string(id) + ".nc1", bytes));
    }
    return out;
}

MergeParams params(double stock = 0, bool autoSplit = false) {
    MergeParams p;
    p.kerfRaw = 12.7;
    p.kerf = 12.7;
    p.stock = stock;
    // autoSplit is set only when there is positive stock to split on.
    p.autoSplit = autoSplit && stock > 0;
    return p;
}

MergeOutcome merge(const std::vector<FileEntry>& files, const MergeParams& p = params()) {
    // A fixed clock makes any time-dependent output the same on every run.
    return runMerge(files, p, "", Unit::Mm,
                    [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1750000000)); });
}

bool holds(std::string_view hay, std::string_view needle) {
    return hay.find(needle) != std::string_view::npos;
}

// The piece is compared and shown as UTF-8 text, while the bar's bytes return to Windows-1252.
// text and bytes differ only by that encoding (checked just below), and the check finds nothing to
// warn about.
TEST(LegacyFiles, AWindows1252FileComesBackInItsOwnBytes) {
    PieceBytes p;
    p.pos = "P\xE9"
            "1";
    p.profile = "Corni\xE8re 50x5";
    const auto files = entries({pieceBytes(p), pieceBytes(p)});
    ASSERT_EQ(files[0].encoding, TextEncoding::Windows1252);
    EXPECT_EQ(files[0].parsed->profile, "Corni\xC3\xA8re 50x5"); // shown and compared as the letter

    const MergeOutcome out = merge(files);
    ASSERT_TRUE(out.ok()) << out.error;
    const MergedBar& bar = out.result->bars.at(0);
    EXPECT_EQ(bar.encoding, TextEncoding::Windows1252);
    EXPECT_TRUE(holds(bar.text, "  Corni\xC3\xA8re 50x5\r\n"));
    EXPECT_TRUE(holds(bar.bytes, "  Corni\xE8re 50x5\r\n"));
    EXPECT_TRUE(holds(bar.bytes, "  NEST_P\xE9"
                                 "1-P\xE9"
                                 "1\r\n"));
    EXPECT_EQ(encodeWindows1252(bar.text), bar.bytes);
    EXPECT_FALSE(holds(bar.bytes, R));
    EXPECT_TRUE(bar.check.warns.empty()) << bar.check.warns.front();
    EXPECT_EQ(bar.check.parsed.profile, "Corni\xC3\xA8re 50x5");
    EXPECT_EQ(bar.fileName, "NEST_P1-P1.nc1"); // the accented letter has no place in a file name
}

// Each bar's encoding follows from its own pieces: Windows-1252 only when a piece was read that
// way and all of the bar's text has bytes there, otherwise UTF-8. On 6000 mm bars the 5000 mm
// Windows-1252 piece takes bar 1 and the 4000 mm Cyrillic piece bar 2, since both cannot fit on
// one.
TEST(LegacyFiles, EachBarTakesWindows1252OnlyWhenItCanAndHasSuchAPiece) {
    PieceBytes latin;
    latin.pos = "A\xE8";
    latin.profile = "Corni\xE8re";
    latin.length = "5000";
    PieceBytes utf8 = latin;
    utf8.pos = "B\xC3\xA8"; // the same letters, from a UTF-8 file
    utf8.profile = "Corni\xC3\xA8re";
    utf8.length = "4000";
    PieceBytes cyrillic = utf8;
    cyrillic.pos = "\xD0\x91"
                   "1"; // no byte for it in Windows-1252
    // How the profile must appear in a UTF-8 bar.
    const std::string text = "Corni\xC3\xA8re";
    struct Case {
        std::string_view name;
        std::vector<std::string> files;
        MergeParams params;
        std::vector<TextEncoding> want;
    };
    const Case cases[] = {
        {"UTF-8 files only", {pieceBytes(utf8), pieceBytes(utf8)}, params(), {TextEncoding::Utf8}},
        {"a Windows-1252 file among UTF-8 ones",
         {pieceBytes(utf8), pieceBytes(latin)},
         params(),
         {TextEncoding::Windows1252}},
        {"a character without a byte",
         {pieceBytes(latin), pieceBytes(cyrillic)},
         params(),
         {TextEncoding::Utf8}},
        // Longest first on 6 m bars: the Windows-1252 piece alone on bar 1.
        {"bar by bar",
         {pieceBytes(cyrillic), pieceBytes(latin)},
         params(6000, true),
         {TextEncoding::Windows1252, TextEncoding::Utf8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MergeOutcome out = merge(entries(c.files), c.params);
        ASSERT_TRUE(out.ok()) << out.error;
        ASSERT_EQ(out.result->bars.size(), c.want.size());
        for (std::size_t b = 0; b < c.want.size(); ++b) {
            const MergedBar& bar = out.result->bars[b];
            EXPECT_EQ(bar.encoding, c.want[b]) << b;
            // In every bar, bytes are exactly text encoded in the bar's encoding.
            EXPECT_EQ(bar.bytes, *encodeText(bar.text, bar.encoding)) << b;
            EXPECT_TRUE(holds(bar.bytes, c.want[b] == TextEncoding::Utf8 ? text : "Corni\xE8re")) << b;
            EXPECT_TRUE(bar.check.warns.empty()) << b;
        }
    }
}

// Each file is detected as Windows-1251 on its own. Profiles are compared as decoded text, so two
// different Cyrillic words refuse the merge, and the message names both.
TEST(LegacyFiles, Windows1251ProfilesShownKeepTheirBytesAndTheirDifferences) {
    PieceBytes angle;
    angle.profile = "\xD3\xE3\xEE\xEB\xEE\xEA 50x5"; // "Уголок 50x5" in Windows-1251
    PieceBytes channel = angle;
    channel.profile = "\xD8\xE2\xE5\xEB\xEB\xE5\xF0 50x5"; // "Швеллер 50x5"

    const auto files = entries({pieceBytes(angle), pieceBytes(angle)});
    ASSERT_EQ(files[0].encoding, TextEncoding::Windows1251);
    EXPECT_EQ(files[0].parsed->profile, "Уголок 50x5");
    const MergeOutcome same = merge(files);
    ASSERT_TRUE(same.ok()) << same.error;
    const MergedBar& bar = same.result->bars[0];
    EXPECT_EQ(bar.encoding, TextEncoding::Windows1251);
    EXPECT_TRUE(holds(bar.text, "  Уголок 50x5\r\n"));
    // A machine that reads Windows-1251 sees the profile its author wrote.
    EXPECT_TRUE(holds(bar.bytes, "  \xD3\xE3\xEE\xEB\xEE\xEA 50x5\r\n"));
    EXPECT_TRUE(bar.check.warns.empty()) << bar.check.warns.front();

    const MergeOutcome mixed = merge(entries({pieceBytes(angle), pieceBytes(channel)}));
    EXPECT_FALSE(mixed.ok());
    EXPECT_EQ(mixed.error,
              "Profilés différents (Уголок 50x5, Швеллер 50x5) : fusion refusée, même profilé requis.");
}

// runCodePage picks one code page for every single-byte file of the run, and applyCodePage rereads
// them in it and reports whether anything changed. Automatic reading lets the Cyrillic words win,
// so the Czech profile shows other letters until 1250 is chosen. Across rereads the quantity set
// by hand and the ids stay, and content always encodes back to the file's original bytes.
TEST(LegacyFiles, OneCodePageForTheRunAutomaticOrChosen) {
    PieceBytes russian;
    russian.profile = "\xD3\xE3\xEE\xEB\xEE\xEA 50x5"; // "Уголок 50x5"
    russian.pos = "\xC4\xE5\xF2\xE0\xEB\xFC";          // "Деталь"
    PieceBytes grade = russian;
    grade.pos = "P1";
    grade.profile = "L50x5";
    grade.comment = "** \xD1"
                    "255"; // "С255": one Cyrillic letter, which says nothing on its own
    PieceBytes czech;
    czech.profile = "P\xF8\xED\xE8n\xEDk"; // "Příčník" in Windows-1250

    std::vector<FileEntry> files = entries({pieceBytes(grade), pieceBytes(russian), pieceBytes(czech)});
    files[0].qty = 7; // set by hand in the list
    ASSERT_EQ(files[0].encoding, TextEncoding::Windows1252);
    ASSERT_EQ(files[1].encoding, TextEncoding::Windows1251);
    ASSERT_EQ(files[2].encoding, TextEncoding::Windows1250);
    // Reads the profiles again on each call, because every step rereads files in place.
    const auto profiles = [&] {
        std::vector<std::string> out;
        for (const FileEntry& f : files)
            out.push_back(f.parsed->profile);
        return out;
    };

    struct Step {
        std::string_view name;
        CodePageChoice choice;
        bool changes;
        TextEncoding page;
        std::vector<std::string> profiles;
    };
    const Step steps[] = {
        {"automatic: the Cyrillic words decide for the whole run",
         std::nullopt,
         true,
         TextEncoding::Windows1251,
         {"L50x5", "Уголок 50x5", "Pшниnнk"}},
        {"the same again changes nothing",
         std::nullopt,
         false,
         TextEncoding::Windows1251,
         {"L50x5", "Уголок 50x5", "Pшниnнk"}},
        {"Central European chosen",
         TextEncoding::Windows1250,
         true,
         TextEncoding::Windows1250,
         {"L50x5", "Óăîëîę 50x5", "Příčník"}},
        {"Western European chosen",
         TextEncoding::Windows1252,
         true,
         TextEncoding::Windows1252,
         {"L50x5", "Óãîëîê 50x5", "Pøíèník"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(runCodePage(files, step.choice), step.page);
        EXPECT_EQ(applyCodePage(files, step.choice), step.changes);
        for (const FileEntry& f : files)
            EXPECT_EQ(f.encoding, step.page);
        EXPECT_EQ(profiles(), step.profiles);
        // qty and id must survive every reread.
        EXPECT_EQ(files[0].qty, 7);
        EXPECT_EQ(files[2].id, 3);
        // Whatever the reading, the bytes merged back are the files' own.
        EXPECT_EQ(encodeCodePage(files[2].content, step.page), pieceBytes(czech));
    }
    EXPECT_NE(files[0].content.find("** \xC3\x91"
                                    "255"),
              std::string::npos); // Ñ255 in Windows-1252

    // UTF-8 files take no part and are never read again.
    std::vector<FileEntry> utf8 = entries({"ST\r\n** \xD0\xA1"
                                           "255\r\n"});
    // A UTF-8 file is never reread even when a page is chosen, and it keeps no code-page bytes.
    EXPECT_FALSE(applyCodePage(utf8, TextEncoding::Windows1251));
    EXPECT_EQ(utf8[0].encoding, TextEncoding::Utf8);
    EXPECT_TRUE(utf8[0].codePageBytes.empty());
}

// Only the four exact lowercase names are accepted, unlike encodingNamed, which ignores case.
// "automatique" means no fixed page, and the choice is written only when the name is known.
TEST(LegacyFiles, CodePageChoiceNames) {
    struct Case {
        std::string_view text;
        bool known;
        CodePageChoice choice;
    };
    const Case cases[] = {
        {"automatique", true, std::nullopt},
        {"windows-1252", true, TextEncoding::Windows1252},
        {"windows-1251", true, TextEncoding::Windows1251},
        {"windows-1250", true, TextEncoding::Windows1250},
        {"utf-8", false, std::nullopt},
        {"Windows-1251", false, std::nullopt},
        {"auto", false, std::nullopt},
        {"", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        // Utf16Be can never be a valid choice, so a value left unchanged shows through.
        CodePageChoice choice = TextEncoding::Utf16Be; // left alone when the name is unknown
        EXPECT_EQ(codePageChoiceNamed(c.text, choice), c.known);
        EXPECT_EQ(choice, c.known ? c.choice : CodePageChoice(TextEncoding::Utf16Be));
    }
}

TEST(LegacyFiles, BytesThatAlsoReadAsUtf8AreKeptAndTheCheckSaysSo) {
    // The only byte that is not UTF-8 is in a comment the bar does not carry; the profile's
    // bytes C3 A8 are a UTF-8 letter. Read as Windows-1252 they are two letters, and the bar
    // written back in Windows-1252 holds C3 A8 again, which a later reading takes for UTF-8.
    PieceBytes p;
    p.comment = "** cr\xE9\xE9";
    p.profile = "Corni\xC3\xA8re";
    const auto files = entries({pieceBytes(p)});
    ASSERT_EQ(files[0].encoding, TextEncoding::Windows1252);
    // Read as Windows-1252, the pair C3 A8 becomes two characters.
    EXPECT_EQ(files[0].parsed->profile, "Corni\xC3\x83\xC2\xA8re");

    const MergeOutcome out = merge(files);
    ASSERT_TRUE(out.ok()) << out.error;
    const MergedBar& bar = out.result->bars[0];
    EXPECT_EQ(bar.encoding, TextEncoding::Windows1252);
    EXPECT_TRUE(holds(bar.bytes, "  Corni\xC3\xA8re\r\n")); // the source's bytes, unchanged
    ASSERT_FALSE(bar.check.warns.empty());
    EXPECT_EQ(bar.check.warns.front(),
              "Relu depuis ses octets (windows-1252), le fichier diffère du texte "
              "fusionné à la ligne 8 : ses caractères non ASCII se lisent autrement.");
    EXPECT_EQ(bar.check.warns.size(), 1u);
    EXPECT_EQ(bar.check.parsed.profile, "Corni\xC3\xA8re"); // what the saved file reads as
    ASSERT_FALSE(out.warnings.empty());
    // A bar's check warning also adds a closing notice to the run's warnings.
    EXPECT_EQ(out.warnings.back(),
              "La vérification a détecté des écarts : voir le détail sous chaque barre.");
}

// Input with no readable piece makes the merge refuse with one message. A file that does parse
// keeps even its every high byte and is carried into the bar byte for byte, with no warning.
TEST(LegacyFiles, BadBytesReadWholeThenMergeBackUnchangedOrAreRefused) {
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high.push_back(static_cast<char>(b));
    std::mt19937 rng(11);
    std::string noise;
    for (int i = 0; i < 4096; ++i)
        noise.push_back(static_cast<char>(rng() % 256));
    PieceBytes everyHighByte;
    // The high bytes go inside the order value, so the file still parses.
    everyHighByte.order = "<" + high + ">";
    PieceBytes broken;
    broken.profile = "Corni\xC3\xA8re \xE9";

    struct Case {
        std::string_view name;
        std::string bytes;
        std::string carried; // bytes the bar file must hold; empty: the merge is refused
        std::string refusal;
    };
    const Case cases[] = {
        {"random bytes", noise, "", "Aucune pièce lisible à fusionner."},
        {"empty file", "", "", "Aucune pièce lisible à fusionner."},
        {"every byte 80 to FF", high, "", "Aucune pièce lisible à fusionner."},
        {"every byte 80 to FF in a header value", pieceBytes(everyHighByte), "  <" + high + ">\r\n", ""},
        {"UTF-8 with one broken byte", pieceBytes(broken), "  Corni\xC3\xA8re \xE9\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto files = entries({c.bytes});
        EXPECT_FALSE(holds(files[0].content, R));
        // Only a single-byte reading has to encode back exactly to the input bytes.
        if (files[0].encoding == TextEncoding::Windows1252) {
            EXPECT_EQ(encodeWindows1252(files[0].content), c.bytes);
        }
        const MergeOutcome out = merge(files);
        if (c.carried.empty()) {
            EXPECT_FALSE(out.ok());
            EXPECT_EQ(out.error, c.refusal);
            continue;
        }
        ASSERT_TRUE(out.ok()) << out.error;
        const MergedBar& bar = out.result->bars[0];
        EXPECT_EQ(bar.encoding, TextEncoding::Windows1252);
        EXPECT_TRUE(holds(bar.bytes, c.carried));
        EXPECT_TRUE(bar.check.warns.empty()) << bar.check.warns.front();
    }
}

} // namespace
} // namespace korvane
