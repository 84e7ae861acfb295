#pragma once
// Read-back verification of a written bar file: header length and holes per piece zone.

#include <string>
#include <string_view>
#include <vector>

#include <core/nc1/piece.h>
#include <core/plan/plan.h>
#include <core/units/units.h>

namespace korvane {

struct BarCheck {
    Piece parsed;
    std::vector<std::string> warns;
    std::string ok;
};

// Throws korvane::Error when the text does not read back (reader or point-line message).
BarCheck verifyBar(std::string_view fileName, std::string_view text, double total,
                   const std::vector<PlanItem>& items, Unit unit);

} // namespace korvane
