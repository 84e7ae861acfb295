// Saving on Linux and other POSIX systems: "/" joins, strerror's texts, owners and
// permissions carried over, links, device files and a full disk.

#include <save/save.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <core/error.h>
#include "support/test_support.h"

namespace fs = std::filesystem;
using korvane::Error;
using korvane::save::joinPath;
using korvane::save::saveFile;
using korvane::save::saveInFolder;
using korvane::save::systemErrorText;
using korvane::test::readFile;
using korvane::test::TempDir;
using korvane::test::writeFile;

namespace {

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The cases show that joinPath adds "/" only when the folder does not already end in one:
// "/tmp/barres/" and "/" get no second slash, and an empty folder yields the bare name rather than
// "/A.nc1".
TEST(JoinPath, OneSlashNeverDoubled) {
    EXPECT_EQ(joinPath("/tmp/barres", "A.nc1"), "/tmp/barres/A.nc1");
    EXPECT_EQ(joinPath("/tmp/barres/", "A.nc1"), "/tmp/barres/A.nc1");
    EXPECT_EQ(joinPath("/", "A.nc1"), "/A.nc1");
    EXPECT_EQ(joinPath("", "A.nc1"), "A.nc1");
}

// Each text is the system's message for the code followed by " (os error N)", so these exact
// strings hold only where the C library words these codes this way.
TEST(SystemErrorText, SystemWordingAndCode) {
    EXPECT_EQ(systemErrorText(2), "No such file or directory (os error 2)");
    EXPECT_EQ(systemErrorText(28), "No space left on device (os error 28)");
    EXPECT_EQ(systemErrorText(21), "Is a directory (os error 21)");
}

// The old file is 10000 bytes with mode 0640. Only the low twelve mode bits (permissions plus
// setuid, setgid and sticky) are compared, so the file-type bits in st_mode do not affect the
// check.
TEST(SaveFile, ReplacedFileKeepsItsPermissions) {
    TempDir dir;
    const auto target = dir.file("A.nc1");
    writeFile(target, std::string(10000, 'x'));
    ::chmod(target.c_str(), 0640);
    saveFile(target.string(), "ST\r\nEN\r\n");
    EXPECT_EQ(readFile(target), "ST\r\nEN\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(SaveFile, ReadOnlyTargetRefusedAndKept) {
    // Root passes permission checks, so the EACCES refusal this test expects would not happen and
    // the test is skipped.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    TempDir dir;
    const auto target = dir.file("A.nc1");
    writeFile(target, "programme valide\r\n");
    ::chmod(target.c_str(), 0444);
    EXPECT_THROW_MSG(saveFile(target.string(), "neuf"), Error,
                     "Écriture impossible (" + target.string() + ") : " + systemErrorText(EACCES));
    EXPECT_EQ(readFile(target), "programme valide\r\n");
}

// The link is relative, so it resolves against its own folder. After the save the link must still
// be a link and its target must hold the new, shorter text, so the save goes through the link
// rather than replacing it.
TEST(SaveFile, ThroughALinkReplacesTheLinkedFile) {
    TempDir dir;
    writeFile(dir.file("vrai.nc1"), "ancien contenu plus long");
    fs::create_symlink("vrai.nc1", dir.file("lien.nc1"));
    saveFile(dir.file("lien.nc1").string(), "neuf");
    EXPECT_TRUE(fs::is_symlink(dir.file("lien.nc1")));
    EXPECT_EQ(readFile(dir.file("vrai.nc1")), "neuf");
}

// Checking that /dev/null and /dev/full remain character devices shows the bytes went into the
// device and no regular file took its place. /dev/full fails every write with ENOSPC, which gives
// a full-disk error without mounting anything.
TEST(SaveFile, SpecialFilesAreWrittenInPlaceNotReplaced) {
    saveFile("/dev/null", "contenu");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    if (fs::exists("/dev/full")) {
        EXPECT_THROW_MSG(saveFile("/dev/full", "contenu"), Error,
                         "Écriture impossible (/dev/full) : No space left on device (os error 28)");
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
}

// A full disk: a tmpfs of 64 KiB. Needs the right to mount, which tests run as root have.
class FullDisk : public ::testing::Test {
protected:
    // m_mounted becomes true only after mount succeeds, so a skipped SetUp leaves TearDown nothing
    // to unmount.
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

    // gtest runs TearDown before the fixture's members are destroyed, so the tmpfs is unmounted
    // before the temporary folder goes away.
    TempDir m_dir;
    fs::path m_mount;
    bool m_mounted = false;
};

// 200 KiB cannot fit in 64 KiB, so B.nc1 fails. A.nc1 stays written and C.nc1 is never tried. The
// listing holds only A.nc1, so nothing of B's attempt is left on disk.
TEST_F(FullDisk, FailedWriteLeavesEarlierFilesAndNoTemporaryFile) {
    const std::string d = m_mount.string();
    const std::string big(200 * 1024, 'x');
    EXPECT_THROW_MSG(saveInFolder(d, {{"A.nc1", "premier"}, {"B.nc1", big}, {"C.nc1", "c"}}), Error,
                     "Écriture impossible (" + d + "/B.nc1) : No space left on device (os error 28)");
    EXPECT_EQ(readFile(m_mount / "A.nc1"), "premier");
    EXPECT_EQ(namesIn(m_mount), std::vector<std::string>{"A.nc1"});
}

// The first save fits. The second, at 200 KiB, fails with ENOSPC, and the old content must remain
// byte for byte with no second entry beside it.
TEST_F(FullDisk, FailedWriteKeepsThePreviousFileWhole) {
    const auto target = m_mount / "A.nc1";
    saveFile(target.string(), "programme valide\r\n");
    EXPECT_THROW_MSG(saveFile(target.string(), std::string(200 * 1024, 'x')), Error,
                     "Écriture impossible (" + target.string() + ") : No space left on device (os error 28)");
    EXPECT_EQ(readFile(target), "programme valide\r\n");
    EXPECT_EQ(namesIn(m_mount), std::vector<std::string>{"A.nc1"});
}
