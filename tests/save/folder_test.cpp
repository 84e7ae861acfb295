// Listing a project folder: nested folders in natural order, other files set aside, links
// that loop, folders that cannot be read, and a listing stopped at its limit.

#include <save/folder.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "support/test_support.h"

namespace fs = std::filesystem;
using korvane::save::isFolder;
using korvane::save::listPieceFiles;
using korvane::test::TempDir;
using korvane::test::utf8;
using korvane::test::writeFile;

namespace {

// The piece files' paths relative to `root`, with "/" between folders.
std::vector<std::string> relative(const std::vector<std::string>& paths, const fs::path& root) {
    // Listing paths come back absolute, in UTF-8. Making them relative to root, with "/"
    // separators, lets one expected list serve every platform.
    std::vector<std::string> out;
    for (const std::string& p : paths)
        out.push_back(utf8(korvane::test::fromUtf8(p).lexically_relative(root).generic_u8string()));
    return out;
}

// Ignored entries are relative paths in the platform's own separators, so on Windows the expected
// entries get backslashes.
std::string native(std::string path) {
#ifdef _WIN32
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
#endif
    return path;
}

// Parent folders are created first, so any nested path can be touched, and the file gets non-empty
// regular content.
void touch(const TempDir& dir, const std::string& relativePath) {
    const fs::path p = dir.path() / korvane::test::fromUtf8(relativePath);
    fs::create_directories(p.parent_path());
    writeFile(p, "ST\r\n");
}

} // namespace

// Natural order compares digit runs as numbers (B9 before B10, P2 before P10) and ignores letter
// case ("a/…" before "HEA200/…"). Files in subfolders sort together with the root's files by their
// full relative paths. Files ending in .nc1, .nc or .NC count as piece files, but "x.nc1.bak" does
// not, and an empty folder like "sans_fichier" leaves no trace.
TEST(ListPieceFiles, NestedFoldersInNaturalOrderOtherFilesIgnored) {
    TempDir dir;
    for (const char* f :
         {"P10.nc1", "P2.nc1", "plan.pdf", "HEA200/B1.NC", "HEA200/notes.txt", "HEA200/B10.nc1",
          "HEA200/B9.nc1", "a/b/c/deep.nc1", "Z.nc", "vide/.keep", "Poutré 3.nc1", "x.nc1.bak"})
        touch(dir, f);
    fs::create_directories(dir.file("sans_fichier"));

    const auto listing = listPieceFiles(utf8(dir.path()));
    EXPECT_EQ(relative(listing.pieceFiles, dir.path()),
              (std::vector<std::string>{"a/b/c/deep.nc1", "HEA200/B1.NC", "HEA200/B9.nc1", "HEA200/B10.nc1",
                                        "P2.nc1", "P10.nc1", "Poutré 3.nc1", "Z.nc"}));
    std::vector<std::string> ignoredWant;
    for (const char* f : {"HEA200/notes.txt", "plan.pdf", "vide/.keep", "x.nc1.bak"})
        ignoredWant.push_back(native(f));
    EXPECT_EQ(listing.ignored, ignoredWant);
    EXPECT_TRUE(listing.problems.empty());
    // The paths are the folder given followed by the names: ready to be read.
    EXPECT_EQ(listing.pieceFiles[4], utf8(dir.path() / "P2.nc1"));
}

TEST(ListPieceFiles, NotAFolder) {
    TempDir dir;
    touch(dir, "A.nc1");
    // An absent path, a regular file and an empty string each yield no files and one "Dossier
    // introuvable" problem that repeats the path as given.
    for (const std::string& path : {utf8(dir.file("absent")), utf8(dir.file("A.nc1")), std::string()}) {
        SCOPED_TRACE(path);
        const auto listing = listPieceFiles(path);
        EXPECT_TRUE(listing.pieceFiles.empty());
        EXPECT_EQ(listing.problems, std::vector<std::string>{"Dossier introuvable : " + path});
        EXPECT_FALSE(isFolder(path));
    }
    EXPECT_TRUE(isFolder(utf8(dir.path())));
}

