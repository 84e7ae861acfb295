#pragma once
// korvane-merge: the command-line front end that runs the whole merge without a window,
// for shops that script their work.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <core/merge/merge.h>
#include <core/plan/plan.h>
#include <core/units/units.h>

namespace korvane::cli {

enum ExitCode : int {
    EXIT_OK = 0,     // the plan (with --plan) or the merge succeeded, warnings allowed
    EXIT_FAILED = 1, // plan errors, a failed merge or a failed write
    EXIT_USAGE = 2,  // the command line itself is wrong
};

extern const std::string_view USAGE;

// A command line that cannot be understood; the message names the faulty argument.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message)
        : std::runtime_error(message) {}
};

struct FileArg {
    std::string path;
    std::optional<std::string> qtyText; // the --qty text given just before this file
    bool folder = false;                // a folder: every piece file in it, sub-folders included
};

struct Options {
    ParamTexts params; // kerf, stock, automatic distribution, micro-joints
    std::string barName;
    Unit unit = Unit::Mm;
    bool planOnly = false;
    std::optional<std::string> outDir;
    std::optional<std::string> csvPath;
    std::optional<std::string> svgDir;
    bool json = false;
    bool help = false;
    std::vector<FileArg> files;
    CodePageChoice codePage; // --encoding; none: told from the files' words
    // Several stock lengths, a limited one or remnants (--stock 12000:5,6000, --remnant):
    // the offers, in the order given. Empty when --stock names one length, read as before.
    std::vector<StockOffer> stockOffers;
    std::optional<std::string> stockListPath; // --stock-list: a stock list CSV file
    bool group = false;                       // --group: one group per profile and grade
    std::optional<std::string> purchasePath;  // --purchase: the purchase list CSV
    std::optional<std::string> remnantsPath;  // --remnants-out: reusable leftovers as a stock list
};

// The other files and the problems met while listing the folders given.
struct FolderNotes {
    bool folders = false; // a folder was given: the notes are part of the output
    std::vector<std::string> ignored;
    std::vector<std::string> problems;
};

// Reads the arguments (without the program name). Throws UsageError.
Options parseArgs(const std::vector<std::string>& args);

// The quantity typed in a list row: number-field rule, then parseInteger; NaN, zero and
// negative values give 1.
std::int64_t quantityFromText(std::string_view text);

// The files given, each folder replaced by the piece files it holds (save::listPieceFiles),
// in place; what the listings set aside goes to `notes`.
std::vector<FileArg> expandFolders(const std::vector<FileArg>& files, FolderNotes& notes);

// Reads every file as the window does, the older ones in one code page; a path that cannot
// be read gives an unreadable entry named after the file without its folder.
std::vector<FileEntry> readEntries(const std::vector<FileArg>& files, CodePageChoice codePage = {});

// Runs korvane-merge and returns its exit status. `clock` gives the result's date.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const Clock& clock);

} // namespace korvane::cli
