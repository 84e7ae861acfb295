#pragma once
// The text of a small plate file as a detailing program writes it: a rectangle contour,
// one hole near each end, and the web angles that make an angle cut at either end.

#include <string>

namespace korvane::test {

// `profile`, `material` and `weight` (kg/m) fill the header's fields of those names.
inline std::string plateNc1(const std::string& name, double length, bool startCut = false,
                            bool endCut = false, const std::string& profile = "PL10*100",
                            const std::string& material = "S355", const std::string& weight = "7.850") {
    const std::string len = std::to_string(length);
    std::string t = "ST\n** " + name + ".nc1\n  ORDRE-7\n  DA1\n  1\n  " + name + "\n  " + material +
                    "\n  1\n  " + profile + "\n  B\n  " + len +
                    "\n  100.00\n  10.00\n  10.00\n  10.00\n  0.00\n  " + weight + "\n  0.200\n";
    t += startCut ? "  30.00\n" : "  0\n";
    t += endCut ? "  30.00\n" : "  0\n";
    t += "  0\n  0\n";
    t += "AK\n  v       0.00u      0.00       0.00\n        " + len + "       0.00       0.00\n        " +
         len +
         "     100.00       0.00\n          0.00     100.00       0.00\n          0.00       0.00       "
         "0.00\n";
    t += "BO\n  v      50.00s     50.00      18.00\n  v     " + std::to_string(length - 50) +
         "s     50.00      18.00\n";
    t += "EN\n";
    return t;
}

} // namespace korvane::test
