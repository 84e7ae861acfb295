// korvane-merge run as a program on small fixture files: text and JSON output, files
// written, exit status and messages.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cli/json.h>
#include <save/save.h>
#include "support/nc1_text.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using korvane::cli::jsonString;
using korvane::test::fromUtf8;
using korvane::test::PATH_SEP;
using korvane::test::readFile;
using korvane::test::TempDir;
using korvane::test::utf8;
using korvane::test::writeFile;

// Result of one run. `rc` starts at -1, the value `run` treats as the program not having started;
// `out` and `err` hold the text the program wrote to standard output and standard error.
struct Outcome {
    int rc = -1;
    std::string out;
    std::string err;
};

// Fixture for running korvane-merge as a separate program. Google Test builds a new fixture for
// each test, so each test gets a fresh `m_dir` holding copies of the four fixture files and an
// empty "sortie" folder. Tests build the paths they expect to see from `in`, `outDir` and
// `written`, so those paths match what the program prints.
class MergeExe : public ::testing::Test {
protected:
    // `m_dir` is constructed before SetUp runs. `fs::copy_file` throws when a fixture file is
    // missing, so the test errors out before korvane-merge is ever started.
    void SetUp() override {
        // broken.nc1 is the file the reader rejects; it is used where unreadable files must be
        // listed and skipped.
        for (const char* name : {"A1.nc1", "B2.nc1", "C3.nc1", "broken.nc1"})
            fs::copy_file(fs::path(KORVANE_FIXTURES_DIR) / "cli" / name, m_dir.file(name));
        // "sortie" must exist before any run, because `outDirEmpty` calls `fs::is_empty`, which
        // throws on a missing path. Tests that pass no `--out` still check this folder to show
        // nothing was written.
        fs::create_directory(m_dir.file("sortie"));
    }

    // UTF-8 path of a copied file, in the form it is passed on the command line.
    std::string in(const char* name) const { return utf8(m_dir.file(name)); }
    std::string outDir() const { return utf8(m_dir.file("sortie")); }
    // A file written into the output folder, as korvane-merge names it.
    std::string written(const std::string& name) const { return outDir() + PATH_SEP + name; }

    // Runs korvane-merge with these arguments, its output captured in files.
    Outcome run(const std::vector<std::string>& args) const {
        // Each run sends its output to the same two capture files in `m_dir`. They are read back
        // right after the call, so the Outcome holds this run's text before a later run reuses the
        // files.
        Outcome o;
        o.rc = korvane::test::runProgram(KORVANE_MERGE_EXE, args, m_dir.file("stdout.txt"),
                                         m_dir.file("stderr.txt"));
        // -1 means the program could not be started. `ADD_FAILURE` records a failure without
        // ending the test, so the test's own checks still run and report.
        if (o.rc == -1)
            ADD_FAILURE() << "cannot start " << KORVANE_MERGE_EXE;
        // Read even after a failure, so a failed expectation can print whatever the program did
        // write.
        o.out = readFile(m_dir.file("stdout.txt"));
        o.err = readFile(m_dir.file("stderr.txt"));
        return o;
    }

    // Tests call this to prove that a refused run wrote no bar, report or drawing into the output
    // folder.
    bool outDirEmpty() const { return fs::is_empty(m_dir.file("sortie")); }

    // One temporary folder per test. It holds the piece files, their variants, the output folder,
    // the reports and the captured streams.
    TempDir m_dir;
};

// Status line of the one-bar merge of A1 and B2. The JSON test wraps it in `jsonString`, so the
// same message must also appear escaped inside the JSON.
const std::string OK_TEXT =
    "✓ Fusion réussie : 1 barre(s), 3 pièce(s). Testez sur un bout de rebut avant production.";
// Re-read check of that bar: 4 holes, and 1125.40 mm, which is where the last piece ends.
const std::string CHECK_OK =
    "✓ Fichier relu : 4 trou(s), chacun dans la zone de sa pièce ; longueur 1125.40 mm conforme.";

// The default kerf is 12.7 mm. A1 runs 0 to 500. B2 starts at 500 + 12.7 = 512.70 and ends at
// 812.70. Its second copy starts at 812.70 + 12.7 = 825.40 and ends at 1125.40. The bar name joins
// the pieces in order with "-". In feet and inches, 1125.40 / 25.4 = 44.307 in, which is 3'
// 8.307", rounded to 8-5/16.
TEST_F(MergeExe, TextOutputOfASuccessfulMerge) {
    // B2's header asks for two pieces; A1's for one.
    const Outcome o = run({in("A1.nc1"), in("B2.nc1")});
    // Status 0 is a successful merge; the JSON, write and usage tests expect 1 or 2 for refusals.
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "N°\tPièce\tLongueur (mm)\tDébut (mm)\tFin (mm)\n"
                     "1\tA1\t500.00\t0.00\t500.00\n"
                     "2\tB2\t300.00\t512.70\t812.70\n"
                     "3\tB2 (copie 2)\t300.00\t825.40\t1125.40\n"
                     "\n" +
                         OK_TEXT +
                         "\n"
                         "\n"
                         "Barre 1 : NEST_A1-B2-B2.nc1\n"
                         "Longueur totale : 1125.40 mm (3' 8-5/16\")\n"
                         "Kerf/espacement : 12.7 mm, 3 pièce(s) sur la barre\n"
                         "\n"
                         "N°  1  A1  |  500.00 mm  |  début à 0.00 mm\n"
                         "N°  2  B2  |  300.00 mm  |  début à 512.70 mm\n"
                         "N°  3  B2 (copie 2)  |  300.00 mm  |  début à 825.40 mm\n" +
                         CHECK_OK + "\n");
}

