// Golden merges run through korvane-merge: each folder of tests/data/golden holds piece files,
// the command line and the bar files the merge must write, byte for byte.

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using korvane::test::readFile;
using korvane::test::TempDir;
using korvane::test::utf8;

// The arguments of `command`, its piece files named by their place in the case's folder.
std::vector<std::string> arguments(const fs::path& folder) {
    std::istringstream line(readFile(folder / "command"));
    std::vector<std::string> args;
    for (std::string arg; line >> arg;)
        args.push_back(fs::exists(folder / arg) ? utf8(folder / arg) : arg);
    return args;
}

std::vector<std::string> fileNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Golden, EveryCaseWritesItsBarsByteForByte) {
    std::vector<fs::path> cases;
    for (const auto& entry : fs::directory_iterator(KORVANE_GOLDEN_DIR))
        if (entry.is_directory())
            cases.push_back(entry.path());
    std::sort(cases.begin(), cases.end());
    ASSERT_GE(cases.size(), 4u);
    for (const fs::path& folder : cases) {
        SCOPED_TRACE(utf8(folder.filename()));
        const TempDir out;
        const TempDir logs;
        std::vector<std::string> args = arguments(folder);
        args.insert(args.end(), {"--out", utf8(out.path())});
        const int rc = korvane::test::runProgram(KORVANE_MERGE_EXE, args, logs.file("stdout.txt"),
                                                 logs.file("stderr.txt"));
        ASSERT_EQ(rc, 0) << readFile(logs.file("stdout.txt")) << readFile(logs.file("stderr.txt"));
        const fs::path want = folder / "bars";
        ASSERT_EQ(fileNames(out.path()), fileNames(want));
        for (const std::string& name : fileNames(want)) {
            SCOPED_TRACE(name);
            EXPECT_EQ(readFile(out.file(name)), readFile(want / name));
        }
    }
}

} // namespace
