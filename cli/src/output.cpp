/*
 * Formats the merge tool's shared output in two forms. The print functions write plain text
 * straight to a stream, using ✕ and ⚠ prefixes and tab-separated tables. The write functions each
 * add one JSON value to a JsonWriter the caller already has open, so the caller writes the key
 * first. leftoversByBar turns the list of leftovers into one optional slot per bar, which is the
 * shape writeMerge and printBar index by bar.
 */
#include "output.h"

#include <ostream>

#include <core/text/decode.h>
#include <core/text/text.h>
#include <report/result_texts.h>

namespace korvane::cli::detail {

// Order is errors, then the success line, then warnings; the success line is left out as soon as
// there is a single error.
void printMessages(std::ostream& out, const std::vector<std::string>& errors,
                   const std::vector<std::string>& warnings, const std::string& okText) {
    for (const auto& e : errors)
        out << "✕ " << e << '\n';
    if (errors.empty() && !okText.empty())
        out << okText << '\n';
    for (const auto& w : warnings)
        out << "⚠ " << w << '\n';
}

void printFolderNotes(std::ostream& out, const FolderNotes& notes) {
    if (!notes.ignored.empty())
        out << "⚠ Fichier(s) ignoré(s), ni .nc1 ni .nc : " << joinComma(notes.ignored) << '\n';
    for (const std::string& p : notes.problems)
        out << "⚠ " << p << '\n';
}

// The "Barre" column appears only when there are at least two bars, so a one-bar plan prints a
// narrower table with no bar number.
void printPieceTable(std::ostream& out, const Plan& plan, Unit unit) {
    const bool several = plan.bars.size() > 1;
    // Imperial units get no suffix, while metric headers read e.g. "Longueur (mm)".
    const std::string suffix = isImp(unit) ? "" : " (mm)";
    if (several)
        out << "Barre\t";
    out << "N°\tPièce\tLongueur" << suffix << "\tDébut" << suffix << "\tFin" << suffix << '\n';
    for (std::size_t b = 0; b < plan.bars.size(); ++b) {
        for (const PlanItem& item : plan.bars[b].items) {
            // The bar number is printed from 1: an item on plan.bars[1] gets a row starting "2\t".
            if (several)
                out << (b + 1) << '\t';
            out << item.num << '\t' << item.name;
            // The first copy shows only its name; the third copy of a piece reads "name (copie
            // 3)".
            if (item.copy > 1)
                out << " (copie " << item.copy << ")";
            out << '\t' << fmtCell(item.length, unit) << '\t' << fmtCell(item.start, unit) << '\t'
                << fmtCell(item.end, unit) << '\n';
        }
    }
}

void printStockBars(std::ostream& out, const Plan& plan, Unit unit) {
    for (std::size_t b = 0; b < plan.bars.size(); ++b) {
        const Bar& bar = plan.bars[b];
        // The remnant flag only changes the wording; both cases print the stock length.
        out << "Barre " << (b + 1) << " : " << (bar.remnant ? "reste de barre de " : "barre de ")
            << fmtLen(bar.stock, unit) << '\n';
    }
}

void printBar(std::ostream& out, const std::string& heading, const MergedBar& bar, double kerf, Unit unit,
              const std::optional<double>& leftover) {
    out << '\n' << heading << '\n';
    out << barSummary(bar, kerf, unit);
    for (const auto& line : verificationLines(bar.check))
        out << line << '\n';
    if (leftover)
        out << "Chute réutilisable : " << fmtLen(*leftover, unit) << '\n';
}

// Emits a single array value, so the caller must already have written its key.
void writeFiles(JsonWriter& j, const std::vector<FileEntry>& entries) {
    j.beginArray();
    for (const FileEntry& e : entries) {
        j.beginObject()
            .key("name")
            .value(e.name)
            .key("qty")
            .value(e.qty)
            .key("encoding")
            .value(encodingName(e.encoding))
            .key("error");
        if (e.parseErr)
            j.value(*e.parseErr);
        else
            j.null();
        j.endObject();
    }
    j.endArray();
}

void writeFolderNotes(JsonWriter& j, const FolderNotes& notes) {
    j.beginObject().key("ignored").stringArray(notes.ignored).key("problems").stringArray(notes.problems);
    j.endObject();
}

void writePlan(JsonWriter& j, const Plan& plan, const OptimiserFigures* optimised,
               const StockFigures* stock) {
    j.beginObject();
    j.key("errors").stringArray(plan.errors);
    j.key("warnings").stringArray(plan.warnings);
    j.key("kerf").value(plan.kerf);
    j.key("stock").value(plan.stock);
    j.key("auto").value(plan.autoSplit);
    // The optimiser keys are present only when figures are passed in; a null pointer leaves them
    // out entirely.
    if (optimised) {
        j.key("lowerBound").value(optimised->lowerBound);
        j.key("optimal").value(optimised->optimal);
        j.key("firstFitBars").value(optimised->firstFitBars);
        j.key("limitReached").value(optimised->limitReached);
    }
    // A plan is treated as cut from a stock list exactly when it has offers. Only then do the
    // new-stock figure and each bar's stock and remnant fields appear.
    const bool onStock = !plan.offers.empty();
    if (onStock)
        j.key("newStock").value(plan.newStock);
    if (stock) {
        j.key("newStockLowerBound").value(stock->newStockLowerBound);
        j.key("limitReached").value(stock->limitReached);
    }
    j.key("bars").beginArray();
    for (const Bar& bar : plan.bars) {
        j.beginObject().key("total").value(bar.total);
        if (onStock)
            j.key("stock").value(bar.stock).key("remnant").value(bar.remnant);
        j.key("items").beginArray();
        for (const PlanItem& it : bar.items) {
            j.beginObject()
                .key("num")
                .value(it.num)
                .key("name")
                .value(it.name)
                .key("copy")
                .value(it.copy)
                .key("fileIdx")
                .value(it.fileIdx)
                .key("fileName")
                .value(it.fileName)
                .key("length")
                .value(it.length)
                .key("start")
                .value(it.start)
                .key("end")
                .value(it.end)
                .endObject();
        }
        j.endArray().endObject();
    }
    j.endArray();
    j.endObject();
}

void writeMerge(JsonWriter& j, const std::string& okText, const std::vector<std::string>& warnings,
                const MergeResult& result, const std::vector<std::optional<std::string>>& paths,
                const std::vector<std::optional<double>>* leftovers) {
    j.beginObject();
    j.key("ok").value(true);
    j.key("status").value(okText);
    j.key("warnings").stringArray(warnings);
    j.key("bars").beginArray();
    for (std::size_t b = 0; b < result.bars.size(); ++b) {
        const MergedBar& bar = result.bars[b];
        j.beginObject();
        j.key("name").value(bar.name);
        j.key("fileName").value(bar.fileName);
        j.key("total").value(bar.total);
        j.key("encoding").value(encodingName(bar.encoding));
        j.key("text").value(bar.text);
        j.key("check")
            .beginObject()
            .key("warns")
            .stringArray(bar.check.warns)
            .key("ok")
            .value(bar.check.ok)
            .endObject();
        // A bar with no saved path gets null. For example, if saving stopped after 2 of 3 bars,
        // bar 3 shows null, and so does every bar when paths is empty.
        j.key("path");
        if (b < paths.size() && paths[b])
            j.value(*paths[b]);
        else
            j.null();
        // The "reusableLeftover" key exists only when leftovers were asked for. Within it, a bar
        // without a leftover, or beyond the vector's end, gets null.
        if (leftovers) {
            j.key("reusableLeftover");
            if (b < leftovers->size() && (*leftovers)[b])
                j.value(*(*leftovers)[b]);
            else
                j.null();
        }
        j.endObject();
    }
    j.endArray();
    j.endObject();
}

void writeMergeFailure(JsonWriter& j, const std::string& error) {
    // A failed merge reports only ok=false and its message, with no bars.
    j.beginObject().key("ok").value(false).key("error").value(error).endObject();
}

// Leftover::bar counts from 1, so slot bar−1 gets the length. For example, {bar 3, 850} fills
// out[2], and bars without a leftover stay empty. Each leftover's bar number must lie within
// 1..bars.size() for the indexing to hold.
std::vector<std::optional<double>> leftoversByBar(const MergeResult& result, double minRemnant) {
    std::vector<std::optional<double>> out(result.bars.size());
    for (const Leftover& l : reusableLeftovers(result, minRemnant))
        out[static_cast<std::size_t>(l.bar - 1)] = l.length;
    return out;
}

} // namespace korvane::cli::detail