// Options may sit between the file arguments. With kerf 0 and 900 mm stock, A1 (500) and one B2
// (300) make 800, which fits the first bar. The second B2 copy would need 1100, so it goes on a
// second bar. Bar files then get a "_B" suffix with the bar's number.
TEST_F(MergeExe, TextOutputInFeetInchesAndWrittenFiles) {
    const std::string csv = utf8(m_dir.file("rapport.csv"));
    const Outcome o = run({"--stock", "900", in("A1.nc1"), "--auto", in("B2.nc1"), "--unit", "imp", "--out",
                           outDir(), "--csv", csv, "--kerf", "0"});
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.err, "");
    // A zero kerf prints as "0 mm", with no decimals.
    EXPECT_NE(o.out.find("Kerf/espacement : 0 mm, 2 pièce(s) sur la barre\n"), std::string::npos) << o.out;
    // Several bars: the table gains its "Barre" column; feet-inches: no "(mm)" suffixes.
    EXPECT_EQ(o.out.substr(0, o.out.find("\n2\t")), "Barre\tN°\tPièce\tLongueur\tDébut\tFin\n"
                                                    "1\t1\tA1\t1' 7-11/16\"\t0' 0\"\t1' 7-11/16\"\n"
                                                    "1\t2\tB2\t0' 11-13/16\"\t1' 7-11/16\"\t2' 7-1/2\"");
    // Bar file name: NEST_, then the names of that bar's pieces joined by "-", then "_B" and the
    // bar's number.
    const std::string b1 = written("NEST_A1-B2_B1.nc1");
    const std::string b2 = written("NEST_B2_B2.nc1");
    // Saved files are listed after a blank line: the bars in bar order, then the CSV report.
    EXPECT_NE(
        o.out.find("\n\n✓ Enregistré : " + b1 + "\n✓ Enregistré : " + b2 + "\n✓ Enregistré : " + csv + "\n"),
        std::string::npos);
    // ASSERT stops the test here, so `readFile` is never run on a file that is missing.
    ASSERT_TRUE(fs::exists(fromUtf8(b1)));
    ASSERT_TRUE(fs::exists(fromUtf8(b2)));
    const std::string bar1 = readFile(fromUtf8(b1));
    // A bar file opens with the ST block and closes with the EN block, each line ending in CR LF.
    EXPECT_EQ(bar1.substr(0, 4), "ST\r\n");
    EXPECT_EQ(bar1.substr(bar1.size() - 4), "EN\r\n");
    const std::string report = readFile(fromUtf8(csv));
    // The CSV report starts with the UTF-8 byte-order mark.
    EXPECT_EQ(report.substr(0, 3), "\xEF\xBB\xBF");
    // Report rows use ";" as the separator and a decimal comma. The feet-inches field contains a
    // double quote, so it is quoted and its inner quote doubled, as CSV requires.
    EXPECT_NE(report.find("\r\n1;NEST_A1-B2_B1.nc1;1;A1;1;A1.nc1;PL10*100;S355;500,00;0,00;500,00;\"1' "
                          "7-11/16\"\"\";;\r\n"),
              std::string::npos);
    // After a blank line comes a summary row for each bar. For bar 1 it shows the 800,00 mm it
    // holds and the offcut 900 - 800 = 100,00.
    EXPECT_NE(report.find("\r\n\r\nBarre 1;NEST_A1-B2_B1.nc1;;2 pièce(s);;;;;800,00;;chute 100,00;"),
              std::string::npos);
}

// The `--qty 1` before B2 overrides its header's count of two, so this plan has one copy of each
// piece: 500 + 12.7 + 300 = 812.7. `stock` is 0 when none is given, and "fileIdx" points into the
// "files" array. A plan writes nothing, so "merge" and "csv" are null. JSON numbers carry no
// trailing zeros.
TEST_F(MergeExe, JsonOfAPlan) {
    const Outcome o = run({"--plan", "--json", in("A1.nc1"), "--qty", "1", in("B2.nc1"), "--out", outDir()});
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "{\"files\":[{\"name\":\"A1.nc1\",\"qty\":1,\"encoding\":\"utf-8\",\"error\":null},"
                     "{\"name\":\"B2.nc1\",\"qty\":1,\"encoding\":\"utf-8\",\"error\":null}],"
                     "\"plan\":{\"errors\":[],\"warnings\":[],\"kerf\":12.7,\"stock\":0,\"auto\":false,"
                     "\"bars\":[{\"total\":812.7,\"items\":["
                     "{\"num\":1,\"name\":\"A1\",\"copy\":1,\"fileIdx\":0,\"fileName\":\"A1.nc1\",\"length\":"
                     "500,\"start\":0,\"end\":500},"
                     "{\"num\":2,\"name\":\"B2\",\"copy\":1,\"fileIdx\":1,\"fileName\":\"B2.nc1\",\"length\":"
                     "300,\"start\":512.7,"
                     "\"end\":812.7}]}]},"
                     "\"merge\":null,\"csv\":null}\n");
    EXPECT_TRUE(outDirEmpty()); // a plan writes nothing
}

// `--out` ends in a separator here. The bar path the program reports must still equal `written()`,
// which joins the folder and the name with exactly one separator.
TEST_F(MergeExe, JsonOfAMergeWithItsFiles) {
    const std::string csv = utf8(m_dir.file("rapport.csv"));
    const Outcome o = run({in("A1.nc1"), in("B2.nc1"), "--json", "--out", outDir() + PATH_SEP, "--csv", csv});
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.err, "");
    const std::string bar = written("NEST_A1-B2-B2.nc1");
    ASSERT_TRUE(fs::exists(fromUtf8(bar)));
    // The bar's "text" field holds the whole content of the written file, so it must equal the
    // escaped bytes read back from disk.
    EXPECT_NE(o.out.find(
                  "\"merge\":{\"ok\":true,\"status\":" + jsonString(OK_TEXT) +
                  ",\"warnings\":[],\"bars\":[{\"name\":\"NEST_A1-B2-B2\",\"fileName\":\"NEST_A1-B2-B2.nc1\","
                  "\"total\":1125.4,\"encoding\":\"utf-8\",\"text\":" +
                  jsonString(readFile(fromUtf8(bar))) +
                  ",\"check\":{\"warns\":[],\"ok\":" + jsonString(CHECK_OK) +
                  "},\"path\":" + jsonString(bar) + "}]},\"csv\":" + jsonString(csv) + "}\n"),
              std::string::npos)
        << o.out;
    // The report gets its byte-order mark in JSON mode as well.
    EXPECT_EQ(readFile(fromUtf8(csv)).substr(0, 3), "\xEF\xBB\xBF");
}

