// Saving on every platform: the path rules, the bytes on disk, replacing, and the messages of
// a failed save. The platform's own cases are in save_posix_test.cpp and save_windows_test.cpp.

#include <save/save.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <core/error.h>
#include "support/test_support.h"

namespace fs = std::filesystem;
using korvane::Error;
using korvane::save::finalComponent;
using korvane::save::makeFolders;
using korvane::save::saveFile;
using korvane::save::saveInFolder;
using korvane::save::saveInSubFolder;
using korvane::save::systemErrorText;
using korvane::test::FILE_IN_THE_WAY;
using korvane::test::FOLDER_IN_THE_WAY;
using korvane::test::NO_SUCH_FOLDER;
using korvane::test::PATH_SEP;
using korvane::test::readFile;
using korvane::test::TempDir;
using korvane::test::utf8;
using korvane::test::writeFile;

namespace {

// Lists the names directly inside folder, converted with utf8 so names such as "gardé.txt" compare
// as UTF-8 on every platform. They are sorted so the result does not depend on directory order.
// directory_iterator throws if the folder cannot be opened.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(utf8(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// Builds the string path of name inside dir with the platform separator, which is the form the
// save functions take and report back. For example, a TempDir at "/tmp/x" and "A.nc1" give
// "/tmp/x/A.nc1" where PATH_SEP is "/".
std::string in(const TempDir& dir, std::string_view name) {
    return utf8(dir.path()) + PATH_SEP + std::string(name);
}

} // namespace

// Each case pairs an input with the name finalComponent must return, or with nullopt when it must
// refuse the input. Both "\" and "/" separate, a drive prefix such as "C:" is dropped, and
// trailing separators and "." pieces are ignored. A final piece that is empty, "." or ".." is
// refused, while "..." is an ordinary name.
TEST(FinalComponent, AcceptedAndRefusedNames) {
    struct Case {
        std::string_view in;
        std::optional<std::string> want;
    };
    // The last case is built with an explicit length of 7 so the embedded NUL byte is kept. A
    // plain literal would stop at the NUL, and the test requires such a name to be refused.
    const Case cases[] = {
        {"A.nc1", "A.nc1"},
        {"sous\\A.nc1", "A.nc1"},
        {"../A.nc1", "A.nc1"},
        {"C:A.nc1", "A.nc1"},
        {"A.nc1/", "A.nc1"},
        {"./A.nc1", "A.nc1"},
        {"A.nc1/.", "A.nc1"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"x/..", std::nullopt},
        {"C:", std::nullopt},
        {"C:\\", std::nullopt},
        {"C:.", std::nullopt},
        {"\\", std::nullopt},
        // Names that try to leave the chosen folder keep only their last piece.
        {"..\\..\\etc\\passwd", "passwd"},
        {"/etc/cron.d/job", "job"},
        {"C:/Users/x/A.nc1", "A.nc1"},
        {".\\.", std::nullopt},
        {"...", "..."},
        // UNC: server and share are the prefix; with no share there is no prefix at all.
        {"\\\\serveur\\partage\\A.nc1", "A.nc1"},
        {"//serveur/partage/A.nc1", "A.nc1"},
        {"\\\\serveur\\partage", std::nullopt},
        {"\\\\serveur", "serveur"},
        // Device prefix.
        {"\\\\.\\COM1", std::nullopt},
        {"\\\\.\\COM1\\A.nc1", "A.nc1"},
        // Verbatim prefixes: only "\" separates, "." pieces stay.
        {"\\\\?\\C:\\barres\\A.nc1", "A.nc1"},
        {"\\\\?\\C:", std::nullopt},
        {"\\\\?\\C:\\barres\\.", std::nullopt},
        {"\\\\?\\A.nc1", std::nullopt},
        {"\\\\?\\pfx\\A.nc1", "A.nc1"},
        {"\\\\?\\UNC\\serveur\\partage\\A.nc1", "A.nc1"},
        {"\\\\?\\UNC\\serveur\\partage", std::nullopt},
        {"\\\\?\\pfx\\..", std::nullopt},
        // Behind a verbatim prefix "/" is no separator, but here it is one: refused.
        {"\\\\?\\pfx\\a/../../etc", std::nullopt},
        // With a slash among its first four characters the prefix is a UNC one.
        {"//?/x", std::nullopt},
        {"//?/x/A.nc1", "A.nc1"},
        {std::string_view("a\0b.nc1", 7), std::nullopt},
    };
    // SCOPED_TRACE adds the input to any failure message, so a failing case names itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.in));
        EXPECT_EQ(finalComponent(c.in), c.want);
    }
}

