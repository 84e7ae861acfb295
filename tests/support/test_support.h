#pragma once
// Small helpers shared by the tests: temporary folders, file access and counting in texts.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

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
    std::filesystem::path file(std::string_view name) const { return m_path / std::string(name); }

private:
    std::filesystem::path m_path;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// The folder of real NC1 files kept with the tests (tests/data/corpus).
std::filesystem::path corpusDir();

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
