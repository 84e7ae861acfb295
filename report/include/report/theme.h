#pragma once
// The window's named colours and font families. Qt-free, so the SVG builders can share them.

#include <array>
#include <cstddef>
#include <string_view>

namespace korvane::theme {

inline constexpr std::string_view BG = "#111318";      // window background
inline constexpr std::string_view PANEL = "#1b1e26";   // panels, table headers
inline constexpr std::string_view PANEL2 = "#22262f";  // fields, rows, boxes, small buttons
inline constexpr std::string_view BORDER = "#2d323d";  // borders, drop zone outline
inline constexpr std::string_view TEXT = "#e7e9ee";    // main text
inline constexpr std::string_view MUTED = "#9aa1ad";   // labels, captions, titles
inline constexpr std::string_view ACCENT = "#4f8cff";  // primary buttons, focus, drop targets
inline constexpr std::string_view ACCENT2 = "#3a6fd6"; // primary button under the pointer
inline constexpr std::string_view OK = "#3ecf8e";
inline constexpr std::string_view WARN = "#e0a940";
inline constexpr std::string_view ERR = "#e06767";

// Font families in order of preference; the last one is a generic family.
inline constexpr std::array<std::string_view, 4> MONO = {"SF Mono", "Consolas", "Courier New", "monospace"};
inline constexpr std::array<std::string_view, 6> SANS = {"-apple-system", "Segoe UI", "Roboto",
                                                         "Helvetica",     "Arial",    "sans-serif"};
// The drawings' font families; the last one is a generic family.
inline constexpr std::array<std::string_view, 4> DRAWING_SANS = {"Segoe UI", "Roboto", "Arial", "sans-serif"};

// Fixed colours outside the named set.
inline constexpr std::string_view BUTTON_TEXT = "#fff";
inline constexpr std::string_view DISABLED_BG = "#3a3f4b";
inline constexpr std::string_view DISABLED_TEXT = "#777";
inline constexpr std::string_view SECONDARY_HOVER = "#2a2f3a";
inline constexpr std::string_view REMOVE_HOVER = "#2a1f1f";
inline constexpr std::string_view DROP_HOVER = "#1a2333";
inline constexpr std::string_view OK_BG = "#122a20";
inline constexpr std::string_view OK_BORDER = "#1e4a37";
inline constexpr std::string_view WARN_BG = "#2a2414";
inline constexpr std::string_view WARN_BORDER = "#4a3d1e";
inline constexpr std::string_view ERR_BG = "#2a1414";
inline constexpr std::string_view ERR_BORDER = "#4a1e1e";

// The drawings of the preview and of the visual check, and the piece table.
inline constexpr std::string_view DRAWING_BG = "#15181f";   // drawing box; holes and inner contours
inline constexpr std::string_view STOCK_GROUND = "#0d0f14"; // the stock bar under the pieces
inline constexpr std::string_view RULE = "#3a3f4b";         // remnant hatch, the ruler's line
inline constexpr std::string_view TICK = "#6b7280";         // ruler ticks, separators between pieces
inline constexpr std::string_view NAME_TEXT = "#c4c9d2";    // a piece name inside its rectangle
inline constexpr std::string_view CONTOUR = "#7fa9ff";      // outline of an outer contour
inline constexpr std::string_view ROW_LINE = "#23272f";     // line under a row of the piece table

// The printed report: black on white, grey cell borders, a light header row.
inline constexpr std::string_view PRINT_TEXT = "#000";
inline constexpr std::string_view PRINT_BORDER = "#999";
inline constexpr std::string_view PRINT_HEADER = "#eee";

} // namespace korvane::theme

namespace korvane {

// One colour per file, by its place in the list, repeating after eight.
inline constexpr std::array<std::string_view, 8> PALETTE = {"#4f8cff", "#3ecf8e", "#e0a940", "#c77dff",
                                                            "#ff7a90", "#38c6d9", "#a3d16b", "#ff9f5a"};

// The colour of the entry at index idx of the file list (unreadable entries count).
inline constexpr std::string_view fileColor(std::size_t idx) {
    return PALETTE[idx % PALETTE.size()];
}

} // namespace korvane