// Both texts use "\r\n", and csv starts with three non-ASCII bytes. Reading back identical bytes
// shows the save neither translates line endings nor strips a leading sequence. Empty content must
// still produce a file of size zero, and the listing must show no stray entry.
TEST(SaveFile, BytesWrittenExactly) {
    TempDir dir;
    // The literal is split because a hex escape takes every following hex digit, so "\xBF"
    // directly followed by "B" would be read as one longer escape.
    const std::string csv = "\xEF\xBB\xBF"
                            "Barre;N°\r\n1;2";
    const std::string nc1 = "ST\r\n** bar\r\n  NEST_A\r\nEN\r\n";
    saveFile(in(dir, "r.csv"), csv);
    saveFile(in(dir, "b.nc1"), nc1);
    saveFile(in(dir, "vide.nc1"), "");
    EXPECT_EQ(readFile(dir.file("r.csv")), csv);
    EXPECT_EQ(readFile(dir.file("r.csv")).substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(readFile(dir.file("b.nc1")), nc1);
    EXPECT_EQ(fs::file_size(dir.file("vide.nc1")), 0u);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"b.nc1", "r.csv", "vide.nc1"}));
}

// The old file is 10000 bytes and the new one is 8. If the save wrote over the old bytes without
// truncating, a tail of 'x' would remain, and the exact comparison catches it.
TEST(SaveFile, ReplacesALongerFileWithoutTail) {
    TempDir dir;
    writeFile(dir.file("A.nc1"), std::string(10000, 'x'));
    saveFile(in(dir, "A.nc1"), "ST\r\nEN\r\n");
    EXPECT_EQ(readFile(dir.file("A.nc1")), "ST\r\nEN\r\n");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"A.nc1"});
}

// Two failures are tested: a parent folder that does not exist, and a folder sitting at the target
// path. Each message is the French lead, the path exactly as given, and systemErrorText of the
// platform's code from test support. The folder must survive, and no other entry may appear.
TEST(SaveFile, FailuresNameThePathAndTheSystemError) {
    TempDir dir;
    const std::string missing = in(dir, "absent") + PATH_SEP + "A.nc1";
    EXPECT_THROW_MSG(saveFile(missing, "x"), Error,
                     "Écriture impossible (" + missing + ") : " + systemErrorText(NO_SUCH_FOLDER));

    fs::create_directory(dir.file("dossier.nc1"));
    const std::string folder = in(dir, "dossier.nc1");
    EXPECT_THROW_MSG(saveFile(folder, "x"), Error,
                     "Écriture impossible (" + folder + ") : " + systemErrorText(FOLDER_IN_THE_WAY));
    EXPECT_TRUE(fs::is_directory(dir.file("dossier.nc1")));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"dossier.nc1"});
}

// Names containing "\", "/" or ".." are cut to their last piece. So "sous\B.nc1" replaces the
// existing longer B.nc1, and "../C.nc1" lands inside d, not in its parent. The returned paths
// follow input order, and an empty list returns an empty vector.
TEST(SaveInFolder, WritesInOrderAndReplacesSameNames) {
    TempDir dir;
    writeFile(dir.file("B.nc1"), "ancien B, plus long que le nouveau");
    const std::string d = utf8(dir.path());
    const auto paths = saveInFolder(d, {{"A.nc1", "a"}, {"sous\\B.nc1", "b"}, {"../C.nc1", "c"}});
    EXPECT_EQ(paths, (std::vector<std::string>{in(dir, "A.nc1"), in(dir, "B.nc1"), in(dir, "C.nc1")}));
    EXPECT_EQ(readFile(dir.file("A.nc1")), "a");
    EXPECT_EQ(readFile(dir.file("B.nc1")), "b");
    EXPECT_EQ(readFile(dir.file("C.nc1")), "c");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"A.nc1", "B.nc1", "C.nc1"}));
    EXPECT_TRUE(saveInFolder(d, {}).empty());
    // A folder given with its final separator gets no second one.
    EXPECT_EQ(saveInFolder(d + PATH_SEP, {{"D.nc1", "d"}}), std::vector<std::string>{in(dir, "D.nc1")});
}