// The ".NC" and ".nc" names show that either case of the extension is read as a piece file.
TEST_F(MergeExe, DotNcAndWindows1252FilesComeBackByteForByte) {
    // A1 and B2 as an older exporter writes them: Windows-1252, named .NC and .nc.
    for (const auto& [from, to] : {std::pair{"A1.nc1", "A1.NC"}, std::pair{"B2.nc1", "b2.nc"}}) {
        // Each variant is its fixture with the 8-character profile "PL10*100" replaced by a
        // profile written in Windows-1252 bytes.
        std::string bytes = readFile(m_dir.file(from));
        // The literal is split because a hex escape takes every hex digit that follows it;
        // "\xD7100" would be read as one escape.
        bytes.replace(bytes.find("PL10*100"), 8,
                      "T\xF4le 10\xD7"
                      "100");
        korvane::test::writeFile(m_dir.file(to), bytes);
    }
    const std::string csv = utf8(m_dir.file("rapport.csv"));
    // `--qty 1` for each file keeps one piece per file, so the bar total is 812.7, as in the plan
    // test.
    const Outcome o = run(
        {"--json", "--qty", "1", in("A1.NC"), "--qty", "1", in("b2.nc"), "--out", outDir(), "--csv", csv});
    EXPECT_EQ(o.rc, 0) << o.err;
    // With a single bar, the name has no bar number.
    const std::string bar = written("NEST_A1-B2.nc1");
    ASSERT_TRUE(fs::exists(fromUtf8(bar)));
    // The bar file keeps the source's single Windows-1252 bytes; they are not converted.
    const std::string bytes = readFile(fromUtf8(bar));
    EXPECT_NE(bytes.find("\r\n  T\xF4le 10\xD7"
                         "100\r\n"),
              std::string::npos);
    // The JSON carries the text, in UTF-8 like all of it, and says how the file was written.
    EXPECT_NE(o.out.find("\"total\":812.7,\"encoding\":\"windows-1252\",\"text\":\"ST\\r\\n"),
              std::string::npos)
        << o.out;
    // Inside the JSON, the same two letters appear as their two-byte UTF-8 sequences.
    EXPECT_NE(o.out.find("\\r\\n  T\xC3\xB4le 10\xC3\x97"
                         "100\\r\\n"),
              std::string::npos);
    // The report shows the letters, in UTF-8 with its byte-order mark like every report.
    const std::string report = readFile(fromUtf8(csv));
    // The report is converted to UTF-8 as well, and opens with its byte-order mark.
    EXPECT_EQ(report.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(report.find(";T\xC3\xB4le 10\xC3\x97"
                          "100;S355;"),
              std::string::npos)
        << report;
}

// The same Cyrillic bytes are read three ways: by detection, with their code page named, and with
// another code page forced. In every case the bar file keeps the bytes unchanged, and only what is
// shown changes.
TEST_F(MergeExe, CyrillicFilesShownInTheirLettersAndWrittenInTheirCodePage) {
    // A1 and B2 as a Russian exporter writes them: "Уголок50X4" in Windows-1251.
    const std::string angle = "\xD3\xE3\xEE\xEB\xEE\xEA"
                              "50X4";
    // The files are renamed A1r and B2r, yet the expected bar is still NEST_A1-B2.nc1. The bar
    // name therefore comes from the piece names inside the files, not from the file names.
    for (const auto& [from, to] : {std::pair{"A1.nc1", "A1r.nc1"}, std::pair{"B2.nc1", "B2r.nc1"}}) {
        std::string bytes = readFile(m_dir.file(from));
        bytes.replace(bytes.find("PL10*100"), 8, angle);
        korvane::test::writeFile(m_dir.file(to), bytes);
    }
    // One way of reading the files. `options` are extra arguments, and `encoding` is what both the
    // "files" entries and the bar must report.
    struct Case {
        std::string_view name;
        std::vector<std::string> options;
        std::string encoding;
        std::string shown; // the profile in the JSON and the report
    };
    // The third case forces Windows-1252 on the same bytes, so the same profile is shown as Latin
    // letters instead.
    const Case cases[] = {
        {"told from the words", {}, "windows-1251", "Уголок50X4"},
        {"chosen", {"--encoding", "windows-1251"}, "windows-1251", "Уголок50X4"},
        {"another code page chosen", {"--encoding", "windows-1252"}, "windows-1252", "Óãîëîê50X4"},
    };
    // Every case writes to the same report and bar paths, so each check reads what the current run
    // wrote.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string csv = utf8(m_dir.file("rapport.csv"));
        std::vector<std::string> args = {"--json",      "--qty", "1",      in("A1r.nc1"), "--qty", "1",
                                         in("B2r.nc1"), "--out", outDir(), "--csv",       csv};
        // The encoding option is added after the files; its place on the command line does not
        // matter.
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome o = run(args);
        EXPECT_EQ(o.rc, 0) << o.err;
        // Each entry in "files" reports the encoding used to read that file.
        EXPECT_NE(o.out.find("{\"name\":\"A1r.nc1\",\"qty\":1,\"encoding\":\"" + c.encoding + "\""),
                  std::string::npos)
            << o.out;
        EXPECT_NE(o.out.find("\"total\":812.7,\"encoding\":\"" + c.encoding + "\""), std::string::npos);
        EXPECT_NE(o.out.find("\\r\\n  " + c.shown + "\\r\\n"), std::string::npos);
        EXPECT_NE(readFile(fromUtf8(csv)).find(";" + c.shown + ";S355;"), std::string::npos);
        // Whichever way it was shown, the bar file holds the source's bytes.
        EXPECT_NE(readFile(fromUtf8(written("NEST_A1-B2.nc1"))).find("\r\n  " + angle + "\r\n"),
                  std::string::npos);
    }
}

// Two plan errors at once. In text mode each error is printed with "✕" above the table header. The
// closing line joins them in the same order, separated by a space. They go to standard output, not
// standard error, and the status is 1.
TEST_F(MergeExe, PlanErrorsStopTheRunAndWriteNothing) {
    // "12.7mm" is no number for the kerf field: the plan's kerf error comes first.
    const Outcome text = run({in("A1.nc1"), in("C3.nc1"), "--kerf", "12.7mm", "--out", outDir()});
    const std::string kerf = "Kerf invalide : entrez une valeur positive ou nulle.";
    const std::string profiles =
        "Profilés différents (PL10*100, HEA200) : fusion refusée, même profilé requis.";
    EXPECT_EQ(text.rc, 1);
    EXPECT_EQ(text.err, "");
    // Everything before the table header "N°".
    EXPECT_EQ(text.out.substr(0, text.out.find("N°")), "✕ " + kerf + "\n✕ " + profiles + "\n");
    // The closing message starts at the last blank line of the output.
    EXPECT_EQ(text.out.substr(text.out.rfind("\n\n")), "\n\n✕ " + kerf + " " + profiles + "\n");
    EXPECT_TRUE(outDirEmpty());

    // `--plan` alone is refused the same way when the profiles differ.
    const Outcome plan = run({in("A1.nc1"), in("C3.nc1"), "--plan"});
    EXPECT_EQ(plan.rc, 1);
    // Without the bad kerf, the JSON merge object carries only the profile error. The report is
    // never created, because the refusal comes before any write.
    const Outcome json = run({in("A1.nc1"), in("C3.nc1"), "--json", "--csv", utf8(m_dir.file("r.csv"))});
    EXPECT_EQ(json.rc, 1);
    EXPECT_NE(
        json.out.find("\"merge\":{\"ok\":false,\"error\":" + jsonString(profiles) + "},\"csv\":null}\n"),
        std::string::npos)
        << json.out;
    EXPECT_FALSE(fs::exists(m_dir.file("r.csv")));
}

// An unreadable file still gets an entry in "files", with its error. broken.nc1 keeps quantity 1,
// while the missing file keeps the `--qty 4` given before it. Errors name a file by its name only.
// With no readable piece left, the merge itself fails.
TEST_F(MergeExe, UnreadableFilesBecomeEntries) {
    // The "absent" folder is never created, so reading this path fails.
    const std::string missing = utf8(m_dir.path() / "absent" / "Manque.NC1");
    const Outcome o = run({"--json", in("broken.nc1"), "--qty", "4", missing});
    EXPECT_EQ(o.rc, 1);
    EXPECT_EQ(
        o.out.substr(0, o.out.find(",\"plan\"")),
        "{\"files\":[{\"name\":\"broken.nc1\",\"qty\":1,\"encoding\":\"utf-8\",\"error\":\"broken.nc1 : "
        "bloc ST attendu en premier\"},"
        "{\"name\":\"Manque.NC1\",\"qty\":4,\"encoding\":\"utf-8\",\"error\":\"Manque.NC1 : lecture du "
        "fichier impossible\"}]");
    EXPECT_NE(o.out.find("\"merge\":{\"ok\":false,\"error\":\"Aucune pièce lisible à fusionner.\"}"),
              std::string::npos);

    // With a readable file beside them the merge succeeds, warning about the others.
    const Outcome mixed = run({in("broken.nc1"), in("A1.nc1"), missing});
    EXPECT_EQ(mixed.rc, 0);
    EXPECT_EQ(mixed.out.substr(0, mixed.out.find('\n') + 1),
              "⚠ 2 fichier(s) illisible(s), non compté(s) : broken.nc1, Manque.NC1\n");
}

