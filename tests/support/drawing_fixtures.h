#pragma once
// Bars written by hand for the drawing tests, on screen and as SVG documents: pieces laid end
// to end, without a file list or a merge run.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <core/merge/merge.h>
#include <core/nc1/piece.h>
#include <core/plan/plan.h>

namespace korvane::test {

// A bar of pieces P1, P2, … of these lengths laid end to end `kerf` apart, numbered from
// `firstNum`; the pieces come from `files` files in turn (their colours).
inline Bar drawnBar(const std::vector<double>& lengths, double kerf = 0, int firstNum = 1, int files = 8) {
    Bar bar;
    double pos = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        PlanItem it;
        it.fileIdx = static_cast<int>(i % static_cast<std::size_t>(files));
        it.name = "P" + std::to_string(i + 1);
        it.num = firstNum + static_cast<int>(i);
        it.copy = 1;
        it.length = lengths[i];
        it.start = pos;
        it.end = pos + lengths[i];
        pos = it.end + (i + 1 < lengths.size() ? kerf : 0);
        bar.items.push_back(it);
    }
    bar.total = pos;
    return bar;
}

// A merged bar of pieces laid end to end without kerf, each from its own file, cut from a
// profile `dim1` × `dim2`; `blocks` are those of its bar file as read back.
inline MergedBar drawnMergedBar(const std::vector<double>& lengths, std::vector<Block> blocks,
                                std::string dim1 = "200", std::string dim2 = "100") {
    auto src = std::make_shared<Piece>();
    src->dim1 = std::move(dim1);
    src->dim2 = std::move(dim2);
    MergedBar bar;
    const Bar laid = drawnBar(lengths, 0, 1, static_cast<int>(std::max<std::size_t>(lengths.size(), 1)));
    bar.items = laid.items;
    for (PlanItem& it : bar.items)
        it.src = src;
    bar.total = laid.total;
    bar.check.parsed.blocks = std::move(blocks);
    return bar;
}

} // namespace korvane::test