// B_B1 is written, B_B2 fails on the folder, and B_B3 is never attempted, so writing stops at the
// first failure instead of skipping past it. A refused name stops the batch the same way, and its
// message quotes the name as given. A missing folder is not created: the error names the first
// file's path.
TEST(SaveInFolder, StopsAtTheFirstFailure) {
    TempDir dir;
    fs::create_directory(dir.file("B_B2.nc1")); // a folder in the way of the second bar
    const std::string d = utf8(dir.path());
    EXPECT_THROW_MSG(
        saveInFolder(d, {{"B_B1.nc1", "un"}, {"B_B2.nc1", "deux"}, {"B_B3.nc1", "trois"}}), Error,
        "Écriture impossible (" + in(dir, "B_B2.nc1") + ") : " + systemErrorText(FOLDER_IN_THE_WAY));
    EXPECT_EQ(readFile(dir.file("B_B1.nc1")), "un");
    EXPECT_FALSE(fs::exists(dir.file("B_B3.nc1")));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"B_B1.nc1", "B_B2.nc1"}));

    EXPECT_THROW_MSG(saveInFolder(d, {{"C1.nc1", "c"}, {"x/..", "?"}, {"C3.nc1", "c"}}), Error,
                     "Nom de fichier invalide : x/..");
    EXPECT_EQ(readFile(dir.file("C1.nc1")), "c");
    EXPECT_FALSE(fs::exists(dir.file("C3.nc1")));

    const std::string missing = in(dir, "absent");
    EXPECT_THROW_MSG(saveInFolder(missing, {{"A.nc1", "a"}}), Error,
                     "Écriture impossible (" + missing + PATH_SEP +
                         "A.nc1) : " + systemErrorText(NO_SUCH_FOLDER));
}

// One call builds the whole a/b/c chain. Repeating it, adding a trailing separator, or calling it
// on the existing root must neither fail nor touch the file already there.
TEST(MakeFolders, MakesWhatIsMissingAndKeepsWhatExists) {
    TempDir dir;
    writeFile(dir.file("gardé.txt"), "x");
    const std::string deep = in(dir, "a") + PATH_SEP + "b" + PATH_SEP + "c";
    makeFolders(deep);
    EXPECT_TRUE(fs::is_directory(dir.file("a") / "b" / "c"));
    // Again, and with a final separator: nothing changes and nothing fails.
    makeFolders(deep + PATH_SEP);
    makeFolders(utf8(dir.path()));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a", "gardé.txt"}));
    EXPECT_EQ(readFile(dir.file("gardé.txt")), "x");
    // Files can then be saved into it.
    EXPECT_EQ(saveInFolder(deep, {{"A.nc1", "a"}}), std::vector<std::string>{deep + PATH_SEP + "A.nc1"});
}

// Both the file itself and a folder path running through it must fail. The message names the
// folder that was asked for, not the file in the way, and the file's content stays intact.
TEST(MakeFolders, AFileInTheWayIsNamed) {
    TempDir dir;
    writeFile(dir.file("sortie"), "un fichier, pas un dossier");
    for (const std::string& folder : {in(dir, "sortie"), in(dir, "sortie") + PATH_SEP + "barres"}) {
        SCOPED_TRACE(folder);
        EXPECT_THROW_MSG(makeFolders(folder), Error,
                         "Création du dossier impossible (" + folder +
                             ") : " + systemErrorText(FILE_IN_THE_WAY));
    }
    EXPECT_EQ(readFile(dir.file("sortie")), "un fichier, pas un dossier");
}

// The project folder is also missing, so both levels are made. Each returned path is the project,
// the group folder and the file name joined by PATH_SEP. The second group goes into an existing
// IPE100 folder, where ancien.txt must remain and the first group's files stay untouched.
TEST(SaveInSubFolder, GroupFoldersMadeWhereMissingAndKeptWhereThere) {
    TempDir dir;
    const std::string project = in(dir, "projet"); // missing too: made with its group's folder
    EXPECT_EQ(saveInSubFolder(project, "HEA200_S355", {{"B_B1.nc1", "un"}, {"B_B2.nc1", "deux"}}),
              (std::vector<std::string>{project + PATH_SEP + "HEA200_S355" + PATH_SEP + "B_B1.nc1",
                                        project + PATH_SEP + "HEA200_S355" + PATH_SEP + "B_B2.nc1"}));
    fs::create_directory(dir.file("projet/IPE100"));
    writeFile(dir.file("projet/IPE100/ancien.txt"), "gardé");
    saveInSubFolder(project, "IPE100", {{"B_B1.nc1", "trois"}});
    EXPECT_EQ(readFile(dir.file("projet/HEA200_S355/B_B2.nc1")), "deux");
    EXPECT_EQ(namesIn(dir.file("projet/IPE100")), (std::vector<std::string>{"B_B1.nc1", "ancien.txt"}));
    EXPECT_EQ(namesIn(dir.file("projet")), (std::vector<std::string>{"HEA200_S355", "IPE100"}));
}

