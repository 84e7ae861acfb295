#include <core/plan/plan.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace korvane {

namespace {

// Lays a bar's items end to end, a kerf apart, one item at a time. The sums are written
// once here so that every way of making bars gives the same positions to the last bit.
class BarLayout final {
public:
    explicit BarLayout(double kerf)
        : m_kerf(kerf) {}

    void place(PlanItem& item) {
        item.start = m_cum;
        item.end = m_cum + item.length;
        m_cum = m_cum + (item.length + m_kerf);
        m_sum = m_sum + item.length;
    }

    // With one piece there is no kerf to add (an infinite kerf times zero is no number).
    double total(std::size_t count) const {
        return count > 1 ? m_sum + m_kerf * static_cast<double>(count - 1) : m_sum;
    }

private:
    double m_kerf;
    double m_cum = 0;
    double m_sum = 0;
};

std::string joinComma(const std::vector<std::string>& texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i != 0) {
            out += ", ";
        }
        out += texts[i];
    }
    return out;
}

// Quantities below 1 (none, zero or a negative count set by hand) count as one copy.
std::int64_t copiesOf(const FileEntry& entry) {
    return entry.qty < 1 ? 1 : entry.qty;
}

// A readable entry of the list and where its copies stand in the expanded sequence.
struct Source {
    int fileIdx = 0;
    const FileEntry* entry = nullptr;
    const Piece* piece = nullptr;
    // Copied out of the piece: the distribution reads them for every copy.
    double length = 0;
    bool sc = false;
    bool ec = false;
    int copies = 0;
    int firstOrder = 0;
    int nameId = 0; // copies are counted per piece name, whatever file holds it
};

// Open bars of the automatic distribution, in opening order, with for each way a copy
// can be cut the smallest running length among the bars that can take such a copy.
// The fit test is monotonic in the running length, so the leftmost bar whose subtree
// minimum passes is exactly the first bar, in opening order, that accepts the copy.
class FitTree final {
public:
    enum Kind { PLAIN = 0, START_CUT = 1, END_CUT = 2 };

    FitTree() { grow(64); }

    // Records bar `bar` (bars are added in order, from 0).
    void set(std::size_t bar, double used, bool sc, bool ec, bool closed) {
        while (bar >= m_leaves) {
            grow(m_leaves * 2);
        }
        // A running length that is not a number makes every later fit test pass; the
        // smallest key stands for it so the search finds that bar as the test would.
        const double key = std::isnan(used) ? -std::numeric_limits<double>::infinity() : used;
        std::size_t node = m_leaves + bar;
        m_nodes[node] = {closed ? ABSENT : key, closed || sc ? ABSENT : key, closed || ec ? ABSENT : key};
        // Stop as soon as a node does not change: nothing above it can change either.
        for (node /= 2; node >= 1; node /= 2) {
            const Keys m = combine(m_nodes[2 * node], m_nodes[2 * node + 1]);
            if (same(m, m_nodes[node])) {
                break;
            }
            m_nodes[node] = m;
        }
    }

    // The first bar of `kind` whose running length passes `fits`, or -1.
    template <class Fits>
    long first(Kind kind, const Fits& fits) const {
        const auto passes = [&](std::size_t node) {
            const double key = m_nodes[node][kind];
            return !std::isnan(key) && fits(key);
        };
        if (!passes(1)) {
            return -1;
        }
        std::size_t node = 1;
        while (node < m_leaves) {
            node = passes(2 * node) ? 2 * node : 2 * node + 1;
        }
        return static_cast<long>(node - m_leaves);
    }

private:
    using Keys = std::array<double, 3>;
    // Bars that cannot take a copy of a kind at all (closed, or that cut already held).
    static constexpr double ABSENT = std::numeric_limits<double>::quiet_NaN();

    // The smaller key, an absent one giving way to the other. Written as two selections
    // the compiler turns into a minimum and a blend, with no branch to mispredict.
    static double smaller(double a, double b) {
        const double m = a < b ? a : b; // b when either is absent
        return m != m ? a : m;
    }

    static Keys combine(const Keys& l, const Keys& r) {
        return {smaller(l[0], r[0]), smaller(l[1], r[1]), smaller(l[2], r[2])};
    }

    // Bitwise: every absent key is the same NaN; a zero of the other sign only costs
    // one more step up.
    static bool same(const Keys& a, const Keys& b) {
        return std::memcmp(a.data(), b.data(), sizeof(Keys)) == 0;
    }

    void grow(std::size_t leaves) {
        std::vector<Keys> nodes(2 * leaves, Keys{ABSENT, ABSENT, ABSENT});
        for (std::size_t i = 0; i < m_leaves; ++i) {
            nodes[leaves + i] = m_nodes[m_leaves + i];
        }
        for (std::size_t node = leaves - 1; node >= 1; --node) {
            nodes[node] = combine(nodes[2 * node], nodes[2 * node + 1]);
        }
        m_nodes = std::move(nodes);
        m_leaves = leaves;
    }

