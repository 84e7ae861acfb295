#include <save/save.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <core/error.h>
#include "support/test_support.h"

namespace fs = std::filesystem;
using korvane::Error;
using korvane::save::finalComponent;
using korvane::save::joinPath;
using korvane::save::saveFile;
using korvane::save::saveInFolder;
using korvane::save::systemErrorText;
using korvane::test::readFile;
using korvane::test::TempDir;
using korvane::test::writeFile;

namespace {

// Runs `f` and returns the message of the korvane::Error it throws ("" when none).
template <class F>
std::string errorOf(F&& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(FinalComponent, AcceptedAndRefusedNames) {
    struct Case {
        std::string_view in;
        std::optional<std::string> want;
    };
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
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.in));
        EXPECT_EQ(finalComponent(c.in), c.want);
    }
}

TEST(JoinPath, OneSeparatorNeverDoubled) {
    EXPECT_EQ(joinPath("/tmp/barres", "A.nc1"), "/tmp/barres/A.nc1");
    EXPECT_EQ(joinPath("/tmp/barres/", "A.nc1"), "/tmp/barres/A.nc1");
    EXPECT_EQ(joinPath("/", "A.nc1"), "/A.nc1");
    EXPECT_EQ(joinPath("", "A.nc1"), "A.nc1");
}

TEST(SystemErrorText, SystemWordingAndCode) {
    EXPECT_EQ(systemErrorText(2), "No such file or directory (os error 2)");
    EXPECT_EQ(systemErrorText(28), "No space left on device (os error 28)");
    EXPECT_EQ(systemErrorText(21), "Is a directory (os error 21)");
}

TEST(SaveFile, BytesWrittenExactly) {
    TempDir dir;
    const std::string csv = "\xEF\xBB\xBF"
                            "Barre;N°\r\n1;2";
    const std::string nc1 = "ST\r\n** bar\r\n  NEST_A\r\nEN\r\n";
    saveFile(dir.file("r.csv").string(), csv);
    saveFile(dir.file("b.nc1").string(), nc1);
    saveFile(dir.file("vide.nc1").string(), "");
    EXPECT_EQ(readFile(dir.file("r.csv")), csv);
    EXPECT_EQ(readFile(dir.file("r.csv")).substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(readFile(dir.file("b.nc1")), nc1);
    EXPECT_EQ(fs::file_size(dir.file("vide.nc1")), 0u);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"b.nc1", "r.csv", "vide.nc1"}));
}

TEST(SaveFile, ReplacesLongerFileWithoutTailAndKeepsItsPermissions) {
    TempDir dir;
    const auto target = dir.file("A.nc1");
    writeFile(target, std::string(10000, 'x'));
    ::chmod(target.c_str(), 0640);
    saveFile(target.string(), "ST\r\nEN\r\n");
    EXPECT_EQ(readFile(target), "ST\r\nEN\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"A.nc1"});
}

TEST(SaveFile, ThroughALinkReplacesTheLinkedFile) {
    TempDir dir;
    writeFile(dir.file("vrai.nc1"), "ancien contenu plus long");
    fs::create_symlink("vrai.nc1", dir.file("lien.nc1"));
    saveFile(dir.file("lien.nc1").string(), "neuf");
    EXPECT_TRUE(fs::is_symlink(dir.file("lien.nc1")));
    EXPECT_EQ(readFile(dir.file("vrai.nc1")), "neuf");
}

TEST(SaveFile, SpecialFilesAreWrittenInPlaceNotReplaced) {
    saveFile("/dev/null", "contenu");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    if (fs::exists("/dev/full")) {
        EXPECT_EQ(errorOf([] { saveFile("/dev/full", "contenu"); }),
                  "Écriture impossible (/dev/full) : No space left on device (os error 28)");
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
}

TEST(SaveFile, FailuresNameThePathAndTheSystemError) {
    TempDir dir;
    const std::string missing = (dir.path() / "absent" / "A.nc1").string();
    EXPECT_EQ(errorOf([&] { saveFile(missing, "x"); }),
              "Écriture impossible (" + missing + ") : No such file or directory (os error 2)");

    fs::create_directory(dir.file("dossier.nc1"));
    const std::string folder = dir.file("dossier.nc1").string();
    EXPECT_EQ(errorOf([&] { saveFile(folder, "x"); }),
              "Écriture impossible (" + folder + ") : Is a directory (os error 21)");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"dossier.nc1"});
}

