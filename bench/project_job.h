#pragma once
// A generated project as a detailing program exports it: piece files of 20 profiles and
// grades interleaved in one folder, with quantities in the headers, holes, and some angle
// cuts. Fixed seeds: every run makes the same files.

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace korvane::bench {

struct Section {
    const char* profile;
    const char* material;
    const char* letter;
    double height;
    double weight; // kg/m
};

// Twenty groups: common sections of a steel building, one of them in two grades.
inline constexpr Section SECTIONS[] = {
    {"HEA200", "S355J2", "I", 190, 42.3},        {"HEA200", "S235JR", "I", 190, 42.3},
    {"HEA240", "S355J2", "I", 230, 60.3},        {"HEB300", "S355J2", "I", 300, 117},
    {"IPE200", "S235JR", "I", 200, 22.4},        {"IPE270", "S355J2", "I", 270, 36.1},
    {"IPE330", "S355J2", "I", 330, 49.1},        {"IPE400", "S355J2", "I", 400, 66.3},
    {"HEA160", "S235JR", "I", 152, 30.4},        {"HEB200", "S355J2", "I", 200, 61.3},
    {"UPN100", "S235JR", "U", 100, 10.6},        {"UPN160", "S235JR", "U", 160, 18.8},
    {"UPE200", "S355J2", "U", 200, 22.8},        {"L50*5", "S235JR", "L", 50, 3.77},
    {"L80*8", "S235JR", "L", 80, 9.63},          {"L100*10", "S355J2", "L", 100, 15},
    {"RHS100*100*5", "S355J2H", "M", 100, 14.4}, {"CHS114.3*4", "S355J2H", "RO", 114.3, 10.9},
    {"PL10*200", "S235JR", "B", 200, 15.7},      {"PL15*150", "S355J2", "B", 150, 17.7},
};
inline constexpr int SECTION_COUNT = static_cast<int>(sizeof(SECTIONS) / sizeof(SECTIONS[0]));

inline std::string mm(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// The NC1 text of piece `mark` of `section`: a web contour and `holes` holes along it.
inline std::string pieceText(const std::string& mark, const Section& s, double length, int qty, bool startCut,
                             bool endCut, int holes) {
    std::string t = "ST\n** " + mark + ".nc1\n  2025-117\n  D" + mark + "\n  1\n  " + mark + "\n  " +
                    s.material + "\n  " + std::to_string(qty) + "\n  " + s.profile + "\n  " + s.letter +
                    "\n  " + mm(length) + "\n  " + mm(s.height) + "\n  100.00\n  8.00\n  8.00\n  10.00\n  " +
                    mm(s.weight) + "\n  0.000\n";
    t += startCut ? "  45.00\n" : "  0.00\n";
    t += endCut ? "  45.00\n" : "  0.00\n";
    t += "  0.00\n  0.00\n";
    t += "AK\n  v       0.00u      0.00       0.00\n        " + mm(length) +
         "       0.00       0.00\n        " + mm(length) + "     " + mm(s.height) +
         "       0.00\n          0.00     " + mm(s.height) +
         "       0.00\n          0.00       0.00       0.00\n";
    t += "BO\n";
    for (int h = 0; h < holes; ++h) {
        const double x = 50 + (length - 100) * (h + 0.5) / holes;
        t += "  v     " + mm(x) + "s     " + mm(s.height / 2) + "      22.00\n";
    }
    t += "EN\n";
    return t;
}

// `files` piece files "P{n}.nc1" spread over the first `groups` sections in turn: lengths
// log-uniform from 300 to 7000 mm, 1 to 4 copies, about 15 % with one angle cut.
inline std::vector<std::pair<std::string, std::string>> projectFiles(int files, int groups,
                                                                     unsigned seed = 2025) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> logLength(std::log(300.0), std::log(7000.0));
    std::uniform_int_distribution<int> copies(1, 4);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> holeCount(2, 6);
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(static_cast<std::size_t>(files));
    for (int i = 0; i < files; ++i) {
        const Section& s = SECTIONS[i % std::min(groups, SECTION_COUNT)];
        const std::string mark = "P" + std::to_string(i + 1);
        const double length = std::round(std::exp(logLength(rng)));
        const int cut = percent(rng);
        out.emplace_back(mark + ".nc1", pieceText(mark, s, length, copies(rng), cut < 8, cut >= 8 && cut < 15,
                                                  holeCount(rng)));
    }
    return out;
}

} // namespace korvane::bench