// A folder at the bar's path makes the first write fail. The expected message is built with
// `systemErrorText`, so it matches the platform's wording for that error.
TEST_F(MergeExe, AWriteFailureIsReportedAndStopsTheWrites) {
    // A folder stands where the bar file should go.
    fs::create_directory(m_dir.file("sortie") / "NEST_A1-B2-B2.nc1");
    const std::string csv = utf8(m_dir.file("rapport.csv"));
    const std::string message = "Écriture impossible (" + written("NEST_A1-B2-B2.nc1") +
                                ") : " + korvane::save::systemErrorText(korvane::test::FOLDER_IN_THE_WAY);

    // In JSON mode, standard error gets the bare message. The bar's "path" is null, "writeError"
    // repeats the message, and the report is not written, because writes stop at the first
    // failure.
    const Outcome json = run({in("A1.nc1"), in("B2.nc1"), "--json", "--out", outDir(), "--csv", csv});
    EXPECT_EQ(json.rc, 1);
    EXPECT_EQ(json.err, message + "\n");
    EXPECT_NE(json.out.find(",\"path\":null}]},\"csv\":null,\"writeError\":" + jsonString(message) + "}\n"),
              std::string::npos)
        << json.out;
    EXPECT_FALSE(fs::exists(fromUtf8(csv)));

    // In text mode the same message goes to standard error with a "✕" prefix. Nothing is reported
    // as saved, and the success line is held back.
    const Outcome text = run({in("A1.nc1"), in("B2.nc1"), "--out", outDir()});
    EXPECT_EQ(text.rc, 1);
    EXPECT_EQ(text.err, "✕ " + message + "\n");
    EXPECT_EQ(text.out.find("Enregistré"), std::string::npos);
    // The merge is not called a success when its files could not be written.
    EXPECT_EQ(text.out.find("Fusion réussie"), std::string::npos) << text.out;
}

// Both nested folder chains are missing and must be created. The SVG preview of bar NEST_A1 is
// named with "_apercu".
TEST_F(MergeExe, MissingOutputFoldersAreCreated) {
    const std::string bars = utf8(m_dir.file("nouveau") / "barres");
    const std::string svg = utf8(m_dir.file("nouveau") / "dessins" / "jour");
    const Outcome o = run({in("A1.nc1"), "--out", bars, "--svg", svg});
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_NE(o.out.find("✓ Fusion réussie : 1 barre(s), 1 pièce(s)."), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("✓ Enregistré : " + bars + PATH_SEP + "NEST_A1.nc1\n"), std::string::npos) << o.out;
    EXPECT_TRUE(fs::exists(fromUtf8(bars) / "NEST_A1.nc1"));
    EXPECT_TRUE(fs::exists(fromUtf8(svg) / "NEST_A1_apercu.svg"));

    // A file standing where the folder should be: nothing is written, nothing is called a success.
    korvane::test::writeFile(m_dir.file("fichier"), "x");
    const std::string blocked = utf8(m_dir.file("fichier") / "barres");
    const Outcome refused = run({in("A1.nc1"), "--out", blocked});
    EXPECT_EQ(refused.rc, 1);
    EXPECT_EQ(refused.err, "✕ Création du dossier impossible (" + blocked + ") : " +
                               korvane::save::systemErrorText(korvane::test::FILE_IN_THE_WAY) + "\n");
    EXPECT_EQ(refused.out.find("Fusion réussie"), std::string::npos) << refused.out;
    EXPECT_EQ(refused.out.find("Enregistré"), std::string::npos) << refused.out;
}

// With 900 mm stock, bar 1 holds A1 and B2 and bar 2 holds the second B2. Each bar gets a preview
// drawing and a verification drawing.
TEST_F(MergeExe, DrawingsOfEachBarWrittenAsSvgDocuments) {
    // Two bars over 900 mm stock bars: A1 and B2 on the first, the second B2 alone.
    const std::string svg = utf8(m_dir.file("dessins"));
    fs::create_directory(fromUtf8(svg));
    const Outcome o = run({"--stock", "900", "--auto", in("A1.nc1"), in("B2.nc1"), "--svg", svg});
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.err, "");
    // Expected contents of one drawing. The hole counts follow from the re-read check's 4 holes
    // for A1+B2+B2: A1 has 2 and B2 has 1, which gives 3 holes on bar 1 and 1 on bar 2.
    struct Drawing {
        std::string name;
        bool preview; // else the face drawing
        int pieces;
        int holes;
    };
    const Drawing drawings[] = {{"NEST_A1-B2_B1_apercu.svg", true, 2, 3},
                                {"NEST_A1-B2_B1_verification.svg", false, 2, 3},
                                {"NEST_B2_B2_apercu.svg", true, 1, 1},
                                {"NEST_B2_B2_verification.svg", false, 1, 1}};
    // Collects the expected "saved" lines in the array's order: preview, then verification, for
    // each bar in turn.
    std::string saved;
    for (const Drawing& d : drawings) {
        SCOPED_TRACE(d.name);
        const fs::path path = fromUtf8(svg) / d.name;
        saved += "✓ Enregistré : " + svg + PATH_SEP + d.name + "\n";
        // ASSERT ends the test if a drawing is missing, before the XML checks open it.
        ASSERT_TRUE(fs::exists(path));
#ifndef _WIN32 // xmllint runs on the build machine
        // An empty result from `xmlProblems` means xmllint found the file well-formed.
        EXPECT_EQ(korvane::test::xmlProblems(path), "");
        EXPECT_EQ(korvane::test::xmlElementCount(path, "svg"), 1);
        if (d.preview) {
            // A group with its tooltip per piece copy, and the hatch of the remnant.
            EXPECT_EQ(korvane::test::xmlElementCount(path, "g"), d.pieces);
            EXPECT_EQ(korvane::test::xmlElementCount(path, "title"), d.pieces);
            EXPECT_EQ(korvane::test::xmlElementCount(path, "pattern"), 1);
        } else {
            // A circle with its tooltip per hole, a dashed separator between two pieces.
            EXPECT_EQ(korvane::test::xmlElementCount(path, "circle"), d.holes);
            EXPECT_EQ(korvane::test::xmlElementCount(path, "title"), d.holes);
            // One dashed separator between each pair of neighbouring pieces: 2 pieces give 1, a
            // lone piece gives 0.
            EXPECT_EQ(korvane::test::count(readFile(path), "stroke-dasharray"), std::size_t(d.pieces - 1));
        }
#endif
    }
    // The saved lines must appear together, after a blank line, in exactly that order.
    EXPECT_NE(o.out.find("\n\n" + saved), std::string::npos) << o.out;

    // With a trailing separator on `--svg`, the JSON "svg" array still lists each path with a
    // single separator.
    const Outcome json = run({in("A1.nc1"), "--json", "--svg", svg + PATH_SEP});
    EXPECT_EQ(json.rc, 0);
    EXPECT_NE(json.out.find(",\"csv\":null,\"svg\":[" + jsonString(svg + PATH_SEP + "NEST_A1_apercu.svg") +
                            "," + jsonString(svg + PATH_SEP + "NEST_A1_verification.svg") + "]}\n"),
              std::string::npos)
        << json.out;
}

