#pragma once
// Generated instances of the usual one-dimensional cutting families and of steel jobs,
// with fixed seeds, as file lists the plan reads. The public benchmark files carry no
// licence, so only their recipes are followed here.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <core/plan/plan.h>

namespace korvane::bench {

// Joins texts by appending: g++ 12 warns falsely on "literal" + std::string at -O3.
template <class... Parts>
std::string cat(const Parts&... parts) {
    std::string out;
    (out.append(parts), ...);
    return out;
}

// A small generator of our own (splitmix64): the same numbers on every standard library.
class Rng final {
public:
    // The seed is mixed once: seeded with s and s + 1 as plain states, two generators would
    // give the same stream shifted by one draw, and neighbouring instances would be copies.
    explicit Rng(std::uint64_t seed)
        : m_state(seed) {
        m_state = next();
    }
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    int between(int lo, int hi) {
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }

private:
    std::uint64_t m_state;
};

enum class CutKind { None, Start, End, Both };

struct Instance {
    std::string family;
    std::string name;
    std::vector<FileEntry> files;
    MergeParams params;
};

inline FileEntry pieceEntry(int id, double length, std::int64_t qty, CutKind cut = CutKind::None) {
    auto p = std::make_shared<Piece>();
    p->pos_name = cat("P", std::to_string(id));
    p->profile = "HEA 200";
    p->length = length;
    p->hasStartCut = cut == CutKind::Start || cut == CutKind::Both;
    p->hasEndCut = cut == CutKind::End || cut == CutKind::Both;
    FileEntry e;
    e.id = id;
    e.name = cat(p->pos_name, ".nc1");
    e.qty = qty;
    e.parsed = std::move(p);
    return e;
}

inline MergeParams autoParams(double kerf, double stock) {
    MergeParams mp;
    mp.kerfRaw = mp.kerf = kerf;
    mp.stock = stock;
    mp.autoSplit = true;
    return mp;
}

// One entry per item, as the benchmark files list them.
inline Instance itemsInstance(std::string family, std::string name, const std::vector<int>& sizes,
                              double capacity) {
    Instance in{std::move(family), std::move(name), {}, autoParams(0, capacity)};
    int id = 0;
    for (int s : sizes) {
        in.files.push_back(pieceEntry(++id, s, 1));
    }
    return in;
}

// Capacity 150, sizes uniform in 20..100.
inline Instance falkenauerU(int n, int seed) {
    Rng rng(1000 + static_cast<std::uint64_t>(n) * 100 + static_cast<std::uint64_t>(seed));
    std::vector<int> sizes;
    for (int i = 0; i < n; ++i) {
        sizes.push_back(rng.between(20, 100));
    }
    return itemsInstance("falkenauer-u", cat("u", std::to_string(n), "_", std::to_string(seed)), sizes, 150);
}

// Items in triplets that fill a bar of 1000 exactly, the first between 380 and 490.
inline Instance triplets(int n, int seed) {
    Rng rng(2000 + static_cast<std::uint64_t>(n) * 100 + static_cast<std::uint64_t>(seed));
    std::vector<int> sizes;
    for (int t = 0; t < n / 3; ++t) {
        const int a = rng.between(380, 490);
        const int b = rng.between(250, (1000 - a) / 2);
        sizes.push_back(a);
        sizes.push_back(b);
        sizes.push_back(1000 - a - b);
    }
    // Shuffled, so the list gives nothing away.
    for (std::size_t i = sizes.size(); i > 1; --i) {
        std::swap(sizes[i - 1], sizes[static_cast<std::size_t>(rng.next() % i)]);
    }
    return itemsInstance("triplets", cat("t", std::to_string(n), "_", std::to_string(seed)), sizes, 1000);
}

// n items, capacity c, sizes uniform in lo..100.
inline Instance scholl1(int n, int c, int lo, int seed) {
    Rng rng(3000 + static_cast<std::uint64_t>(n) * 7919 + static_cast<std::uint64_t>(c) * 31 +
            static_cast<std::uint64_t>(lo) * 1009 + static_cast<std::uint64_t>(seed));
    std::vector<int> sizes;
    for (int i = 0; i < n; ++i) {
        sizes.push_back(rng.between(lo, 100));
    }
    return itemsInstance("scholl-1",
                         cat("n", std::to_string(n), "c", std::to_string(c), "w", std::to_string(lo), "_",
                             std::to_string(seed)),
                         sizes, c);
}

// Capacity 100 000, 200 sizes uniform in 20 000..35 000: nearly every size its own kind, and
// a knapsack table far too wide for the pricing.
inline Instance scholl3(int seed) {
    Rng rng(7000 + static_cast<std::uint64_t>(seed));
    std::vector<int> sizes;
    for (int i = 0; i < 200; ++i) {
        sizes.push_back(rng.between(20000, 35000));
    }
    return itemsInstance("scholl-3", cat("hard", std::to_string(seed)), sizes, 100000);
}

// Capacity 1000, sizes 150..200.
inline Instance schwerin(int n, int seed) {
    Rng rng(4000 + static_cast<std::uint64_t>(n) * 100 + static_cast<std::uint64_t>(seed));
    std::vector<int> sizes;
    for (int i = 0; i < n; ++i) {
        sizes.push_back(rng.between(150, 200));
    }
    return itemsInstance("schwerin", cat("s", std::to_string(n), "_", std::to_string(seed)), sizes, 1000);
}

// Hard jobs: 160 to 200 items of 1 to 800 thousandths of a bar of 1000; the
// family keeps the seeds `hardSeeds` lists, those where first fit and the optimiser's lower
// bound (the rounded-up linear relaxation at least) are two or more bars apart
// (`optimise_table --pick-hard N` lists them among the first N seeds).
inline Instance hardJob(int seed) {
    Rng rng(6000 + static_cast<std::uint64_t>(seed));
    const int n = rng.between(160, 200);
    std::vector<int> sizes;
    for (int i = 0; i < n; ++i) {
        // Mostly just over or under a half, a third, a quarter or a fifth of the bar, where
        // first fit decreasing pairs copies badly; the rest anywhere in 1..800.
        if (rng.between(0, 9) < 8) {
            const int k = rng.between(2, 5);
            sizes.push_back(std::clamp(1000 / k + rng.between(-40, 60), 1, 800));
        } else {
            sizes.push_back(rng.between(1, 800));
        }
    }
    return itemsInstance("hard", cat("h", std::to_string(n), "_", std::to_string(seed)), sizes, 1000);
}

inline const std::vector<int>& hardSeeds() {
    static const std::vector<int> seeds{1,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 15, 17, 18, 22,
                                        23, 24, 25, 27, 28, 29, 32, 33, 34, 35, 37, 38, 39, 40, 41};
    return seeds;
}

// How the lengths of a steel job are drawn between 0.2 and 11 m.
enum class Lengths {
    // Log-uniform: a shop cuts many short parts (cleats, bracing, purlins) for every long
    // beam, so short lengths are common and a bar holds several pieces. The main family.
    LogUniform,
    // Uniform: as many 10 m beams as 1 m cleats. First fit is then within about 1 % of the
    // optimum without angle cuts; kept to show the optimiser on jobs that give it little.
    Uniform,
};

// A shop job: `pieces` copies on 12 m stock with a 3 mm kerf, lengths 0.2 to 11 m in whole
// millimetres drawn from a pool of pieces / 4 lengths so that lengths repeat, quantities 1
// to 4 per file (`distinctLengths` when given), and about `anglePercent` % of the files with an angle cut (of
// those 45 % start, 45 % end, 10 % both).
inline Instance steelJob(int pieces, int anglePercent, int seed, Lengths lengths = Lengths::LogUniform,
                         int distinctLengths = 0) {
    const bool uniform = lengths == Lengths::Uniform;
    Rng rng(5000 + static_cast<std::uint64_t>(pieces) * 1000 + static_cast<std::uint64_t>(anglePercent) * 10 +
            static_cast<std::uint64_t>(seed) + (uniform ? 7000000 : 0));
    Instance in{cat(uniform ? "steel-uniform-" : "steel-", std::to_string(anglePercent)),
                cat(uniform ? "k" : "j", std::to_string(pieces), "a", std::to_string(anglePercent), "_",
                    std::to_string(seed)),
                {},
                autoParams(3, 12000)};
    std::vector<int> pool;
    const int distinct = distinctLengths > 0 ? distinctLengths : std::max(3, pieces / 4);
    for (int i = 0; i < distinct; ++i) {
        if (uniform) {
            pool.push_back(rng.between(200, 11000));
        } else {
            const double u = static_cast<double>(rng.next() % 1000001) / 1000000.0;
            pool.push_back(static_cast<int>(std::lround(200.0 * std::pow(11000.0 / 200.0, u))));
        }
    }
    int placed = 0;
    int id = 0;
    while (placed < pieces) {
        const int qty = std::min(rng.between(1, 4), pieces - placed);
        const int length = pool[static_cast<std::size_t>(rng.next() % pool.size())];
        CutKind cut = CutKind::None;
        if (rng.between(0, 99) < anglePercent) {
            const int k = rng.between(0, 19);
            cut = k < 9 ? CutKind::Start : k < 18 ? CutKind::End : CutKind::Both;
        }
        in.files.push_back(pieceEntry(++id, length, qty, cut));
        placed += qty;
    }
    return in;
}

// Every family with its instance count.
inline std::vector<Instance> allFamilies() {
    std::vector<Instance> out;
    for (int n : {120, 250, 500, 1000}) {
        for (int s = 0; s < 20; ++s) {
            out.push_back(falkenauerU(n, s));
        }
    }
    for (int n : {50, 100, 200, 500}) {
        for (int c : {100, 120, 150}) {
            for (int lo : {1, 20, 30}) {
                for (int s = 0; s < 5; ++s) {
                    out.push_back(scholl1(n, c, lo, s));
                }
            }
        }
    }
    for (int n : {100, 120}) {
        for (int s = 0; s < 50; ++s) {
            out.push_back(schwerin(n, s));
        }
    }
    for (int n : {60, 120, 249, 501}) {
        for (int s = 0; s < 10; ++s) {
            out.push_back(triplets(n, s));
        }
    }
    for (int s = 0; s < 10; ++s) {
        out.push_back(scholl3(s));
    }
    for (int seed : hardSeeds()) {
        out.push_back(hardJob(seed));
    }
    // Large jobs, up to the optimiser's 10 000 copies: only their work and bars are of interest.
    // (500 lengths: with a quarter of 10 000 the kinds would pass the optimiser's 2 000.)
    for (int n : {2000, 5000, 10000}) {
        for (int s = 0; s < 2; ++s) {
            Instance in = steelJob(n, 30, s, Lengths::LogUniform, 500);
            in.family = "large-steel-30";
            out.push_back(std::move(in));
        }
    }
    for (Lengths lengths : {Lengths::LogUniform, Lengths::Uniform}) {
        for (int a : {0, 30, 50}) {
            for (int n : {20, 50, 100, 200, 500}) {
                for (int s = 0; s < 20; ++s) {
                    out.push_back(steelJob(n, a, s, lengths));
                }
            }
        }
    }
    return out;
}

} // namespace korvane::bench