    std::size_t m_leaves = 0;
    std::vector<Keys> m_nodes; // heap order, root at 1
};

// One bar of the automatic distribution while copies are being assigned. Its final order
// is: the start-cut copy, the plain copies in assignment order, the end-cut copy.
struct OpenBar {
    double used = 0;
    int startCopy = -1;
    int endCopy = -1;
    int head = -1; // first plain copy (or the lone copy with both cuts)
    int tail = -1;
    bool sc = false;
    bool ec = false;
    bool both = false;
};

class Planner final {
public:
    Planner(const std::vector<FileEntry>& entries, const MergeParams& params, Unit unit)
        : m_entries(entries)
        , m_unit(unit)
        , m_kerfInvalid(kerfInvalid(params)) {
        // An invalid kerf lays the pieces end to end, whatever kerf the caller left.
        const bool kerfOk = !m_kerfInvalid && params.kerf >= 0;
        m_kerf = kerfOk ? params.kerf : 0.0;
        m_stock = params.stock > 0 && std::isfinite(params.stock) ? params.stock : 0.0;
        m_out.kerf = m_kerf;
        m_out.stock = m_stock;
        m_out.autoSplit = params.autoSplit && m_stock > 0;
        m_out.tab = params.tab;
    }

    Plan run() {
        if (m_kerfInvalid) {
            m_out.errors.emplace_back("Kerf invalide : entrez une valeur positive ou nulle.");
        }
        collectSources();
        const bool expandable = countCopies();
        checkProfiles();
        collectIgnored();
        if (!expandable) {
            return std::move(m_out);
        }
        if (m_out.autoSplit) {
            distribute();
        } else {
            layInOrder();
        }
        return std::move(m_out);
    }

private:
    void collectSources() {
        std::vector<std::string> unreadable;
        std::unordered_map<std::string_view, int> nameIds;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            const FileEntry& e = m_entries[i];
            if (!e.parsed) {
                unreadable.push_back(e.name);
                continue;
            }
            Source s;
            s.fileIdx = static_cast<int>(i);
            s.entry = &e;
            s.piece = e.parsed.get();
            s.length = s.piece->length;
            s.sc = s.piece->hasStartCut;
            s.ec = s.piece->hasEndCut;
            s.nameId = nameIds.try_emplace(s.piece->pos_name, static_cast<int>(nameIds.size())).first->second;
            m_sources.push_back(s);
        }
        m_nameCount = nameIds.size();
        if (!unreadable.empty()) {
            m_out.warnings.push_back(std::to_string(unreadable.size()) +
                                     " fichier(s) illisible(s), non compté(s) : " + joinComma(unreadable));
        }
        // What the reader found odd in the readable files (a file listed twice says it once).
        std::unordered_set<std::string_view> said;
        for (const Source& s : m_sources) {
            for (const std::string& w : s.piece->warnings) {
                if (said.insert(w).second)
                    m_out.warnings.push_back(w);
            }
        }
    }

    // Every copy becomes a record of its own, so an absurd quantity is refused before
    // anything is expanded rather than exhausting memory.
    bool countCopies() {
        std::int64_t total = 0;
        for (const Source& s : m_sources) {
            const std::int64_t q = copiesOf(*s.entry);
            total = q > std::numeric_limits<std::int64_t>::max() - total
                        ? std::numeric_limits<std::int64_t>::max()
                        : total + q;
        }
        if (total > MAX_PLAN_COPIES) {
            m_out.errors.push_back("Trop de pièces à planifier (" + std::to_string(total) +
                                   ") : maximum 100 000.");
            return false;
        }
        m_sourceOfCopy.reserve(static_cast<std::size_t>(total));
        for (std::size_t si = 0; si < m_sources.size(); ++si) {
            Source& s = m_sources[si];
            s.copies = static_cast<int>(copiesOf(*s.entry));
            s.firstOrder = static_cast<int>(m_sourceOfCopy.size());
            m_sourceOfCopy.insert(m_sourceOfCopy.end(), static_cast<std::size_t>(s.copies),
                                  static_cast<int>(si));
        }
        m_copyCount = static_cast<int>(m_sourceOfCopy.size());
        return true;
    }

    // The distinct texts of one header field of the readable pieces, in first-seen order,
    // compared exactly.
    std::vector<std::string> distinct(std::string Piece::*field) const {
        std::vector<std::string> texts;
        std::unordered_set<std::string_view> seen;
        for (const Source& s : m_sources) {
            if (seen.insert(s.piece->*field).second) {
                texts.push_back(s.piece->*field);
            }
        }
        return texts;
    }

    void checkProfiles() {
        const std::vector<std::string> profiles = distinct(&Piece::profile);
        if (profiles.size() >= 2) {
            m_out.errors.push_back("Profilés différents (" + joinComma(profiles) +
                                   ") : fusion refusée, même profilé requis.");
            return;
        }
        // A bar's header carries one grade, its first piece's: pieces of another grade on it
        // would be cut and marked as that one.
        const std::vector<std::string> grades = distinct(&Piece::material);
        if (grades.size() >= 2) {
            m_out.warnings.push_back("Nuances différentes (" + joinComma(grades) +
                                     ") : chaque barre prend la nuance de sa première pièce.");
        }
    }

    void collectIgnored() {
        std::vector<std::string> tags;
        std::unordered_set<std::string_view> seen;
        for (const Source& s : m_sources) {
            for (const std::string& tag : s.piece->ignored) {
                if (seen.insert(tag).second) {
                    tags.push_back(tag);
                }
            }
        }
        if (!tags.empty()) {
            m_out.warnings.push_back("Blocs non pris en charge qui seront absents du fichier fusionné : " +
                                     joinComma(tags) + ". Vérifiez ces opérations sur la machine.");
        }
    }

    void layInOrder() {
        const int n = m_copyCount;
        // A cut away from its free end would be lost against the neighbouring piece.
        for (const Source& s : m_sources) {
            if (!s.sc && !s.ec) {
                continue;
            }
            const std::string& name = s.piece->pos_name;
            // k: the copy's 1-based position in the expanded sequence.
            for (int k = s.firstOrder + 1; k <= s.firstOrder + s.copies; ++k) {
                if (s.ec && k != n) {
                    m_out.errors.push_back("Pièce " + name + " (position " + std::to_string(k) +
                                           ") : coupe d'angle en fin de pièce. Placez-la en "
                                           "dernier, sinon la coupe serait perdue.");
                }
                if (s.sc && k != 1) {
                    m_out.errors.push_back("Pièce " + name + " (position " + std::to_string(k) +
                                           ") : coupe d'angle en début de pièce. Placez-la en "
                                           "premier, sinon la coupe serait perdue.");
                }
            }
        }
        if (n == 0) {
            return;
        }
        startNumbering();
        std::vector<int> orders(static_cast<std::size_t>(n));
        std::iota(orders.begin(), orders.end(), 0);
        // One bar, however long: only a warning says it will not fit the stock.
        addBar(orders);
        const double total = m_out.bars.front().total;
        if (m_stock > 0 && total > m_stock) {
            m_out.warnings.push_back("La barre fusionnée (" + fmtLen(total, m_unit) +
                                     ") dépasse la barre en stock (" + fmtLen(m_stock, m_unit) + ") de " +
                                     fmtLen(total - m_stock, m_unit) +
                                     ". Activez la répartition automatique ou retirez des pièces.");
        }
    }

    // First-fit decreasing that keeps every angle cut at a free end of its bar.
    void distribute() {
        std::vector<std::string> tooLong;
        std::unordered_set<std::string_view> listed;
        std::vector<int> fitting; // sources taking part, in list order
        for (std::size_t si = 0; si < m_sources.size(); ++si) {
            const Source& s = m_sources[si];
            if (s.length > m_stock) {
                if (listed.insert(s.piece->pos_name).second) {
                    tooLong.push_back(s.piece->pos_name);
                }
            } else {
                fitting.push_back(static_cast<int>(si));
            }
        }
        if (!tooLong.empty()) {
            m_out.errors.push_back("Pièce(s) plus longue(s) que la barre en stock (" +
                                   fmtLen(m_stock, m_unit) + ") : " + joinComma(tooLong) + ".");
        }

        // The copies of one entry are consecutive in the sequence and equally long, so
        // sorting the entries (stable, longest first) orders the copies as sorting them
        // one by one would. A length that is not a number goes last.
        std::stable_sort(fitting.begin(), fitting.end(), [this](int a, int b) {
            const double la = m_sources[static_cast<std::size_t>(a)].length;
            const double lb = m_sources[static_cast<std::size_t>(b)].length;
            if (std::isnan(la) || std::isnan(lb)) {
                return !std::isnan(la) && std::isnan(lb);
            }
            return la > lb;
        });

        const double stock = m_stock;
        const double kerf = m_kerf;
        std::vector<OpenBar> bars;
        std::vector<int> next(static_cast<std::size_t>(m_copyCount), -1);
        FitTree tree;

        for (int si : fitting) {
            const Source& s = m_sources[static_cast<std::size_t>(si)];
            const double len = s.length;
            const auto fits = [kerf, len, stock](double used) { return fitsOnBar(used, kerf, len, stock); };
            const bool both = s.sc && s.ec;
            const FitTree::Kind kind = s.sc ? FitTree::START_CUT : s.ec ? FitTree::END_CUT : FitTree::PLAIN;
            for (int copy = s.firstOrder; copy < s.firstOrder + s.copies; ++copy) {
                // A copy with both cuts needs both ends of a bar: it always opens one.
                const long found = both ? -1 : tree.first(kind, fits);
                std::size_t b = 0;
                if (found < 0) {
                    b = bars.size();
                    bars.emplace_back();
                    bars[b].used = len;
                } else {
                    b = static_cast<std::size_t>(found);
                    bars[b].used = (bars[b].used + kerf) + len;
                }
                OpenBar& bar = bars[b];
                if (both) {
                    bar.head = bar.tail = copy;
                    bar.sc = bar.ec = bar.both = true;
                } else if (s.sc) {
                    bar.startCopy = copy;
                    bar.sc = true;
                } else if (s.ec) {
                    bar.endCopy = copy;
                    bar.ec = true;
                } else {
                    if (bar.tail < 0) {
                        bar.head = copy;
                    } else {
                        next[static_cast<std::size_t>(bar.tail)] = copy;
                    }
                    bar.tail = copy;
                }
                tree.set(b, bar.used, bar.sc, bar.ec, bar.both);
            }
        }

        if (bars.empty()) {
            return;
        }
        startNumbering();
        std::vector<int> orders; // the bar's copies in cutting order
        m_out.bars.reserve(bars.size());
        for (const OpenBar& bar : bars) {
            orders.clear();
            if (bar.startCopy >= 0) {
                orders.push_back(bar.startCopy);
            }
            for (int c = bar.head; c >= 0; c = next[static_cast<std::size_t>(c)]) {
                orders.push_back(c);
            }
            if (bar.endCopy >= 0) {
                orders.push_back(bar.endCopy);
            }
            addBar(orders);
        }
    }

    void startNumbering() {
        m_running = 0;
        m_perName.assign(m_nameCount, 0);
    }

    // Numbers the copies (given by their order in the sequence) and lays them end to end,
    // a kerf apart. The items are made and numbered in one pass: at 100 000 copies a second
    // walk over them costs as much as the whole distribution.
    void addBar(const std::vector<int>& copies) {
        Bar bar;
        bar.items.reserve(copies.size());
        BarLayout layout(m_kerf);
        for (const int order : copies) {
            const Source& s =
                m_sources[static_cast<std::size_t>(m_sourceOfCopy[static_cast<std::size_t>(order)])];
            PlanItem& item = bar.items.emplace_back();
            item.fileIdx = s.fileIdx;
            item.fileName = s.entry->name;
            item.name = s.piece->pos_name;
            item.length = s.length;
            item.src = s.entry->parsed;
            item.sc = s.sc;
            item.ec = s.ec;
            item.order = order;
            item.num = ++m_running;
            item.copy = ++m_perName[static_cast<std::size_t>(s.nameId)];
            layout.place(item);
        }
        bar.total = layout.total(copies.size());
        m_out.bars.push_back(std::move(bar));
    }

    const std::vector<FileEntry>& m_entries;
    Unit m_unit;
    bool m_kerfInvalid = false;
    double m_kerf = 0;
    double m_stock = 0;
    Plan m_out;
    std::vector<Source> m_sources;
    std::size_t m_nameCount = 0;
    int m_copyCount = 0;
    std::vector<int> m_sourceOfCopy; // index into m_sources of every copy, by order
    int m_running = 0;
    std::vector<int> m_perName;
};

} // namespace

std::vector<Bar> numberBars(std::vector<std::vector<PlanItem>> groups, double kerf) {
    // Keys view the names inside `groups`, which stay in place until every item is numbered.
    std::unordered_map<std::string_view, int> perName;
    // Copies of one piece usually follow each other: their counter is looked up once.
    std::string_view lastName;
    int* lastCount = nullptr;
    int running = 0;
    std::vector<Bar> bars;
    bars.reserve(groups.size());
    for (std::vector<PlanItem>& group : groups) {
        BarLayout layout(kerf);
        for (PlanItem& item : group) {
            if (lastCount == nullptr || item.name != lastName) {
                lastCount = &perName.try_emplace(item.name, 0).first->second;
                lastName = item.name;
            }
            item.num = ++running;
            item.copy = ++*lastCount;
            layout.place(item);
        }
        Bar& bar = bars.emplace_back();
        bar.total = layout.total(group.size());
        bar.items = std::move(group);
    }
    return bars;
}

Plan plan(const std::vector<FileEntry>& entries, const MergeParams& params, Unit unit) {
    Planner planner(entries, params, unit);
    return planner.run();
}

} // namespace korvane