// The preview is written first and survives the failure of the verification drawing that follows
// it. It must still be well-formed XML, while the run ends with status 1.
TEST_F(MergeExe, ADrawingThatCannotBeWrittenIsReported) {
    // A folder stands where the face drawing should go; the preview drawing before it stays.
    fs::create_directory(m_dir.file("sortie") / "NEST_A1_verification.svg");
    const std::string message = "Écriture impossible (" + written("NEST_A1_verification.svg") +
                                ") : " + korvane::save::systemErrorText(korvane::test::FOLDER_IN_THE_WAY);
    const Outcome o = run({in("A1.nc1"), "--svg", outDir()});
    EXPECT_EQ(o.rc, 1);
    EXPECT_EQ(o.err, "✕ " + message + "\n");
    EXPECT_NE(o.out.find("✓ Enregistré : " + written("NEST_A1_apercu.svg") + "\n"), std::string::npos)
        << o.out;
#ifndef _WIN32
    EXPECT_EQ(korvane::test::xmlProblems(m_dir.file("sortie") / "NEST_A1_apercu.svg"), "");
#endif
}

// A piece name, folder and report name in several scripts check that non-Latin paths work both as
// arguments and on disk.
TEST_F(MergeExe, NamesInAnyScriptReadAndWritten) {
    // Arguments, piece file, output folder and report outside any single code page.
    const std::string piece = utf8(m_dir.file("A1.nc1").parent_path() / fromUtf8("Ωβ-北-ą.nc1"));
    fs::copy_file(m_dir.file("A1.nc1"), fromUtf8(piece));
    const fs::path folder = m_dir.path() / fromUtf8("sortie-Ж");
    fs::create_directory(folder);
    const std::string csv = utf8(folder / fromUtf8("rapport-東.csv"));
    const Outcome o = run({piece, "--out", utf8(folder), "--csv", csv});
    EXPECT_EQ(o.rc, 0) << o.err;
    // No "illisible" warning means the piece was found and read under its Unicode name.
    EXPECT_EQ(o.out.find("illisible"), std::string::npos) << o.out;
    const std::string bar = utf8(folder) + PATH_SEP + "NEST_A1.nc1";
    EXPECT_NE(o.out.find("✓ Enregistré : " + bar + "\n✓ Enregistré : " + csv + "\n"), std::string::npos)
        << o.out;
    EXPECT_EQ(readFile(fromUtf8(bar)).substr(0, 4), "ST\r\n");
    // The report names the source file with its original letters.
    EXPECT_NE(readFile(fromUtf8(csv)).find("Ωβ-北-ą.nc1"), std::string::npos);
}

// The plan succeeds and the merge is refused afterwards. The error follows a blank line, nothing
// is called a success, and nothing is written.
TEST_F(MergeExe, MergeFailureAfterAGoodPlan) {
    // Micro-joints with a bridge of no width are refused once a bar holds two pieces.
    const Outcome o = run({in("A1.nc1"), in("B2.nc1"), "--micro-joint", "0", "--out", outDir()});
    EXPECT_EQ(o.rc, 1);
    EXPECT_NE(o.out.find("\n\n✕ Micro-joint"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("Fusion réussie"), std::string::npos);
    EXPECT_TRUE(outDirEmpty());
}

// Stock is 12000 and kerf 3. P+P = 5998+3+5998 = 11999 fits, and so does S+P = 5900+3+5998 =
// 11901. The total is 2×5900 + 2×5998 = 23796, more than one bar holds, so the lower bound is 2.
// Pairing one S with one P on each bar reaches that bound.
TEST_F(MergeExe, OptimisedDistributionInJsonAndText) {
    // Two start-cut pieces cannot share a bar: first fit puts the two plain ones together
    // and needs three bars; one of each per bar needs two.
    korvane::test::writeFile(m_dir.file("S.nc1"), korvane::test::plateNc1("S", 5900, true));
    korvane::test::writeFile(m_dir.file("P.nc1"), korvane::test::plateNc1("P", 5998));
    const std::vector<std::string> job{"--stock", "12000",     "--kerf", "3", "--auto",   "--qty",
                                       "2",       in("S.nc1"), "--qty",  "2", in("P.nc1")};
    std::vector<std::string> args = job;
    args.insert(args.end(), {"--optimise", "--plan", "--json"});
    const Outcome json = run(args);
    EXPECT_EQ(json.rc, 0);
    EXPECT_NE(json.out.find("\"auto\":true,\"lowerBound\":2,\"optimal\":true,\"firstFitBars\":3,"
                            "\"limitReached\":false,\"bars\":["),
              std::string::npos)
        << json.out;
    // One "total" per bar, so this counts the bars in the plan.
    EXPECT_EQ(korvane::test::count(json.out, "\"total\":"), 2u);

    // Without --optimise the plan is first fit's and carries no bound.
    args = job;
    args.insert(args.end(), {"--plan", "--json"});
    const Outcome plain = run(args);
    // Without `--optimise`, the plan carries no lower bound.
    EXPECT_EQ(plain.out.find("lowerBound"), std::string::npos);
    EXPECT_EQ(korvane::test::count(plain.out, "\"total\":"), 3u);

    args = job;
    args.insert(args.end(), {"--optimise", "--out", outDir()});
    const Outcome text = run(args);
    EXPECT_EQ(text.rc, 0);
    // Text mode opens with a summary comparing the optimised plan with first fit: 3 - 2 = 1 bar
    // saved.
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
              "Répartition optimisée : 2 barre(s), le minimum possible. 1 barre(s) de moins qu'en "
              "répartition simple.");
    EXPECT_NE(text.out.find("✓ Fusion réussie : 2 barre(s), 4 pièce(s)."), std::string::npos) << text.out;
    // One re-read check and one saved file for each of the two bars.
    EXPECT_EQ(korvane::test::count(text.out, "✓ Fichier relu"), 2u);
    EXPECT_EQ(korvane::test::count(text.out, "✓ Enregistré : "), 2u);
}

