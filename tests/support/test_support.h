#pragma once
// Small helpers shared by the tests: temporary folders, file access and counting in texts.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace korvane::test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir final {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // `name` is UTF-8 text, also on Windows.
    std::filesystem::path file(std::string_view name) const;

private:
    std::filesystem::path m_path;
};

std::string readFile(const std::filesystem::path& path);

// A path as the UTF-8 text the saving functions take, and back: on Windows the plain
// string() of a path is in the ANSI code page, which cannot spell every name.
std::string utf8(const std::filesystem::path& path);
std::filesystem::path fromUtf8(std::string_view text);
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// Runs the program `exe` with `args` (UTF-8 texts), its standard output and error written to
// the files `out` and `err`, and returns its exit status (-1 when it could not start or did
// not end normally).
int runProgram(const std::string& exe, const std::vector<std::string>& args, const std::filesystem::path& out,
               const std::filesystem::path& err);

// The folder of real NC1 files kept with the tests (tests/data/corpus).
std::filesystem::path corpusDir();

// The system's error codes and folder separator that the save tests expect: a folder where a
// file should go refuses access on Windows, is "a directory" elsewhere; a missing folder is a
// missing path on Windows, a missing entry elsewhere; a file where a folder should be made
// is an invalid folder name on Windows, "not a directory" elsewhere.
#ifdef _WIN32
inline constexpr int FOLDER_IN_THE_WAY = 5; // ERROR_ACCESS_DENIED
inline constexpr int NO_SUCH_FOLDER = 3;    // ERROR_PATH_NOT_FOUND
inline constexpr int FILE_IN_THE_WAY = 267; // ERROR_DIRECTORY
inline constexpr char PATH_SEP = '\\';
#else
inline constexpr int FOLDER_IN_THE_WAY = 21; // EISDIR
inline constexpr int NO_SUCH_FOLDER = 2;     // ENOENT
inline constexpr int FILE_IN_THE_WAY = 20;   // ENOTDIR
inline constexpr char PATH_SEP = '/';
#endif

// How many times needle occurs in hay, overlapping occurrences included.
std::size_t count(std::string_view hay, std::string_view needle);

// A document read by libxml2's xmllint (Debian's libxml2-utils): empty when it is well-formed
// XML, else what xmllint reports.
std::string xmlProblems(const std::filesystem::path& path);
// The number of elements of the document with this local name, whatever their namespace.
int xmlElementCount(const std::filesystem::path& path, std::string_view name);

// The message of the exception of type E that f throws, or a text saying that nothing of
// that type was thrown.
template <class E, class F>
std::string thrownMessage(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(no exception of the expected type)";
}

} // namespace korvane::test

// Expects `statement` to throw a `type` whose message is exactly `message`.
#define EXPECT_THROW_MSG(statement, type, message)                                                           \
    EXPECT_EQ(::korvane::test::thrownMessage<type>([&] { statement; }), std::string(message))
