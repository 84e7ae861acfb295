#include <report/result_texts.h>

#include <core/text/text.h>

namespace korvane {

std::string barSummary(const MergedBar& bar, double kerf, Unit unit) {
    // The total stays in millimetres with feet-inches beside it whatever the display unit:
    // it is the figure the saw operator checks against the stock bar.
    std::string out = "Longueur totale : " + fixed(bar.total, 2) + " mm (" + toFtIn(bar.total) + ")\n";
    out += "Kerf/espacement : " + plainNumber(kerf) + " mm, " + std::to_string(bar.items.size()) +
           " pièce(s) sur la barre\n";
    out += '\n';
    for (const PlanItem& item : bar.items) {
        std::string num = std::to_string(item.num);
        if (num.size() < 2)
            num.insert(0, 2 - num.size(), ' ');
        out += "N° " + num + "  " + item.name;
        if (item.copy > 1)
            out += " (copie " + std::to_string(item.copy) + ")";
        out += "  |  " + fmtLen(item.length, unit, 2) + "  |  début à " + fmtLen(item.start, unit, 2) + "\n";
    }
    return out;
}

std::vector<std::string> verificationLines(const BarCheck& check) {
    if (check.warns.empty())
        return {check.ok};
    std::vector<std::string> lines{"⚠ Vérification :"};
    for (const std::string& w : check.warns)
        lines.push_back("• " + w);
    return lines;
}

} // namespace korvane