// Worked numbers: 5000+3+5000 = 10003 on the 12000 mm bar, and 5000 on the 6000 mm bar, so new
// stock is 12000 + 6000 = 18000. Each 2000 mm piece fills a 2000 mm remnant with nothing left
// over.
TEST_F(MergeExe, SeveralStockLengthsAndRemnantsInJsonTextAndCsv) {
    // Two 5000 mm pieces share a 12 m bar (10003 mm), the third fits the 6 m bar, and the
    // 2000 mm pieces fill the two remnants exactly.
    korvane::test::writeFile(m_dir.file("L.nc1"), korvane::test::plateNc1("L", 5000));
    korvane::test::writeFile(m_dir.file("S.nc1"), korvane::test::plateNc1("S", 2000));
    const std::vector<std::string> job{"--kerf", "3", "--stock",   "12000,6000", "--remnant", "2000x2",
                                       "--qty",  "3", in("L.nc1"), "--qty",      "2",         in("S.nc1")};
    std::vector<std::string> args = job;
    args.insert(args.end(), {"--plan", "--json"});
    const Outcome json = run(args);
    EXPECT_EQ(json.rc, 0) << json.err;
    EXPECT_NE(json.out.find("\"stock\":12000,\"auto\":true,\"newStock\":18000,\"newStockLowerBound\":18000,"
                            "\"limitReached\":false,\"bars\":["),
              std::string::npos)
        << json.out;
    // Bar objects begin with their total, the length of their stock bar, and whether that bar is a
    // remnant.
    for (const char* bar : {"{\"total\":2000,\"stock\":2000,\"remnant\":true,",
                            "{\"total\":10003,\"stock\":12000,\"remnant\":false,",
                            "{\"total\":5000,\"stock\":6000,\"remnant\":false,"}) {
        EXPECT_NE(json.out.find(bar), std::string::npos) << bar;
    }
    // Both "2000x2" remnants are used.
    EXPECT_EQ(korvane::test::count(json.out, "\"remnant\":true"), 2u);

    // One plain length keeps the JSON plan as it was.
    const Outcome one = run({"--stock", "12000", "--auto", "--plan", "--json", in("L.nc1")});
    EXPECT_EQ(one.out.find("newStock"), std::string::npos);
    EXPECT_EQ(one.out.find("\"remnant\""), std::string::npos);

    args = job;
    args.insert(args.end(), {"--out", outDir(), "--csv", m_dir.file("r.csv").string()});
    const Outcome text = run(args);
    EXPECT_EQ(text.rc, 0) << text.err;
    // The text summary counts the remnants among the bars and gives the new stock bought.
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
              "Répartition sur stock : 4 barre(s) dont 2 reste(s) de barre ; "
              "neuf acheté : 18000.0 mm, le minimum possible.");
    // Remnant bars are listed first, then the new bars.
    EXPECT_NE(text.out.find("Barre 1 : reste de barre de 2000.0 mm\nBarre 2 : reste de barre de 2000.0 "
                            "mm\nBarre 3 : barre de "
                            "12000.0 mm\nBarre 4 : barre de 6000.0 mm\n"),
              std::string::npos)
        << text.out;
    EXPECT_EQ(korvane::test::count(text.out, "✓ Fichier relu"), 4u);
    // Each bar's waste against its own stock bar.
    const std::string csv = readFile(m_dir.file("r.csv").string());
    for (const char* waste : {";chute 0,00;", ";chute 1997,00;", ";chute 1000,00;"}) {
        EXPECT_NE(csv.find(waste), std::string::npos) << waste;
    }

    // Not enough stock: the plan's error, nothing written.
    const Outcome shortOf = run({"--stock", "6000:1", "--qty", "3", in("L.nc1")});
    EXPECT_EQ(shortOf.rc, 1);
    EXPECT_NE(shortOf.out.find("✕ Stock insuffisant : 2 pièce(s) sans barre."), std::string::npos)
        << shortOf.out;
}

// ---- Projects -------------------------------------------------------------------------------

TEST_F(MergeExe, ProjectMergedAndSavedGroupByGroup) {
    // A1 and B2 are PL10*100 S355, C3 is HEA200 S355; broken.nc1 belongs to no group.
    const std::string csv = utf8(m_dir.file("r.csv"));
    const std::string purchase = utf8(m_dir.file("achat.csv"));
    const Outcome o =
        run({"--group", "--json", in("A1.nc1"), in("B2.nc1"), in("C3.nc1"), in("broken.nc1"), "--stock",
             "6096", "--auto", "--out", outDir(), "--csv", csv, "--purchase", purchase});
    EXPECT_EQ(o.rc, 0) << o.err;
    // In a group's folder name, the profile's "*" becomes "x", followed by "_" and the material.
    const std::string plate = outDir() + PATH_SEP + "PL10x100_S355" + PATH_SEP + "NEST_A1-B2-B2.nc1";
    const std::string hea = outDir() + PATH_SEP + "HEA200_S355" + PATH_SEP + "NEST_C3.nc1";
    // The JSON fragments that must all appear. The groups follow the order in which their profiles
    // first appear among the files, and broken.nc1 shows up only as a warning. C3's "fileIdx" is 2
    // because it is the third file argument.
    for (const std::string& fragment : std::vector<std::string>{
             std::string(
                 "\"errors\":[],\"warnings\":[\"1 fichier(s) illisible(s), non compté(s) : broken.nc1\"],"
                 "\"groups\":[{\"profile\":\"PL10*100\",\"material\":\"S355\",\"folder\":\"PL10x100_S355\","
                 "\"plan\":{\"errors\":[],\"warnings\":[],\"kerf\":12.7,\"stock\":6096,\"auto\":true,"),
             "\"path\":" + jsonString(plate) +
                 "}]}},{\"profile\":\"HEA200\",\"material\":\"S355\","
                 "\"folder\":\"HEA200_S355\",",
             "{\"num\":1,\"name\":\"C3\",\"copy\":1,\"fileIdx\":2,",
             "\"path\":" + jsonString(hea) + "}]}}],\"merge\":{\"ok\":true,\"status\":" +
                 jsonString(
                     "✓ Fusion réussie : 2 groupe(s), 2 barre(s), 4 pièce(s). Testez sur un bout de rebut "
                     "avant production.") +
                 ",\"warnings\":[\"1 fichier(s) illisible(s), non compté(s) : broken.nc1\"]},\"csv\":" +
                 jsonString(csv) + ",\"purchase\":" + jsonString(purchase) + "}\n"}) {
        EXPECT_NE(o.out.find(fragment), std::string::npos) << fragment << "\n" << o.out;
    }

    // Each group's bar is the one-profile run's bar, byte for byte.
    const Outcome one = run({in("A1.nc1"), in("B2.nc1"), "--stock", "6096", "--auto", "--out", outDir()});
    ASSERT_EQ(one.rc, 0);
    EXPECT_EQ(readFile(fromUtf8(plate)), readFile(fromUtf8(written("NEST_A1-B2-B2.nc1"))));

    // The header row starts after the 3-byte byte-order mark. Grouped reports add the "Nuance" and
    // "Groupe" columns.
    const std::string report = readFile(fromUtf8(csv));
    EXPECT_EQ(
        report.substr(3, report.find("\r\n") - 3),
        "Barre;Fichier barre;N°;Pièce;Copie;Fichier source;Profilé;Matériau;Longueur (mm);Début (mm);Fin "
        "(mm);Longueur (pi-po);Barre en stock (mm);Reste de barre;Nuance;Groupe");
    // C3's row: 800 mm = 31.496 in = 2' 7-1/2". The stock and remnant fields are empty, and the
    // group's folder fills the last column.
    EXPECT_NE(
        report.find("\r\n1;NEST_C3.nc1;1;C3;1;C3.nc1;HEA200;S355;800,00;0,00;800,00;\"2' 7-1/2\"\"\";;;S355;"
                    "HEA200_S355\r\n"),
        std::string::npos)
        << report;
    // One new 6096 mm bar per group, which is 6,096 m each. The total 95,7 kg is not the sum of
    // the two rows shown as 47,9 kg, so it is rounded from the unrounded weights. The last row has
    // no line ending after it.
    EXPECT_EQ(readFile(fromUtf8(purchase)),
              "\xEF\xBB\xBF"
              "Profilé;Nuance;Longueur (mm);Barres neuves;Chutes utilisées;Longueur totale (m);Poids (kg)\r\n"
              "PL10*100;S355;6096,00;1;0;6,096;47,9\r\n"
              "HEA200;S355;6096,00;1;0;6,096;47,9\r\n"
              "Total;;;2;0;12,192;95,7");
}

