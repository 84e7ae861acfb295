/*
 * Sums the plans of a project into a group header line and the project's statistic boxes. add
 * folds one plan into a Sums accumulator; groupHeader applies it to one group, and projectStats
 * applies it over all groups. projectStats then overwrites the one-plan boxes that previewStats
 * gives for an empty plan.
 */
#include <report/project_preview.h>

#include <algorithm>

#include <core/text/text.h>

namespace korvane {

namespace {

struct Sums {
    std::size_t pieces = 0;
    std::size_t bars = 0;
    double used = 0;
    double waste = 0;
    double stock = 0; // the stock lengths the bars are cut from, summed
    double newSteel = 0;
    bool onStock = false;
};

// Bars without a stock length add to pieces and used length but not to waste or stock. onStock
// turns on once any plan has a stock length and stays on.
void add(Sums& s, const Plan& plan) {
    for (const Bar& bar : plan.bars) {
        s.pieces += bar.items.size();
        s.used += bar.total;
        const double stock = barStock(plan, bar);
        if (stock > 0) {
            s.waste += std::max(0.0, stock - bar.total);
            s.stock += stock;
        }
    }
    s.bars += plan.bars.size();
    s.newSteel += newSteel(plan);
    s.onStock = s.onStock || plan.stock > 0;
}

} // namespace

// With offers, the plan's newStock is taken as it stands. Otherwise every bar's stock length
// counts as new steel, and a plan without a stock length gives 0.
double newSteel(const Plan& plan) {
    if (!plan.offers.empty())
        return plan.newStock;
    double sum = 0;
    if (plan.stock > 0) {
        for (const Bar& bar : plan.bars)
            sum += barStock(plan, bar);
    }
    return sum;
}

std::string groupHeader(const GroupPlan& group, Unit unit) {
    Sums s;
    add(s, group.plan);
    std::string text =
        group.label + " : " + std::to_string(s.pieces) + " pièce(s), " + std::to_string(s.bars) + " barre(s)";
    if (s.onStock && s.bars > 0)
        text += " ; neuf " + fmtLen(s.newSteel, unit) + " ; chute " + fmtLen(s.waste, unit);
    return text;
}

PreviewStats projectStats(const ProjectPlan& plan, std::size_t fileCount, Unit unit) {
    Sums s;
    for (const GroupPlan& g : plan.groups)
        add(s, g.plan);
    // The one-plan boxes from a plan of no bars, then the sums in their place.
    Plan none;
    // An empty plan keeps previewStats from counting anything but the file count; its waste and
    // new-steel boxes come out hidden until they are set from the sums below.
    PreviewStats st = previewStats(none, fileCount, unit);
    st.pieces = std::to_string(s.pieces);
    st.bars = std::to_string(s.bars);
    st.barsCaption = s.bars > 1 ? "barres" : "barre";
    st.used = fmtLen(s.used, unit);
    st.usedCaption = isImp(unit) ? std::string("de barre, kerf inclus")
                                 : "de barre, kerf inclus (" + fixed(s.used / MM_PER_INCH, 2) + " po)";
    // s.stock > 0 keeps the loss percentage from dividing by zero.
    st.showWaste = s.onStock && s.bars > 0 && s.stock > 0;
    if (st.showWaste) {
        st.waste = fmtLen(s.waste, unit);
        st.wasteCaption = "de chute, " + fixed(s.waste / s.stock * 100, 1) + " % de perte";
    }
    // New steel is shown once any group has a stock length and there is at least one bar.
    st.showNew = s.onStock && s.bars > 0;
    if (st.showNew)
        st.newStock = fmtLen(s.newSteel, unit);
    return st;
}

} // namespace korvane
