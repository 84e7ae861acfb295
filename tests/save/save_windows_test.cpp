// Saving on Windows: "\" joins, drive, UNC and verbatim paths, names no code page can spell,
// paths past MAX_PATH, device names, read-only and locked targets, a full disk. The test sets
// up some of these conditions through the Win32 API itself (locks, long folders).
//
// Two cases need a place that the test cannot make on its own and are skipped without it:
//   KORVANE_UNC_SHARE   a writable share, as \\server\share
//   KORVANE_SMALL_DISK  a folder on a nearly empty volume of at most 64 KiB

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <save/save.h>
#include <save/system.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <core/error.h>
#include "support/test_support.h"

namespace fs = std::filesystem;
using korvane::Error;
using korvane::save::joinPath;
using korvane::save::readWholeFile;
using korvane::save::saveFile;
using korvane::save::saveInFolder;
using korvane::save::systemErrorText;
using korvane::test::fromUtf8;
using korvane::test::readFile;
using korvane::test::TempDir;
using korvane::test::utf8;
using korvane::test::writeFile;

namespace {

// Lists the names directly inside folder as UTF-8, sorted so comparisons do not depend on
// directory order.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(utf8(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// Always joins with "\", the form the expected paths and messages use here.
std::string in(const TempDir& dir, std::string_view name) {
    return utf8(dir.path()) + "\\" + std::string(name);
}

// Builds the message a failed save should throw for path from a Win32 error code, cast to int
// because systemErrorText takes an int.
std::string writeError(const std::string& path, DWORD code) {
    return "Écriture impossible (" + path + ") : " + systemErrorText(static_cast<int>(code));
}

// Wine's ReplaceFileW puts the new file in place without the old one's attributes; Windows
// carries them over.
bool underWine() {
    // Wine's ntdll exports wine_get_version and Windows' ntdll does not, so finding that export
    // tells the two apart. GetModuleHandleW loads nothing; it only looks up the ntdll module
    // already in the process.
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

std::string env(const char* name) {
    // An unset variable gives "", which the tests take as the signal to skip.
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

// joinPath adds "\" only when the folder does not already end in a separator of either kind, and
// it adds nothing to an empty folder or a bare drive. So "C:/barres" gets "\" while "C:/barres/"
// keeps its "/".
TEST(JoinPath, OneBackslashNeverDoubled) {
    struct Case {
        std::string_view folder, want;
    };
    const Case cases[] = {
        {"C:\\barres", "C:\\barres\\A.nc1"},
        {"C:\\barres\\", "C:\\barres\\A.nc1"},
        {"C:/barres/", "C:/barres/A.nc1"},
        {"C:/barres", "C:/barres\\A.nc1"},
        // A drive root, and a bare drive: its current folder.
        {"D:\\", "D:\\A.nc1"},
        {"d:", "d:A.nc1"},
        {"\\\\serveur\\partage", "\\\\serveur\\partage\\A.nc1"},
        {"\\\\serveur\\partage\\", "\\\\serveur\\partage\\A.nc1"},
        {"\\\\?\\C:\\barres", "\\\\?\\C:\\barres\\A.nc1"},
        {"", "A.nc1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder));
        EXPECT_EQ(joinPath(c.folder, "A.nc1"), c.want);
    }
}

// The system texts depend on the language, so only their shape is checked: a message, then " (os
// error N)" with the decimal code. The message must fit on one line, must not end in a space, and
// must not be an "Unknown error" fallback.
TEST(SystemErrorText, SystemMessageOnOneLineAndTheCode) {
    for (DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
                       ERROR_SHARING_VIOLATION, ERROR_DISK_FULL, ERROR_INVALID_NAME}) {
        SCOPED_TRACE(code);
        const std::string text = systemErrorText(static_cast<int>(code));
        const std::string tail = " (os error " + std::to_string(code) + ")";
        ASSERT_GT(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        const std::string message = text.substr(0, text.size() - tail.size());
        EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
        EXPECT_NE(message.back(), ' ');
        EXPECT_EQ(message.find("Unknown error"), std::string::npos) << message;
    }
}

// The colon at index 1 shows the temporary folder is on a drive. The same folder is then reached
// with "/" separators, with a trailing "/", and with the verbatim "\\?\" prefix. saveInFolder
// returns the path in the separator style it was given, for example forward + "/B.nc1".
TEST(SaveFile, DriveLetterPathsWithEitherSeparator) {
    TempDir dir;
    const std::string d = utf8(dir.path());
    ASSERT_EQ(d[1], ':') << d;
    std::string forward = d;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    saveFile(forward + "/A.nc1", "a");
    EXPECT_EQ(readFile(dir.file("A.nc1")), "a");
    EXPECT_EQ(saveInFolder(forward + "/", {{"B.nc1", "b"}}), std::vector<std::string>{forward + "/B.nc1"});
    // The verbatim form of the same folder.
    saveFile("\\\\?\\" + d + "\\C.nc1", "c");
    EXPECT_EQ(readFile(dir.file("C.nc1")), "c");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"A.nc1", "B.nc1", "C.nc1"}));
}

// The process id in the name keeps concurrent runs on the same share apart. The file is saved,
// read back, replaced, read again, then removed.
TEST(SaveFile, UncShare) {
    const std::string share = env("KORVANE_UNC_SHARE");
    if (share.empty())
        GTEST_SKIP() << "KORVANE_UNC_SHARE names no share";
    const std::string name = "korvane-unc-" + std::to_string(::GetCurrentProcessId()) + ".nc1";
    const auto paths = saveInFolder(share, {{name, "ST\r\nEN\r\n"}});
    ASSERT_EQ(paths, std::vector<std::string>{share + "\\" + name});
    std::string bytes;
    EXPECT_TRUE(readWholeFile(paths.front(), bytes));
    EXPECT_EQ(bytes, "ST\r\nEN\r\n");
    saveFile(paths.front(), "neuf");
    EXPECT_TRUE(readWholeFile(paths.front(), bytes));
    EXPECT_EQ(bytes, "neuf");
    fs::remove(fromUtf8(paths.front()));
}

TEST(SaveFile, NamesNoCodePageSpells) {
    TempDir dir;
    // Greek, Chinese, Polish and an emoji (a surrogate pair in UTF-16) in one name.
    const std::string name = "Pièce-Ωβ-北京-ąę-\xF0\x9F\x94\xA9.nc1";
    // The name goes in as UTF-8. The listing and the read through fromUtf8 show it reached the
    // disk unchanged, and readWholeFile finds it from the same UTF-8 string.
    saveFile(in(dir, name), "ST\r\n");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{name});
    EXPECT_EQ(readFile(dir.path() / fromUtf8(name)), "ST\r\n");
    std::string bytes;
    EXPECT_TRUE(readWholeFile(in(dir, name), bytes));
    EXPECT_EQ(bytes, "ST\r\n");
    // Replaced in place, and into a folder of such a name.
    saveFile(in(dir, name), "EN\r\n");
    EXPECT_EQ(readFile(dir.path() / fromUtf8(name)), "EN\r\n");
    fs::create_directory(dir.path() / fromUtf8("Бары"));
    // The folder name is Cyrillic and the file name is CJK, so both the folder part and the name
    // part of the path must survive conversion.
    EXPECT_EQ(saveInFolder(in(dir, "Бары"), {{"東.nc1", "x"}}),
              std::vector<std::string>{in(dir, "Бары\\東.nc1")});
    EXPECT_EQ(readFile(dir.path() / fromUtf8("Бары") / fromUtf8("東.nc1")), "x");
}

