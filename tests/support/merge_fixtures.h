#pragma once
// Pieces and plan items written by hand, for tests that build a merge result directly
// rather than reading piece files.

#include <cstdint>
#include <memory>
#include <string>

#include <core/merge/merge.h>
#include <core/nc1/piece.h>
#include <core/plan/file_entry.h>
#include <core/plan/plan.h>

namespace korvane::test {

// A piece carrying only its profile and material.
inline std::shared_ptr<const Piece> piece(std::string profile, std::string material) {
    auto p = std::make_shared<Piece>();
    p->profile = std::move(profile);
    p->material = std::move(material);
    return p;
}

// Which ends of a piece are cut at an angle.
enum class Cut { None, Start, End, Both };

// A read HEA 200 piece file "{name}.nc1" of `length` mm, `qty` copies.
inline FileEntry entry(const std::string& name, double length, std::int64_t qty = 1, Cut cut = Cut::None) {
    auto p = std::make_shared<Piece>();
    p->pos_name = name;
    p->profile = "HEA 200";
    p->length = length;
    p->hasStartCut = cut == Cut::Start || cut == Cut::Both;
    p->hasEndCut = cut == Cut::End || cut == Cut::Both;
    FileEntry e;
    e.name = name + ".nc1";
    e.qty = qty;
    e.parsed = std::move(p);
    return e;
}

// A plan item of `length` mm starting at `start` on its bar.
inline PlanItem item(int num, std::string name, int copy, std::string fileName, double length, double start,
                     std::shared_ptr<const Piece> src) {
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

// Two bars of three and two HEA200 pieces, kerf 12.7; the second bar (7012.7 mm) is longer
// than a 6096 mm stock bar.
inline MergeResult twoBarResult(double stock) {
    auto hea = piece("HEA200", "S355");
    MergeResult r;
    r.kerf = 12.7;
    r.stock = stock;
    MergedBar b1;
    b1.fileName = "NEST_A1_B1.nc1";
    b1.items = {item(1, "A1", 1, "a.nc1", 500, 0, hea), item(2, "B1", 1, "b.nc1", 300, 512.7, hea),
                item(3, "A1", 2, "a.nc1", 500, 825.4, hea)};
    b1.total = 1325.4;
    MergedBar b2;
    b2.fileName = "NEST_C_D.nc1";
    b2.items = {item(4, "C", 1, "c.nc1", 6000, 0, hea), item(5, "D", 1, "d.nc1", 1000, 6012.7, hea)};
    b2.total = 7012.7;
    r.bars = {b1, b2};
    return r;
}

} // namespace korvane::test
