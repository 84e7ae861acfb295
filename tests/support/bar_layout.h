#pragma once
// Lays pieces end to end a kerf apart on one bar, numbered from 1, as the cut plan does in
// manual order. Lets the writer and verification tests build bars without a file list.

#include <memory>
#include <vector>

#include <core/nc1/piece.h>
#include <core/plan/plan.h>

namespace korvane::test {

inline Bar layOut(const std::vector<std::shared_ptr<const Piece>>& pieces, double kerf) {
    Bar bar;
    double cum = 0;
    double sum = 0;
    int num = 0;
    for (const auto& p : pieces) {
        PlanItem item;
        item.fileName = p->source;
        item.name = p->pos_name;
        item.length = p->length;
        item.src = p;
        item.sc = p->hasStartCut;
        item.ec = p->hasEndCut;
        item.order = num;
        item.num = ++num;
        item.copy = 1;
        item.start = cum;
        item.end = cum + item.length;
        cum = cum + (item.length + kerf);
        sum += item.length;
        bar.items.push_back(item);
    }
    bar.total = sum + kerf * static_cast<double>(pieces.size() - 1);
    return bar;
}

} // namespace korvane::test