// A folder chain longer than MAX_PATH, made and removed through the verbatim form.
class LongPath : public ::testing::Test {
protected:
    // Appends numbered levels until the UTF-8 path reaches 300 bytes, past MAX_PATH. Each level is
    // created through the verbatim form and recorded in m_levels so TearDown can remove the levels
    // deepest first.
    void SetUp() override {
        m_folder = utf8(m_dir.path());
        while (m_folder.size() < 300) {
            m_folder += "\\dossier-aux-noms-bien-longs-" + std::to_string(m_levels.size());
            m_levels.push_back(m_folder);
            const std::wstring wide = verbatim(m_folder);
            ASSERT_TRUE(::CreateDirectoryW(wide.c_str(), nullptr)) << ::GetLastError();
        }
    }
    // Files are deleted first, then the folders deepest first, because RemoveDirectoryW removes
    // only empty folders.
    void TearDown() override {
        for (const std::string& f : m_files)
            ::DeleteFileW(verbatim(f).c_str());
        for (auto it = m_levels.rbegin(); it != m_levels.rend(); ++it)
            ::RemoveDirectoryW(verbatim(*it).c_str());
    }

    // Prefixes "\\?\" to the wide form of the path, so the calls above can reach folders past
    // MAX_PATH.
    static std::wstring verbatim(const std::string& path) {
        const fs::path p = fromUtf8(path);
        return L"\\\\?\\" + p.wstring();
    }
    // Records the path before any save, so TearDown deletes the file even when a test stops
    // midway.
    std::string file(const std::string& name) {
        m_files.push_back(m_folder + "\\" + name);
        return m_files.back();
    }