TEST(SaveInFolder, WritesInOrderAndReplacesSameNames) {
    TempDir dir;
    writeFile(dir.file("B.nc1"), "ancien B, plus long que le nouveau");
    const auto paths =
        saveInFolder(dir.path().string(), {{"A.nc1", "a"}, {"sous\\B.nc1", "b"}, {"../C.nc1", "c"}});
    const std::string d = dir.path().string();
    EXPECT_EQ(paths, (std::vector<std::string>{d + "/A.nc1", d + "/B.nc1", d + "/C.nc1"}));
    EXPECT_EQ(readFile(dir.file("A.nc1")), "a");
    EXPECT_EQ(readFile(dir.file("B.nc1")), "b");
    EXPECT_EQ(readFile(dir.file("C.nc1")), "c");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"A.nc1", "B.nc1", "C.nc1"}));
    EXPECT_TRUE(saveInFolder(d, {}).empty());
    // A folder given with its final separator gets no second one.
    EXPECT_EQ(saveInFolder(d + "/", {{"D.nc1", "d"}}), std::vector<std::string>{d + "/D.nc1"});
}

TEST(SaveInFolder, StopsAtTheFirstFailure) {
    TempDir dir;
    fs::create_directory(dir.file("B_B2.nc1")); // a folder in the way of the second bar
    const std::string d = dir.path().string();
    EXPECT_EQ(errorOf([&] {
                  saveInFolder(d, {{"B_B1.nc1", "un"}, {"B_B2.nc1", "deux"}, {"B_B3.nc1", "trois"}});
              }),
              "Écriture impossible (" + d + "/B_B2.nc1) : Is a directory (os error 21)");
    EXPECT_EQ(readFile(dir.file("B_B1.nc1")), "un");
    EXPECT_FALSE(fs::exists(dir.file("B_B3.nc1")));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"B_B1.nc1", "B_B2.nc1"}));

    EXPECT_EQ(errorOf([&] {
                  saveInFolder(d, {{"C1.nc1", "c"}, {"x/..", "?"}, {"C3.nc1", "c"}});
              }),
              "Nom de fichier invalide : x/..");
    EXPECT_EQ(readFile(dir.file("C1.nc1")), "c");
    EXPECT_FALSE(fs::exists(dir.file("C3.nc1")));

    const std::string missing = d + "/absent";
    EXPECT_EQ(errorOf([&] {
                  saveInFolder(missing, {{"A.nc1", "a"}});
              }),
              "Écriture impossible (" + missing + "/A.nc1) : No such file or directory (os error 2)");
}

// A full disk: a tmpfs of 64 KiB. Needs the right to mount, which tests run as root have.
class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        m_mount = m_dir.file("petit");
        fs::create_directory(m_mount);
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small tmpfs needs root";
        if (::mount("tmpfs", m_mount.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << systemErrorText(errno);
        m_mounted = true;
    }
    void TearDown() override {
        if (m_mounted)
            ::umount(m_mount.c_str());
    }

    TempDir m_dir;
    fs::path m_mount;
    bool m_mounted = false;
};

TEST_F(FullDisk, FailedWriteLeavesEarlierFilesAndNoTemporaryFile) {
    const std::string d = m_mount.string();
    const std::string big(200 * 1024, 'x');
    EXPECT_EQ(errorOf([&] {
                  saveInFolder(d, {{"A.nc1", "premier"}, {"B.nc1", big}, {"C.nc1", "c"}});
              }),
              "Écriture impossible (" + d + "/B.nc1) : No space left on device (os error 28)");
    EXPECT_EQ(readFile(m_mount / "A.nc1"), "premier");
    EXPECT_EQ(namesIn(m_mount), std::vector<std::string>{"A.nc1"});
}

TEST_F(FullDisk, FailedWriteKeepsThePreviousFileWhole) {
    const auto target = m_mount / "A.nc1";
    saveFile(target.string(), "programme valide\r\n");
    EXPECT_EQ(errorOf([&] { saveFile(target.string(), std::string(200 * 1024, 'x')); }),
              "Écriture impossible (" + target.string() + ") : No space left on device (os error 28)");
    EXPECT_EQ(readFile(target), "programme valide\r\n");
    EXPECT_EQ(namesIn(m_mount), std::vector<std::string>{"A.nc1"});
}
