/*
 * Sorts parsed file entries into groups by profile and material, gives each group a display label
 * and a folder name that is unique without regard to case, and builds each group's own file list
 * for planning. Entries keep their place through the group's `entries` indices: `groupFiles`
 * builds a list whose k-th file is `entries[group.entries[k]]`, and `useListIndices` maps a plan
 * made from that list back to indices into the full entry list. `StockPool` holds one stock table
 * shared by all groups. `take` lowers quantities after each group is planned, so a group's
 * `offersFor` call sees only what earlier groups left.
 */
#include <core/plan/project.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <set>
#include <utility>

namespace korvane {

namespace {

// Only A to Z change, so bytes of UTF-8 letters pass through as they are and the result does not
// depend on the locale.
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

// Bytes from 0x80 fail this test, so an accented letter is dropped from a folder name rather than
// kept.
bool keptInFolderName(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The bar file-name rule on one part of a group's name, "*" (as in L50*5) written "x".
std::string folderPart(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '*')
            out.push_back('x');
        else if (keptInFolderName(static_cast<unsigned char>(c)))
            out.push_back(c);
    }
    return out;
}

// Names Windows keeps for devices: a folder so named cannot be made, whatever follows.
bool deviceName(std::string_view name) {
    // Matching is on the whole lowered name, so "Con" matches, but "con_S235" does not.
    static constexpr std::array<std::string_view, 4> PLAIN{"con", "prn", "aux", "nul"};
    const std::string low = lowered(name);
    if (std::find(PLAIN.begin(), PLAIN.end(), low) != PLAIN.end())
        return true;
    // COM1 to COM9 and LPT1 to LPT9 in any case match; COM0 and COM10 do not.
    return low.size() == 4 && (low.compare(0, 3, "com") == 0 || low.compare(0, 3, "lpt") == 0) &&
           low[3] >= '1' && low[3] <= '9';
}

// A quantity of zero or below still counts as one copy.
std::int64_t copiesOf(const FileEntry& e) {
    return e.qty < 1 ? 1 : e.qty;
}

// `out` is taken by value so the plan-wide messages come first, then each group's in group order;
// `errors` chooses which list of each group is read.
std::vector<std::string> prefixed(const std::vector<GroupPlan>& groups, std::vector<std::string> out,
                                  bool errors) {
    for (const GroupPlan& g : groups) {
        for (const std::string& text : errors ? g.plan.errors : g.plan.warnings)
            out.push_back(g.label + " : " + text);
    }
    return out;
}

} // namespace

std::vector<EntryGroup> groupEntries(const std::vector<FileEntry>& entries) {
    std::vector<EntryGroup> groups;
    std::map<std::pair<std::string_view, std::string_view>, std::size_t> index;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Piece* piece = entries[i].parsed.get();
        // An entry with no parsed piece joins no group and is left out of every group's indices.
        if (piece == nullptr)
            continue;
        // Groups come in order of first appearance: entries HEA200 S235, IPE100 S235, HEA200 S235
        // give group 0 with entries {0, 2} and group 1 with {1}.
        const auto [at, added] = index.try_emplace({piece->profile, piece->material}, groups.size());
        if (added)
            groups.push_back({piece->profile, piece->material, {}});
        groups[at->second].entries.push_back(static_cast<int>(i));
    }
    return groups;
}

std::string groupLabel(std::string_view profile, std::string_view material) {
    std::string label = profile.empty() ? std::string("(sans profilé)") : std::string(profile);
    if (!material.empty())
        label += " " + std::string(material);
    return label;
}

std::vector<std::string> groupFolders(const std::vector<EntryGroup>& groups) {
    std::vector<std::string> folders;
    std::set<std::string> given; // lower case: one Windows folder for HEA200 and hea200
    for (std::size_t n = 0; n < groups.size(); ++n) {
        const std::string profile = folderPart(groups[n].profile);
        const std::string material = folderPart(groups[n].material);
        std::string name = profile + (!profile.empty() && !material.empty() ? "_" : "") + material;
        // A name with nothing left after filtering, or a device name, falls back to the group's
        // 1-based position, e.g. "groupe_3" for the third group.
        if (name.empty() || deviceName(name))
            name = "groupe_" + std::to_string(n + 1);
        std::string candidate = name;
        // Names are compared lower case: "HEA200_S235" then "hea200_s235" gives "hea200_s235_2"
        // for the second, then "_3" and so on.
        for (int k = 2; given.count(lowered(candidate)) > 0; ++k)
            candidate = name + "_" + std::to_string(k);
        given.insert(lowered(candidate));
        folders.push_back(std::move(candidate));
    }
    return folders;
}

