#include "neighbourhood.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace korvane::opt {

namespace {

// Bars emptied besides those holding the room to save one: a few at first, more later.
constexpr std::size_t FIRST_OTHERS = 6;
constexpr std::size_t MORE_OTHERS_EVERY = 4; // attempts
constexpr std::size_t MOST_OTHERS = 24;
// Steps of each exact repair.
constexpr std::int64_t REPAIR_STEPS = 60000;

// A fixed sequence of draws (splitmix64): the same bars on every machine.
class Draws final {
public:
    explicit Draws(std::uint64_t seed)
        : m_state(seed) {}
    std::size_t below(std::size_t n) {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return static_cast<std::size_t>((z ^ (z >> 31)) % n);
    }

private:
    std::uint64_t m_state;
};

} // namespace

bool repackNeighbourhood(Packing& packing, const Problem& problem, Completion& completion, Work& work,
                         int attempts, const std::vector<double>* values) {
    const std::size_t n = packing.size();
    if (n < 2) {
        return false;
    }
    // The bars with the most room first.
    std::vector<std::size_t> byRoom(n);
    std::iota(byRoom.begin(), byRoom.end(), std::size_t{0});
    std::stable_sort(byRoom.begin(), byRoom.end(),
                     [&](std::size_t a, std::size_t b) { return packing[a].load < packing[b].load; });
    // Enough of them to hold one bar's room together.
    std::size_t roomy = 0;
    std::int64_t room = 0;
    while (roomy < n && room < problem.capacity) {
        room += problem.capacity - packing[byRoom[roomy]].load;
        ++roomy;
    }
    if (room < problem.capacity) {
        return false; // the copies fill more than one bar fewer: no repair can do it
    }
    Draws draws(0x6B6F7276616E65ULL + n);
    for (int attempt = 0; attempt < attempts && !work.stopped(); ++attempt) {
        std::vector<bool> emptied(n, false);
        for (std::size_t i = 0; i < roomy; ++i) {
            emptied[byRoom[i]] = true;
        }
        const std::size_t others = std::min<std::size_t>(
            {MOST_OTHERS, FIRST_OTHERS + static_cast<std::size_t>(attempt) / MORE_OTHERS_EVERY, n - roomy});
        for (std::size_t k = 0; k < others; ++k) {
            std::size_t pick = draws.below(n);
            while (emptied[pick]) {
                pick = (pick + 1) % n;
            }
            emptied[pick] = true;
        }
        std::vector<int> demand(problem.kinds.size(), 0);
        std::size_t count = 0;
        for (std::size_t b = 0; b < n; ++b) {
            if (emptied[b]) {
                ++count;
                for (int k : packing[b].items) {
                    ++demand[static_cast<std::size_t>(k)];
                }
            }
        }
        Packing repaired;
        if (completion.find(demand, count - 1, REPAIR_STEPS, repaired, values) == Completion::Result::Found) {
            for (std::size_t b = 0; b < n; ++b) {
                if (!emptied[b]) {
                    repaired.push_back(std::move(packing[b]));
                }
            }
            packing = std::move(repaired);
            return true;
        }
    }
    return false;
}

} // namespace korvane::opt
