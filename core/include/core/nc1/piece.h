#pragma once
// One DSTV NC1 piece file as read: header values by name and raw data blocks.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Block tags carried into merged bar files, in writing order of their kind.
inline constexpr std::array<std::string_view, 6> SHIFT_TAGS{"SI", "BO", "AK", "IK", "PU", "KO"};

bool isShiftTag(std::string_view tag);

// Shape of a tag line (trimmed): an upper-case ASCII letter, then an upper-case letter or a digit.
bool isTagLine(std::string_view trimmed);

struct Block {
    std::string tag;
    // Lines in file order, trailing whitespace removed, leading whitespace kept;
    // blank and comment lines are not kept.
    std::vector<std::string> lines;
};

struct Cuts {
    std::string webStart;
    std::string webEnd;
    std::string flangeStart;
    std::string flangeEnd;
};

struct Piece {
    std::string source;
    std::vector<std::string> header; // the twenty trimmed values, as read
    std::string order;
    std::string drawing;
    std::string phase;
    std::string pos_name;
    std::string material;
    std::string type_code;
    std::string profile;
    std::string profile_letter;
    double length = 0;
    std::string dim1;
    std::string dim2;
    std::string t1;
    std::string t2;
    std::string radius;
    std::string weight_len;
    std::string paint;
    Cuts cuts;
    std::vector<Block> blocks;
    std::vector<std::string> ignored; // tags outside SHIFT_TAGS, once each, first-seen order
    bool hasStartCut = false;
    bool hasEndCut = false;
    // What the reader found odd without refusing the file (a header that looks shifted).
    std::vector<std::string> warnings;
};

} // namespace korvane