// Only id, name, encoding, qty and parsed are carried over; any other field of each copy keeps its
// default.
std::vector<FileEntry> groupFiles(const std::vector<FileEntry>& entries, const EntryGroup& group) {
    std::vector<FileEntry> files;
    files.reserve(group.entries.size());
    for (int i : group.entries) {
        const FileEntry& e = entries[static_cast<std::size_t>(i)];
        FileEntry& f = files.emplace_back();
        f.id = e.id;
        f.name = e.name;
        f.encoding = e.encoding;
        f.qty = e.qty;
        f.parsed = e.parsed;
    }
    return files;
}

// Each item's `fileIdx` must be a position in this group's `groupFiles` list; it becomes an index
// into the full entry list, so this must run exactly once per plan.
void useListIndices(Plan& plan, const EntryGroup& group) {
    for (Bar& bar : plan.bars) {
        for (PlanItem& item : bar.items)
            item.fileIdx = group.entries[static_cast<std::size_t>(item.fileIdx)];
    }
}

std::int64_t copyCount(const std::vector<FileEntry>& entries) {
    std::int64_t total = 0;
    for (const FileEntry& e : entries) {
        if (!e.parsed)
            continue;
        const std::int64_t q = copiesOf(e);
        // The sum saturates at the int64 maximum instead of overflowing.
        total = q > std::numeric_limits<std::int64_t>::max() - total
                    ? std::numeric_limits<std::int64_t>::max()
                    : total + q;
    }
    return total;
}

std::string tooManyCopiesText(std::int64_t copies) {
    return "Trop de pièces à planifier (" + std::to_string(copies) + ") : maximum 100 000.";
}

// Profiles pair with offers by position; an offer with no profile string gets an empty one and is
// shared by every profile.
StockPool::StockPool(const std::vector<StockOffer>& offers, const std::vector<std::string>& profiles) {
    m_rows.reserve(offers.size());
    for (std::size_t i = 0; i < offers.size(); ++i)
        m_rows.push_back({offers[i], i < profiles.size() ? profiles[i] : std::string()});
}

// Rows with quantity 0 are used up and skipped; unlimited rows (-1) stay. An empty profile matches
// no row of its own, so it gets only shared rows.
std::vector<StockOffer> StockPool::offersFor(std::string_view profile) const {
    std::vector<StockOffer> out;
    // Its own rows first, then the shared ones.
    for (const bool own : {true, false}) {
        for (const Row& row : m_rows) {
            if ((own ? row.profile == profile && !row.profile.empty() : row.profile.empty()) &&
                row.offer.quantity != 0)
                out.push_back(row.offer);
        }
    }
    return out;
}

bool StockPool::hasRowsFor(std::string_view profile) const {
    // Quantity is not checked here, so a profile whose rows are all used up still counts as having
    // rows.
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [&](const Row& r) { return r.profile.empty() || r.profile == profile; });
}

// Length is compared exactly, so `bar.stock` must be a length taken unchanged from an offer. Own
// rows are searched before shared ones, in the same order as `offersFor`.
StockPool::Row* StockPool::rowFor(std::string_view profile, double length, bool remnant) {
    for (const bool own : {true, false}) {
        for (Row& row : m_rows) {
            if ((own ? row.profile == profile && !row.profile.empty() : row.profile.empty()) &&
                row.offer.quantity != 0 && row.offer.length == length && row.offer.remnant == remnant)
                return &row;
        }
    }
    return nullptr;
}

void StockPool::take(std::string_view profile, const Plan& plan) {
    for (const Bar& bar : plan.bars) {
        // Bars with no stock length (zero, negative or NaN) take nothing from the pool.
        if (!(bar.stock > 0))
            continue;
        Row* row = rowFor(profile, bar.stock, bar.remnant);
        // Unlimited rows (-1) give as many bars as asked.
        if (row != nullptr && row->offer.quantity > 0)
            --row->offer.quantity;
    }
}

// Returns each named profile once, in row order, that no group uses; shared rows are never
// reported.
std::vector<std::string> StockPool::unusedProfiles(const std::vector<EntryGroup>& groups) const {
    std::vector<std::string> out;
    for (const Row& row : m_rows) {
        if (row.profile.empty() || std::find(out.begin(), out.end(), row.profile) != out.end())
            continue;
        const bool used = std::any_of(groups.begin(), groups.end(),
                                      [&](const EntryGroup& g) { return g.profile == row.profile; });
        if (!used)
            out.push_back(row.profile);
    }
    return out;
}

std::vector<std::string> projectErrors(const ProjectPlan& plan) {
    return prefixed(plan.groups, plan.errors, true);
}

std::vector<std::string> projectWarnings(const ProjectPlan& plan) {
    return prefixed(plan.groups, plan.warnings, false);
}

} // namespace korvane
