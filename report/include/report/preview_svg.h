#pragma once
// The bar drawing as an SVG document, written from its layout (bar_layout.h): a file output of
// korvane-merge and of the tests; the window paints the same layout itself.

#include <string>
#include <string_view>

#include <core/plan/plan.h>
#include <core/units/units.h>
#include <report/bar_layout.h>

namespace korvane {

std::string barSvg(const BarLayout& layout);
std::string barSvg(const Bar& bar, double stock, std::string_view key, int baseW, Unit unit);

} // namespace korvane
