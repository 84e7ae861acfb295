#include <core/units/units.h>

#include <cmath>

#include <core/text/text.h>

namespace korvane {

namespace {

constexpr double SIXTEENTHS_PER_INCH = 16;
constexpr double SIXTEENTHS_PER_FOOT = 192;

} // namespace

Unit unitFromValue(std::string_view value) {
    return value == "imp" ? Unit::Imp : Unit::Mm;
}

std::string toFtIn(double mm) {
    // The sign is taken before rounding so that a tiny negative length still shows it;
    // negative zero is not below zero and takes none.
    std::string out = mm < 0 ? "-" : "";
    const double t = roundHalfUp(std::fabs(mm) / MM_PER_INCH * SIXTEENTHS_PER_INCH);
    if (!std::isfinite(t)) {
        // A length that is not a number, or beyond any bar: show it plainly rather than
        // inventing feet; nothing that comes from a readable piece gets here.
        out += plainNumber(std::fabs(mm));
        out += "' 0\"";
        return out;
    }
    double feet = std::floor(t / SIXTEENTHS_PER_FOOT);
    double rest = t - SIXTEENTHS_PER_FOOT * feet;
    if (!(rest >= 0 && rest < SIXTEENTHS_PER_FOOT)) {
        // Only for counts far beyond 2^53 sixteenths, where the division rounds.
        rest = std::fmod(t, SIXTEENTHS_PER_FOOT);
        feet = (t - rest) / SIXTEENTHS_PER_FOOT;
    }
    const int sixteenths = static_cast<int>(rest); // 0 to 191
    const int inches = sixteenths / 16;
    int numerator = sixteenths % 16;
    int denominator = 16;
    while (numerator != 0 && numerator % 2 == 0) {
        numerator /= 2;
        denominator /= 2;
    }
    std::string fraction;
    if (numerator != 0) {
        fraction = std::to_string(numerator) + "/" + std::to_string(denominator);
    }
    std::string inchText;
    if (inches != 0) {
        inchText = std::to_string(inches);
        if (!fraction.empty()) {
            inchText += "-" + fraction;
        }
    } else {
        inchText = fraction.empty() ? "0" : fraction;
    }
    out += plainNumber(feet);
    out += "' ";
    out += inchText;
    out += '"';
    return out;
}

std::string fmtLen(double mm, Unit unit, int dec) {
    if (isImp(unit)) {
        return toFtIn(mm);
    }
    return fixed(mm, dec) + " mm";
}

std::string fmtCell(double mm, Unit unit) {
    if (isImp(unit)) {
        return toFtIn(mm);
    }
    return fixed(mm, 2);
}

double num(std::string_view v) {
    const double d = parseDecimal(v);
    if (std::isnan(d) || d == 0) {
        return 0.0;
    }
    return d;
}

} // namespace korvane
