#pragma once
// The drawings of a merged result written as SVG files beside the bar files: for each bar its
// plan drawing and its visual check, whole, as a shop keeps them with the programs.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <core/merge/merge.h>
#include <core/units/units.h>

namespace korvane {

// The base width of written drawings: the window's own when it has no width yet.
inline constexpr int DRAWING_FILE_WIDTH = 720;

// The bar file's name without its ".nc1" (any case), the stem of its drawings' names.
std::string drawingStem(std::string_view barFileName);

// For each bar in order, "{stem}_apercu.svg" with its preview drawing and
// "{stem}_verification.svg" with its face drawing (zoom 1), as [name, document] pairs.
// Lengths are shown in `unit`.
std::vector<std::pair<std::string, std::string>> drawingFiles(const MergeResult& result, Unit unit);

} // namespace korvane