TEST(ListPieceFiles, ThousandsOfFilesListedAndALimitStopsTheWalk) {
    TempDir dir;
    for (int i = 1; i <= 3000; ++i)
        touch(dir, "lot/P" + std::to_string(i) + ".nc1");
    const auto all = listPieceFiles(utf8(dir.path()));
    ASSERT_EQ(all.pieceFiles.size(), 3000u);
    // Natural order holds at scale: P9, P10 and P3000 sit at indexes 8, 9 and 2999.
    EXPECT_EQ(relative({all.pieceFiles[8], all.pieceFiles[9], all.pieceFiles[2999]}, dir.path()),
              (std::vector<std::string>{"lot/P9.nc1", "lot/P10.nc1", "lot/P3000.nc1"}));
    EXPECT_TRUE(all.problems.empty());

    // 1 folder and 999 files counted: the walk stops before sorting the lot's files.
    const auto cut = listPieceFiles(utf8(dir.path()), 1000);
    EXPECT_TRUE(cut.pieceFiles.empty());
    // The limit appears in the message with a space as thousands separator, and no partial list of
    // files is returned.
    EXPECT_EQ(cut.problems, std::vector<std::string>{"Dossier trop grand : " + utf8(dir.path()) +
                                                     " ; lecture arrêtée après 1 000 fichiers et dossiers."});
}

#ifndef _WIN32
// Links and permissions as POSIX systems have them.

TEST(ListPieceFiles, LinksFollowedOnceAndLoopsReported) {
    TempDir dir;
    touch(dir, "projet/HEA200/B1.nc1");
    touch(dir, "commun/C1.nc1");
    fs::create_directory_symlink(dir.file("projet"), dir.file("projet/HEA200/retour")); // back to an ancestor
    fs::create_directory_symlink(dir.file("projet/HEA200"), dir.file("projet/HEA200/moi")); // to itself
    fs::create_directory_symlink(dir.file("commun"), dir.file("projet/lien1"));
    fs::create_directory_symlink(dir.file("commun"), dir.file("projet/lien2")); // listed already
    fs::create_symlink(dir.file("absent.nc1"), dir.file("projet/mort.nc1"));    // dangling
    fs::create_symlink(dir.file("commun/C1.nc1"), dir.file("projet/C1bis.nc1"));

    // Links to the folder itself or to an ancestor are reported and not entered. A second link to
    // an already listed folder (lien2) is skipped without a problem. File links are listed under
    // their own names, even the dangling mort.nc1.
    const std::string root = utf8(dir.file("projet"));
    const auto listing = listPieceFiles(root);
    EXPECT_EQ(relative(listing.pieceFiles, dir.file("projet")),
              (std::vector<std::string>{"C1bis.nc1", "HEA200/B1.nc1", "lien1/C1.nc1", "mort.nc1"}));
    EXPECT_EQ(listing.problems,
              (std::vector<std::string>{
                  "Lien en boucle ignoré : " + root + "/HEA200/moi mène à un dossier qui le contient.",
                  "Lien en boucle ignoré : " + root + "/HEA200/retour mène à un dossier qui le contient."}));
    EXPECT_TRUE(listing.ignored.empty());
}

TEST(ListPieceFiles, UnreadableFoldersReportedTheRestListed) {
    // Root is not held back by permission bits, so the unreadable folder cannot be set up.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    TempDir dir;
    touch(dir, "A.nc1");
    touch(dir, "ferme/B.nc1");
    touch(dir, "Z.nc1");
    // Removing every permission makes "ferme" unreadable. Owner rights come back right after the
    // listing, before any check, so TempDir can remove the folder.
    fs::permissions(dir.file("ferme"), fs::perms::none);
    const auto listing = listPieceFiles(utf8(dir.path()));
    fs::permissions(dir.file("ferme"), fs::perms::owner_all);
    EXPECT_EQ(relative(listing.pieceFiles, dir.path()), (std::vector<std::string>{"A.nc1", "Z.nc1"}));
    // The problem names the folder and the OS error text with its code; the folder's contents are
    // skipped while its siblings A and Z are still listed.
    EXPECT_EQ(listing.problems, std::vector<std::string>{"Dossier illisible (" + utf8(dir.file("ferme")) +
                                                         ") : Permission denied (os error 13)"});
}

TEST(ListPieceFiles, OnlyRegularFilesAreRead) {
    TempDir dir;
    touch(dir, "A.nc1");
    // Reading a pipe waits for a writer forever: it must never reach the reader.
    ASSERT_EQ(::mkfifo(utf8(dir.file("tube.nc1")).c_str(), 0600), 0);
    const auto listing = listPieceFiles(utf8(dir.path()));
    EXPECT_EQ(relative(listing.pieceFiles, dir.path()), std::vector<std::string>{"A.nc1"});
    EXPECT_EQ(listing.ignored, std::vector<std::string>{"tube.nc1"});
}
#endif
