#pragma once
// A loaded machine for the tests that a plan does not depend on it: the same call made twice
// at once, on this thread and on another, while two more threads keep the processors busy.

#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace korvane::test {

// Both results of `run()`: the one made on this thread first, the other's second.
template <class F>
auto besideBusyThreads(F run) {
    using Result = decltype(run());
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int t = 0; t < 2; ++t) {
        busy.emplace_back([&stop] {
            volatile std::uint64_t x = 0;
            while (!stop.load()) {
                x = x * 6364136223846793005ULL + 1;
            }
        });
    }
    Result beside;
    std::thread other([&] { beside = run(); });
    Result here = run();
    other.join();
    stop = true;
    for (std::thread& t : busy) {
        t.join();
    }
    return std::pair<Result, Result>(std::move(here), std::move(beside));
}

} // namespace korvane::test
