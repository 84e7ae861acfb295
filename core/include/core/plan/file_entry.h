#pragma once
// One entry of the piece file list, shared by the window and korvane-merge.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <core/nc1/piece.h>
#include <core/text/decode.h>

namespace korvane {

struct FileEntry {
    int id = 0;
    std::string name;    // file name without folder
    std::string content; // decoded text; empty when the read failed
    // What the bytes were read as; a bar made from a file in a code page is written back in it.
    TextEncoding encoding = TextEncoding::Utf8;
    // The bytes of a file read in a code page, kept to read it again when the run's code page
    // changes; empty for every other file.
    std::string codePageBytes;
    std::int64_t qty = 1;
    std::shared_ptr<const Piece> parsed; // null when unreadable
    std::optional<std::string> parseErr;
};

// The code page asked for the files that are not UTF-8; none: told from their words.
using CodePageChoice = std::optional<TextEncoding>;

// Decodes the bytes, reads the piece and takes the starting quantity from its header. Bytes
// that are not UTF-8 are read in `codePage`, or without one in the code page their own words
// suggest (detectCodePage).
FileEntry makeFileEntry(int id, std::string name, std::string_view bytes, CodePageChoice codePage = {});

// The one code page of a run for the files that are not UTF-8: the one chosen, or the one the
// words of all those files suggest together.
TextEncoding runCodePage(const std::vector<FileEntry>& files, CodePageChoice choice);
// Reads every file of the list that is in a code page again in the run's code page, keeping
// its place, id and quantity. Returns whether any entry changed.
bool applyCodePage(std::vector<FileEntry>& files, CodePageChoice choice);

// "automatique", "windows-1252", "windows-1251" or "windows-1250", the values of the choice in
// the window and on the command line; false for any other text.
bool codePageChoiceNamed(std::string_view text, CodePageChoice& choice);
// An entry for a file whose bytes could not be read.
FileEntry makeUnreadableEntry(int id, std::string name);

// Quantity rule shared by the header and the list's quantity field: parseInteger,
// NaN and values below 1 giving 1, huge values saturating.
std::int64_t quantityFromInteger(double v);

} // namespace korvane
