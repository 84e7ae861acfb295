#pragma once
// Small helpers shared by the tests: temporary folders, file access and counting in texts.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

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

// The folder of real NC1 files beside the project.
std::filesystem::path corpusDir();

// How many times needle occurs in hay, overlapping occurrences included.
std::size_t count(std::string_view hay, std::string_view needle);

} // namespace korvane::test