TEST(SaveInSubFolder, RefusedNamesAndFoldersMakeNothing) {
    TempDir dir;
    const std::string d = utf8(dir.path());
    // File names are cut to their last piece, but a sub-folder name containing any separator is
    // refused outright, even a trailing one as in "x/". Nothing may be made in d.
    for (const char* sub : {"", ".", "..", "a/b", "a\\b", "C:", "x/"}) {
        SCOPED_TRACE(sub);
        EXPECT_THROW_MSG(saveInSubFolder(d, sub, {{"A.nc1", "a"}}), Error,
                         std::string("Nom de dossier invalide : ") + sub);
    }
    EXPECT_TRUE(namesIn(dir.path()).empty());

    // A file where the group's folder should be.
    writeFile(dir.file("HEA200"), "pas un dossier");
    // Only the lead and the presence of " (os error " are checked here, not the exact system text.
    const std::string message = korvane::test::thrownMessage<Error>([&] {
        saveInSubFolder(d, "HEA200", {{"A.nc1", "a"}});
    });
    const std::string lead = "Création du dossier impossible (" + in(dir, "HEA200") + ") : ";
    EXPECT_EQ(message.substr(0, lead.size()), lead) << message;
    EXPECT_NE(message.find(" (os error "), std::string::npos) << message;
    EXPECT_EQ(readFile(dir.file("HEA200")), "pas un dossier");
}

// The test builds forty groups of three files, and each file's content names its group and number;
// for example, G7's second file holds "G7-2".
TEST(SaveInSubFolders, EveryGroupWrittenInOrderAndTheFirstFailureReported) {
    TempDir dir;
    const std::string d = utf8(dir.path());
    std::vector<korvane::save::SubFolderFiles> groups;
    for (int g = 0; g < 40; ++g) {
        korvane::save::SubFolderFiles& group = groups.emplace_back();
        group.subFolder = "G" + std::to_string(g);
        for (int b = 1; b <= 3; ++b)
            group.files.emplace_back("B" + std::to_string(b) + ".nc1",
                                     group.subFolder + "-" + std::to_string(b));
    }
    // Folders in the way of G7's second bar and of G30's first: G7 stops there, G30 writes
    // nothing, every other group is whole.
    fs::create_directories(dir.file("G7/B2.nc1"));
    fs::create_directories(dir.file("G30/B1.nc1"));
    // saveInSubFolders does not throw here. It returns one path list per group in input order plus
    // the message of the first failure, and it keeps writing later groups after one fails.
    const auto saved = korvane::save::saveInSubFolders(d, groups);
    // This is an ASSERT so the index checks below never read past the end of paths.
    ASSERT_EQ(saved.paths.size(), 40u);
    const std::string g7 = d + PATH_SEP + "G7" + PATH_SEP;
    // G7 keeps only B1: B2 failed on the folder and B3 was not tried, as checked below.
    EXPECT_EQ(saved.paths[7], std::vector<std::string>{g7 + "B1.nc1"});
    EXPECT_TRUE(saved.paths[30].empty());
    // The error names G7 even though G30 also failed, so only the first failure is reported.
    EXPECT_EQ(saved.error, "Écriture impossible (" + g7 + "B2.nc1) : " + systemErrorText(FOLDER_IN_THE_WAY));
    EXPECT_FALSE(fs::exists(dir.file("G7/B3.nc1")));
    // The sampled groups are the first group, the one right after G7, the one just before G30, and
    // the last.
    for (int g : {0, 8, 29, 39}) {
        SCOPED_TRACE(g);
        const std::string folder = d + PATH_SEP + "G" + std::to_string(g) + PATH_SEP;
        EXPECT_EQ(saved.paths[static_cast<std::size_t>(g)],
                  (std::vector<std::string>{folder + "B1.nc1", folder + "B2.nc1", folder + "B3.nc1"}));
        EXPECT_EQ(readFile(dir.file("G" + std::to_string(g) + "/B3.nc1")), "G" + std::to_string(g) + "-3");
    }
    // An empty group list reports no error.
    EXPECT_FALSE(korvane::save::saveInSubFolders(d, {}).error);
}
