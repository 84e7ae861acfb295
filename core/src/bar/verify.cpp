#include <core/bar/verify.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include <core/bar/line_x.h>
#include <core/nc1/reader.h>
#include <core/text/text.h>

namespace korvane {

namespace {

// A piece's zone reaches this far beyond both ends of its stretch of the bar.
constexpr double ZONE_SLACK = 0.5;
// The header carries the length with two decimals: anything further off was read from
// the wrong line.
constexpr double LENGTH_TOLERANCE = 0.01;

struct Zone {
    double lo = 0;
    double hi = 0;
};

// Index of the first zone, in bar order, that holds x; zones.size() for an orphan.
class ZoneFinder {
public:
    explicit ZoneFinder(const std::vector<Zone>& zones)
        : m_zones(zones) {
        // Pieces laid end to end with a kerf give zones whose both ends never go back;
        // then the first zone holding x is found by bisection.
        m_sorted = true;
        for (std::size_t i = 1; i < zones.size() && m_sorted; ++i) {
            if (!(zones[i].lo >= zones[i - 1].lo) || !(zones[i].hi >= zones[i - 1].hi))
                m_sorted = false;
        }
    }

    std::size_t find(double x) const {
        if (m_sorted) {
            // The first zone ending at or after x; any later zone starts no earlier than it.
            auto it = std::lower_bound(m_zones.begin(), m_zones.end(), x,
                                       [](const Zone& z, double v) { return z.hi < v; });
            if (it != m_zones.end() && it->lo <= x)
                return static_cast<std::size_t>(it - m_zones.begin());
            return m_zones.size();
        }
        for (std::size_t i = 0; i < m_zones.size(); ++i) {
            if (m_zones[i].lo <= x && x <= m_zones[i].hi)
                return i;
        }
        return m_zones.size();
    }

private:
    const std::vector<Zone>& m_zones;
    bool m_sorted = false;
};

} // namespace

BarCheck verifyBar(std::string_view fileName, std::string_view text, double total,
                   const std::vector<PlanItem>& items, Unit unit) {
    BarCheck check;
    check.parsed = parseNc1(fileName, text);

    if (std::fabs(check.parsed.length - total) > LENGTH_TOLERANCE) {
        check.warns.push_back("Longueur d'entête (" + plainNumber(check.parsed.length) +
                              ") différente du calcul (" + fixed(total, 2) + ").");
    }

    std::vector<Zone> zones;
    zones.reserve(items.size());
    for (const PlanItem& item : items)
        zones.push_back({item.start - ZONE_SLACK, item.end + ZONE_SLACK});
    const ZoneFinder finder(zones);

    std::vector<std::size_t> found(items.size(), 0);
    std::size_t holes = 0;
    std::size_t orphans = 0;
    // Contour and marking points are only looked for outside every piece: a micro-joint's tab
    // reaches into the next piece's zone by design, so they are not counted per piece.
    std::size_t strayContour = 0;
    std::size_t strayMarking = 0;
    for (const Block& block : check.parsed.blocks) {
        const bool hole = block.tag == "BO";
        const bool contour = block.tag == "AK" || block.tag == "IK";
        if (!hole && !contour && !isShiftTag(block.tag))
            continue;
        // Only X counts here; the other columns of a line are not looked at.
        for (const std::string& line : block.lines) {
            const std::size_t z = finder.find(readLineX(line, "vérification").x);
            if (!hole) {
                if (z == found.size())
                    ++(contour ? strayContour : strayMarking);
                continue;
            }
            ++holes;
            if (z < found.size())
                ++found[z];
            else
                ++orphans;
        }
    }

    for (std::size_t i = 0; i < items.size(); ++i) {
        const PlanItem& item = items[i];
        std::size_t expected = 0;
        if (item.src) {
            for (const Block& block : item.src->blocks) {
                if (block.tag == "BO")
                    expected += block.lines.size();
            }
        }
        if (expected != found[i]) {
            check.warns.push_back("N° " + std::to_string(item.num) + " (" + item.name +
                                  ") : " + std::to_string(expected) + " trou(s) attendu(s), " +
                                  std::to_string(found[i]) + " trouvé(s) dans sa zone.");
        }
    }
    if (orphans > 0)
        check.warns.push_back(std::to_string(orphans) + " trou(s) hors de toute pièce.");
    if (strayContour > 0)
        check.warns.push_back(std::to_string(strayContour) + " point(s) de contour hors de toute pièce.");
    if (strayMarking > 0)
        check.warns.push_back(std::to_string(strayMarking) + " point(s) de marquage hors de toute pièce.");

    check.ok = "✓ Fichier relu : " + std::to_string(holes) +
               " trou(s), chacun dans la zone de sa pièce ; longueur " +
               fmtLen(check.parsed.length, unit, 2) + " conforme.";
    return check;
}

BarCheck verifyBarBytes(std::string_view fileName, std::string_view bytes, std::string_view text,
                        TextEncoding encoding, double total, const std::vector<PlanItem>& items, Unit unit) {
    // Read back as any piece file of the run is read: UTF-8 when the bytes are, else in the
    // run's code page.
    const std::string reread =
        decodeText(bytes, isCodePage(encoding) ? encoding : TextEncoding::Windows1252).text;
    BarCheck check = verifyBar(fileName, reread, total, items, unit);
    if (reread != text) {
        const auto parted = std::mismatch(reread.begin(), reread.end(), text.begin(), text.end()).first;
        const auto line = 1 + std::count(reread.begin(), parted, '\n');
        check.warns.insert(check.warns.begin(),
                           "Relu depuis ses octets (" + std::string(encodingName(encoding)) +
                               "), le fichier diffère du texte fusionné à la ligne " + std::to_string(line) +
                               " : ses caractères non ASCII se lisent autrement.");
    }
    return check;
}

} // namespace korvane