    TempDir m_dir;
    std::string m_folder;
    std::vector<std::string> m_levels;
    std::vector<std::string> m_files;
};

// The target is over 300 characters long. Saving, replacing and a saveInFolder into m_folder must
// all work at that length, and saveInFolder must return the same path that file() built.
TEST_F(LongPath, SavedReplacedAndRead) {
    const std::string target = file("B_B1.nc1");
    ASSERT_GT(target.size(), 300u);
    saveFile(target, "premier");
    std::string bytes;
    ASSERT_TRUE(readWholeFile(target, bytes));
    EXPECT_EQ(bytes, "premier");
    saveFile(target, "second");
    ASSERT_TRUE(readWholeFile(target, bytes));
    EXPECT_EQ(bytes, "second");

    const std::string other = file("B_B2.nc1");
    EXPECT_EQ(saveInFolder(m_folder, {{"B_B2.nc1", "deux"}}), std::vector<std::string>{other});
    ASSERT_TRUE(readWholeFile(other, bytes));
    EXPECT_EQ(bytes, "deux");
}

// Even past MAX_PATH, a missing folder must report ERROR_PATH_NOT_FOUND with the path as given.
TEST_F(LongPath, MissingFolderUnderALongPath) {
    const std::string target = m_folder + "\\absent\\A.nc1";
    EXPECT_THROW_MSG(saveFile(target, "x"), Error, writeError(target, ERROR_PATH_NOT_FOUND));
}

// Device names must be refused in any letter case, with an extension, with a space before the
// extension as in "aux .nc1", and as CONOUT$. Each must fail through both saveInFolder and
// saveFile with ERROR_INVALID_NAME, as must a bare "NUL" and the drive-relative "C:con". No file
// may appear.
TEST(SaveFile, DeviceNamesRefusedAnywhere) {
    TempDir dir;
    const std::string d = utf8(dir.path());
    for (std::string_view name :
         {"CON", "nul", "NUL.nc1", "com1.csv", "LPT9", "aux .nc1", "PRN.tar.gz", "CONOUT$"}) {
        SCOPED_TRACE(std::string(name));
        const std::string target = d + "\\" + std::string(name);
        EXPECT_THROW_MSG(saveInFolder(d, {{std::string(name), "x"}}), Error,
                         writeError(target, ERROR_INVALID_NAME));
        EXPECT_THROW_MSG(saveFile(target, "x"), Error, writeError(target, ERROR_INVALID_NAME));
    }
    EXPECT_THROW_MSG(saveFile("NUL", "x"), Error, writeError("NUL", ERROR_INVALID_NAME));
    EXPECT_THROW_MSG(saveFile("C:con", "x"), Error, writeError("C:con", ERROR_INVALID_NAME));
    EXPECT_TRUE(fs::is_empty(dir.path()));
    // Names that only begin like a device are files.
    saveInFolder(d, {{"CONSOLE.nc1", "1"}, {"COM10.nc1", "2"}, {"NULL.nc1", "3"}, {"LPT.nc1", "4"}});
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"COM10.nc1", "CONSOLE.nc1", "LPT.nc1", "NULL.nc1"}));
}