// C3, at 800 mm, does not fit the 700 mm stock. The error is printed under its group's heading,
// and the closing line prefixes it with the profile and material. One group's error refuses the
// whole project, so nothing is written.
TEST_F(MergeExe, AGroupsErrorRefusesTheWholeProjectAndNamesTheGroup) {
    // C3 (800 mm) is longer than the 700 mm stock; the plates fit.
    const Outcome o = run(
        {"--group", "--stock", "700", "--auto", in("A1.nc1"), in("B2.nc1"), in("C3.nc1"), "--out", outDir()});
    EXPECT_EQ(o.rc, 1);
    const std::string tooLong = "Pièce(s) plus longue(s) que la barre en stock (700.0 mm) : C3.";
    EXPECT_NE(o.out.find("\nGroupe 2 : HEA200 S355 (dossier HEA200_S355)\n✕ " + tooLong + "\n"),
              std::string::npos)
        << o.out;
    EXPECT_EQ(o.out.substr(o.out.rfind("\n\n")), "\n\n✕ HEA200 S355 : " + tooLong + "\n");
    EXPECT_TRUE(outDirEmpty());

    // Without --group the run is the one-profile run, refused as it always was.
    const Outcome plain = run({in("A1.nc1"), in("C3.nc1"), "--plan"});
    EXPECT_EQ(plain.rc, 1);
    EXPECT_EQ(plain.out.substr(0, plain.out.find('\n')),
              "✕ Profilés différents (PL10*100, HEA200) : fusion refusée, même profilé requis.");
}

// C3 is given first, so the HEA200 group comes first in the JSON. Its bar fails to write, its
// "path" is null, and the plate group's bar is still written after it.
TEST_F(MergeExe, AProjectsWriteFailureKeepsWhatTheOtherGroupsWrote) {
    // A folder stands where the HEA200 group's bar should go.
    fs::create_directories(m_dir.file("sortie") / "HEA200_S355" / "NEST_C3.nc1");
    const std::string bar = outDir() + PATH_SEP + "HEA200_S355" + PATH_SEP + "NEST_C3.nc1";
    const std::string message = "Écriture impossible (" + bar +
                                ") : " + korvane::save::systemErrorText(korvane::test::FOLDER_IN_THE_WAY);
    const Outcome o = run({"--group", "--json", in("C3.nc1"), in("A1.nc1"), "--out", outDir()});
    EXPECT_EQ(o.rc, 1);
    EXPECT_EQ(o.err, message + "\n");
    const std::string plate = outDir() + PATH_SEP + "PL10x100_S355" + PATH_SEP + "NEST_A1.nc1";
    EXPECT_TRUE(fs::exists(fromUtf8(plate)));
    EXPECT_NE(o.out.find("\"path\":null}]}},{\"profile\":\"PL10*100\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"path\":" + jsonString(plate) + "}]}}],"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find(",\"writeError\":" + jsonString(message) + "}\n"), std::string::npos) << o.out;
}

// Folder arguments are searched, sub-folders included. On systems other than Windows, a symbolic
// link back to the project is added to show that a loop is reported and not followed; on Windows
// "problems" stays empty.
TEST_F(MergeExe, FoldersGivenAsArguments) {
    const fs::path projet = m_dir.file("projet");
    fs::create_directories(projet / "HEA200");
    fs::copy_file(m_dir.file("C3.nc1"), projet / "HEA200" / "P10.nc1");
    fs::copy_file(m_dir.file("B2.nc1"), projet / "HEA200" / "P9.NC");
    fs::copy_file(m_dir.file("A1.nc1"), projet / "A1.nc1");
    writeFile(projet / "HEA200" / "plan.pdf", "%PDF");
    std::string problems;
#ifndef _WIN32
    fs::create_directory_symlink(projet, projet / "HEA200" / "retour");
    problems = jsonString("Lien en boucle ignoré : " + utf8(projet / "HEA200" / "retour") +
                          " mène à un dossier qui le contient.");
#endif
    // Files found in the folder come first, then the B2 argument. Within the sub-folder, P9 sorts
    // before P10 by its number. P9 and B2 take the header quantity of 2, and plan.pdf is listed as
    // ignored by its path relative to the folder.
    const Outcome o = run({"--group", "--plan", "--json", utf8(projet), in("B2.nc1")});
    EXPECT_EQ(o.rc, 0) << o.out;
    // Natural order, sub-folders included; the quantities of the headers.
    EXPECT_EQ(o.out.substr(0, o.out.find(",\"errors\"")),
              "{\"files\":[{\"name\":\"A1.nc1\",\"qty\":1,\"encoding\":\"utf-8\",\"error\":null},"
              "{\"name\":\"P9.NC\",\"qty\":2,\"encoding\":\"utf-8\",\"error\":null},"
              "{\"name\":\"P10.nc1\",\"qty\":1,\"encoding\":\"utf-8\",\"error\":null},"
              "{\"name\":\"B2.nc1\",\"qty\":2,\"encoding\":\"utf-8\",\"error\":null}],"
              "\"folders\":{\"ignored\":[" +
                  jsonString(std::string("HEA200") + PATH_SEP + "plan.pdf") + "],\"problems\":[" + problems +
                  "]}");

    // In text mode the ignored file is warned about by its name alone, on the first line.
    const Outcome text = run({"--plan", utf8(projet / "HEA200")});
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "⚠ Fichier(s) ignoré(s), ni .nc1 ni .nc : plan.pdf");

    fs::create_directory(m_dir.file("vide"));
    // An empty folder gives a warning, an empty table header and the "no readable piece" error,
    // with status 1.
    const Outcome empty = run({utf8(m_dir.file("vide"))});
    EXPECT_EQ(empty.rc, 1);
    EXPECT_EQ(
        empty.out,
        "⚠ Aucun fichier .nc1 ou .nc dans le dossier " + utf8(m_dir.file("vide")) +
            "\nN°\tPièce\tLongueur (mm)\tDébut (mm)\tFin (mm)\n\n✕ Aucune pièce lisible à fusionner.\n");
}

