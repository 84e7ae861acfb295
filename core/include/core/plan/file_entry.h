#pragma once
// One entry of the piece file list, shared by the window and korvane-merge.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <core/nc1/piece.h>
#include <core/text/decode.h>

namespace korvane {

struct FileEntry {
    int id = 0;
    std::string name;    // file name without folder
    std::string content; // decoded text; empty when the read failed
    // What the bytes were read as; a bar made from a Windows-1252 file is written back in it.
    TextEncoding encoding = TextEncoding::Utf8;
    std::int64_t qty = 1;
    std::shared_ptr<const Piece> parsed; // null when unreadable
    std::optional<std::string> parseErr;
};

// Decodes the bytes, reads the piece and takes the starting quantity from its header.
FileEntry makeFileEntry(int id, std::string name, std::string_view bytes);
// An entry for a file whose bytes could not be read.
FileEntry makeUnreadableEntry(int id, std::string name);

// Quantity rule shared by the header and the list's quantity field: parseInteger,
// NaN and values below 1 giving 1, huge values saturating.
std::int64_t quantityFromInteger(double v);

} // namespace korvane
