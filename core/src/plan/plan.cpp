#include <core/plan/plan.h>

#include <core/plan/first_fit.h>
#include <core/text/text.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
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

        FirstFit fit(m_kerf);
        for (int si : fitting) {
            const Source& s = m_sources[static_cast<std::size_t>(si)];
            for (int copy = s.firstOrder; copy < s.firstOrder + s.copies; ++copy) {
                const long found = fit.find(s.length, s.sc, s.ec);
                const std::size_t bar = found < 0 ? fit.open(m_stock) : static_cast<std::size_t>(found);
                fit.put(bar, copy, s.length, s.sc, s.ec);
            }
        }

        if (fit.bars() == 0) {
            return;
        }
        startNumbering();
        std::vector<int> orders; // the bar's copies in cutting order
        m_out.bars.reserve(fit.bars());
        for (std::size_t bar = 0; bar < fit.bars(); ++bar) {
            orders.clear();
            fit.cuttingOrder(bar, orders);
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