// Offcuts of at least `--min-remnant` are written to `chutes` in the same four columns that
// `--stock-list` expects, so the next job can read them as stock.
TEST_F(MergeExe, RemnantsWrittenThenOfferedToTheirProfileInTheNextJob) {
    const std::string chutes = utf8(m_dir.file("chutes.csv"));
    const Outcome first = run({"--group", "--stock", "6096", "--auto", in("A1.nc1"), in("B2.nc1"),
                               in("C3.nc1"), "--min-remnant", "1000", "--remnants-out", chutes});
    EXPECT_EQ(first.rc, 0) << first.err;
    // 6096 - 1125.4 - 12.7 and 6096 - 800 - 12.7, rounded down.
    EXPECT_NE(first.out.find("NEST_A1-B2-B2.nc1\n"), std::string::npos);
    EXPECT_EQ(korvane::test::count(first.out, "Chute réutilisable : "), 2u);
    // 6096 - 1125.4 - 12.7 = 4957.9, shown as 4957.0; for C3, 6096 - 800 - 12.7 = 5283.3, stored
    // as 5283.
    EXPECT_NE(first.out.find("Chute réutilisable : 4957.0 mm\n"), std::string::npos) << first.out;
    EXPECT_EQ(readFile(fromUtf8(chutes)), "\xEF\xBB\xBF"
                                          "Longueur (mm);Quantité;Chute;Profilé\r\n"
                                          "4957;1;oui;PL10*100\r\n"
                                          "5283;1;oui;HEA200\r\n");

    // Each group gets its own profile's remnant.
    const Outcome next =
        run({"--group", "--plan", "--json", "--stock-list", chutes, in("C3.nc1"), in("A1.nc1")});
    EXPECT_EQ(next.rc, 0) << next.out;
    EXPECT_NE(
        next.out.find(
            "\"folder\":\"HEA200_S355\",\"plan\":{\"errors\":[],\"warnings\":[],\"kerf\":12.7,"
            "\"stock\":5283,\"auto\":true,\"newStock\":0,\"newStockLowerBound\":0,\"limitReached\":false,"
            "\"bars\":[{\"total\":800,\"stock\":5283,"
            "\"remnant\":true,"),
        std::string::npos)
        << next.out;
    EXPECT_NE(next.out.find("\"bars\":[{\"total\":500,\"stock\":4957,\"remnant\":true,"), std::string::npos);
    // One profile: the other profile's row is not offered.
    const Outcome one = run({"--plan", "--stock-list", chutes, in("C3.nc1")});
    EXPECT_NE(one.out.find("\nBarre 1 : reste de barre de 5283.0 mm\n"), std::string::npos) << one.out;
    // Grouped with only C3, the unused PL10*100 row brings a warning.
    const Outcome none = run({"--plan", "--stock-list", chutes, in("C3.nc1"), "--json", "--group"});
    EXPECT_NE(
        none.out.find("\"warnings\":[\"Longueurs en stock pour un profilé absent du projet : PL10*100.\"]"),
        std::string::npos)
        << none.out;

    // With --json each bar says its reusable leftover.
    const Outcome json = run({"--json", "--stock", "6096", "--auto", in("C3.nc1"), "--min-remnant", "5283"});
    EXPECT_NE(json.out.find(",\"path\":null,\"reusableLeftover\":5283}"), std::string::npos) << json.out;
    const Outcome above = run({"--json", "--stock", "6096", "--auto", in("C3.nc1"), "--min-remnant", "5284"});
    EXPECT_NE(above.out.find(",\"path\":null,\"reusableLeftover\":null}"), std::string::npos) << above.out;
}

// Stock-list files that cannot be read at all stop the run before any plan is made. Text mode
// prints only the error, and JSON mode prints a lone object holding it.
TEST_F(MergeExe, StockListFilesThatCannotBeUsed) {
    struct Case {
        const char* name;
        std::string content; // empty: no file
        std::string message;
    };
    // The missing-file message names the full path; the column message names only the file's name,
    // followed by the header it expects.
    const std::string path = utf8(m_dir.file("stock.csv"));
    const Case cases[] = {
        {"missing", "", "Impossible de lire la liste de longueurs : " + path},
        {"wrong columns", "Longueur;Nombre\r\n12000;1\r\n",
         "Colonnes inattendues dans « stock.csv » : « Longueur (mm);Quantité;Chute;Profilé » attendu."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case, so the "missing" case runs with no file. `fs::remove` returns
        // false on a missing file and throws nothing.
        fs::remove(fromUtf8(path));
        if (!c.content.empty())
            writeFile(fromUtf8(path), c.content);
        const Outcome o = run({"--stock-list", path, in("A1.nc1"), "--out", outDir()});
        EXPECT_EQ(o.rc, 1);
        EXPECT_EQ(o.out, "✕ " + c.message + "\n");
        const Outcome json = run({"--stock-list", path, in("A1.nc1"), "--json"});
        EXPECT_EQ(json.out, "{\"error\":" + jsonString(c.message) + "}\n");
    }
    // A row left out is an error of the plan, as in the window's list.
    writeFile(fromUtf8(path), "Longueur (mm);Quantité;Chute;Profilé\r\n6000;;non;\r\n;;non;\r\n");
    const Outcome o = run({"--stock-list", path, in("A1.nc1")});
    EXPECT_EQ(o.rc, 1);
    EXPECT_EQ(o.out.substr(0, o.out.find('\n')), "✕ Longueur en stock invalide (ligne 2).");
    EXPECT_TRUE(outDirEmpty());
}

// Each of these command lines is a usage error, among them an unknown unit, a count of zero after
// the colon and a zero-length remnant. Each gives status 2, nothing on standard output, and the
// program's name plus the usage line on standard error.
TEST_F(MergeExe, UsageErrors) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {in("A1.nc1"), "notes.txt"},
                                                 {"--qty", "2"},
                                                 {in("A1.nc1"), "--unit", "ft"},
                                                 {in("A1.nc1"), "--stock", "6096", "--optimise"},
                                                 {in("A1.nc1"), "--stock", "6096:0"},
                                                 {in("A1.nc1"), "--remnant", "0x2"}}) {
        // The trace names the last argument, or "(none)" for the empty command line.
        SCOPED_TRACE(args.empty() ? std::string("(none)") : args.back());
        const Outcome o = run(args);
        EXPECT_EQ(o.rc, 2);
        EXPECT_EQ(o.out, "");
        // 16 is the byte length of "korvane-merge : ", 13 for the name plus 3 for the separator.
        EXPECT_EQ(o.err.substr(0, 16), "korvane-merge : ");
        EXPECT_NE(
            o.err.find(
                "\nusage : korvane-merge [OPTIONS] [--qty N] FILE|DOSSIER [[--qty N] FILE|DOSSIER]...\n"),
            std::string::npos);
    }
    // No usage error writes anything.
    EXPECT_TRUE(outDirEmpty());
}

} // namespace
