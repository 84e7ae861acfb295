#pragma once
// Read-back verification of a written bar file: header length and holes per piece zone.

#include <string>
#include <string_view>
#include <vector>

#include <core/nc1/piece.h>
#include <core/plan/plan.h>
#include <core/text/decode.h>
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

// The same check on the bytes the bar is saved with, read back as any piece file is read.
// Bytes that do not read back as the bar's text (code page bytes that happen to form
// UTF-8) give a first finding naming the line where they part; the rest is checked on what
// they read back as, since that is what a later reading of the file will see.
BarCheck verifyBarBytes(std::string_view fileName, std::string_view bytes, std::string_view text,
                        TextEncoding encoding, double total, const std::vector<PlanItem>& items, Unit unit);

} // namespace korvane