// Removing every write bit through std::filesystem must set FILE_ATTRIBUTE_READONLY, which is
// checked before the save. The refused save must leave the old content and no stray file, and
// write access is restored at the end.
TEST(SaveFile, ReadOnlyTargetRefusedAndKept) {
    TempDir dir;
    const auto target = dir.file("A.nc1");
    writeFile(target, "programme valide\r\n");
    fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    ASSERT_TRUE(::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_THROW_MSG(saveFile(in(dir, "A.nc1"), "neuf"), Error,
                     writeError(in(dir, "A.nc1"), ERROR_ACCESS_DENIED));
    EXPECT_EQ(readFile(target), "programme valide\r\n");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"A.nc1"});
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
}

// Each round opens the target with one of two share modes. The save must fail with
// ERROR_SHARING_VIOLATION and leave the file and the folder as they were.
TEST(SaveFile, TargetHeldOpenByAnotherProgram) {
    TempDir dir;
    const auto target = dir.file("A.nc1");
    writeFile(target, "programme valide\r\n");
    // Held as a reader that lets others read (a viewer), then as one that lets others read
    // and write but not delete or rename.
    for (DWORD share : {DWORD(FILE_SHARE_READ), DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE)}) {
        SCOPED_TRACE(share);
        // Neither share mode includes FILE_SHARE_DELETE, so while the handle is open the file can
        // be neither deleted nor renamed.
        HANDLE held = ::CreateFileW(target.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_THROW_MSG(saveFile(in(dir, "A.nc1"), "neuf"), Error,
                         writeError(in(dir, "A.nc1"), ERROR_SHARING_VIOLATION));
        ::CloseHandle(held);
        EXPECT_EQ(readFile(target), "programme valide\r\n");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"A.nc1"});
    }
    // Once it is closed the save goes through.
    saveFile(in(dir, "A.nc1"), "neuf");
    EXPECT_EQ(readFile(target), "neuf");
}

// HIDDEN and ARCHIVE are set on the old file, and after the save the new content must still carry
// HIDDEN. The first skip covers file systems that drop the attribute. The Wine skip comes after
// the content checks, so under Wine the save itself is still tested.
TEST(SaveFile, ReplacedFileKeepsItsAttributes) {
    TempDir dir;
    const auto target = dir.file("A.nc1");
    writeFile(target, "ancien contenu, plus long");
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    if (!(::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN))
        GTEST_SKIP() << "this file system keeps no attributes (Wine without extended attributes)";
    saveFile(in(dir, "A.nc1"), "neuf");
    EXPECT_EQ(readFile(target), "neuf");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"A.nc1"});
    if (underWine())
        GTEST_SKIP() << "Wine's ReplaceFileW does not carry attributes over";
    EXPECT_TRUE(::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// Needs a volume of at most 64 KiB, so 200 KiB cannot fit. The single save and the batch must both
// fail with ERROR_DISK_FULL. A.nc1 must keep its old bytes, B.nc1 from the batch stays, D.nc1 is
// never tried, and the listing shows no temporary file. Both files are removed afterwards.
TEST(SaveFile, FullDiskKeepsThePreviousFileAndLeavesNoTemporaryFile) {
    const std::string small = env("KORVANE_SMALL_DISK");
    if (small.empty())
        GTEST_SKIP() << "KORVANE_SMALL_DISK names no small volume";
    const std::string target = small + "\\A.nc1";
    saveFile(target, "programme valide\r\n");
    const std::string big(200 * 1024, 'x');
    EXPECT_THROW_MSG(saveFile(target, big), Error, writeError(target, ERROR_DISK_FULL));
    EXPECT_THROW_MSG(saveInFolder(small, {{"B.nc1", "b"}, {"C.nc1", big}, {"D.nc1", "d"}}), Error,
                     writeError(small + "\\C.nc1", ERROR_DISK_FULL));
    std::string bytes;
    EXPECT_TRUE(readWholeFile(target, bytes));
    EXPECT_EQ(bytes, "programme valide\r\n");
    EXPECT_EQ(namesIn(fromUtf8(small)), (std::vector<std::string>{"A.nc1", "B.nc1"}));
    fs::remove(fromUtf8(target));
    fs::remove(fromUtf8(small + "\\B.nc1"));
}
