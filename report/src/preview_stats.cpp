#include <report/preview_stats.h>

#include <algorithm>

#include <core/text/text.h>

namespace korvane {

// ---- Bar summary line ---------------------------------------------------------------------

std::string barMeta(std::size_t count, double total, double stock, Unit unit) {
    std::string s = std::to_string(count) + " pièce(s) | " + fmtLen(total, unit);
    if (stock > 0) {
        s += " / " + fmtLen(stock, unit);
        if (total <= stock)
            s += " | chute " + fmtLen(stock - total, unit) + " (" + fixed((stock - total) / stock * 100, 1) +
                 " %)";
        else
            s += " | dépasse de " + fmtLen(total - stock, unit);
    }
    return s;
}

namespace {

// A bar of a plan over a stock list is measured against its own stock bar (the " / {length}"
// says which), and a bar cut from a remnant of the rack says so: "chute" is the waste.
std::string ownStockMeta(std::size_t count, double total, double ownStock, bool remnant, double stock,
                         Unit unit) {
    if (ownStock <= 0)
        return barMeta(count, total, stock, unit);
    return barMeta(count, total, ownStock, unit) + (remnant ? " | reste de barre" : "");
}

} // namespace

std::string barMeta(const Bar& bar, double stock, Unit unit) {
    return ownStockMeta(bar.items.size(), bar.total, bar.stock, bar.remnant, stock, unit);
}

std::string barMeta(const MergedBar& bar, double stock, Unit unit) {
    return ownStockMeta(bar.items.size(), bar.total, bar.stock, bar.remnant, stock, unit);
}

// ---- Statistic boxes ----------------------------------------------------------------------

PreviewStats previewStats(const Plan& plan, std::size_t fileCount, Unit unit) {
    PreviewStats st;
    std::size_t pieces = 0;
    double used = 0;
    for (const Bar& bar : plan.bars) {
        pieces += bar.items.size();
        used += bar.total;
    }
    const std::size_t bars = plan.bars.size();
    st.pieces = std::to_string(pieces);
    st.files = std::to_string(fileCount);
    st.bars = std::to_string(bars);
    st.barsCaption = bars > 1 ? "barres" : "barre";
    st.used = fmtLen(used, unit);
    st.usedCaption = isImp(unit) ? std::string("de barre, kerf inclus")
                                 : "de barre, kerf inclus (" + fixed(used / MM_PER_INCH, 2) + " po)";
    st.showWaste = plan.stock > 0 && bars > 0;
    if (st.showWaste) {
        // Each bar against its own stock bar: on a stock list they differ.
        double waste = 0;
        double stockSum = 0;
        for (const Bar& bar : plan.bars) {
            const double stock = barStock(plan, bar);
            waste += std::max(0.0, stock - bar.total);
            stockSum += stock;
        }
        st.waste = fmtLen(waste, unit);
        st.wasteCaption = "de chute, " + fixed(waste / stockSum * 100, 1) + " % de perte";
    }
    st.showNew = !plan.offers.empty();
    if (st.showNew)
        st.newStock = fmtLen(plan.newStock, unit);
    return st;
}

} // namespace korvane
