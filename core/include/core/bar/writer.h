#pragma once
// Writes the NC1 text of one planned bar: the first piece's header with the bar's
// name and length, then every carried block moved to its piece's place on the bar.

#include <string>
#include <string_view>
#include <vector>

#include <core/plan/plan.h>

namespace korvane {

struct BuiltBar {
    std::string text; // CR LF line ends, final CR LF after EN
    std::vector<std::string> warnings;
};

// Throws korvane::Error with a point-line or micro-joint message.
BuiltBar buildBar(const Bar& bar, double kerf, std::string_view outName, const TabOptions& tabOpts);

} // namespace korvane
