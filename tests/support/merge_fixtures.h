#pragma once
// Pieces and plan items written by hand, for tests that build a merge result directly
// rather than reading piece files.

#include <memory>
#include <string>

#include "core/merge/merge.h"
#include "core/nc1/piece.h"
#include "core/plan/plan.h"

namespace korvane::test {

// A piece carrying only its profile and material.
inline std::shared_ptr<const Piece> piece(std::string profile, std::string material)
{
    auto p = std::make_shared<Piece>();
    p->profile = std::move(profile);
    p->material = std::move(material);
    return p;
}

// A plan item of `length` mm starting at `start` on its bar.
inline PlanItem item(int num, std::string name, int copy, std::string fileName, double length, double start,
                     std::shared_ptr<const Piece> src)
{
    PlanItem it;
    it.num = num;
    it.name = std::move(name);
    it.copy = copy;
    it.fileName = std::move(fileName);
    it.length = length;
    it.start = start;
    it.end = start + length;
    it.src = std::move(src);
    return it;
}

} // namespace korvane::test
