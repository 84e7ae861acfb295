#include <cli/cli.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <utility>

#include <cli/json.h>
#include <core/error.h>
#include <core/nc1/file_name.h>
#include <core/text/decode.h>
#include <core/text/text.h>
#include <optimise/optimise.h>
#include <optimise/stock.h>
#include <report/csv_report.h>
#include <report/drawing_files.h>
#include <report/result_texts.h>
#include <save/save.h>
#include <save/system.h>

namespace korvane::cli {

const std::string_view USAGE =
    "usage : korvane-merge [OPTIONS] [--qty N] FILE [[--qty N] FILE]...\n"
    "\n"
    "Fusionne des fichiers DSTV (.nc1 ou .nc) d'un même profilé en une barre (ou en plusieurs barres en "
    "stock).\n"
    "\n"
    "Options (dans n'importe quel ordre, avant, entre ou après les fichiers) :\n"
    "  --kerf TEXT          trait de scie en mm (défaut 12.7)\n"
    "  --stock TEXT         longueur de la barre en stock en mm (défaut : aucune) ; ou plusieurs\n"
    "                       longueurs séparées par des virgules, chacune éventuellement limitée\n"
    "                       par « :NOMBRE » (12000:5,6000 : cinq barres de 12000 mm et autant de\n"
    "                       barres de 6000 mm qu'il en faut)\n"
    "  --remnant L[xN]      N chutes de longueur L en mm (défaut 1), utilisées avant les barres\n"
    "                       neuves ; répétable\n"
    "                       Plusieurs longueurs, une quantité ou une chute impliquent --auto\n"
    "                       --optimise : le plan achète le moins possible de barres neuves.\n"
    "  --auto               répartition automatique sur les barres en stock\n"
    "  --optimise           répartition optimisée (moins de barres), avec --auto seulement\n"
    "  --micro-joint TEXT   micro-joints, avec cette largeur de pont en mm\n"
    "  --name TEXT          nom de la barre\n"
    "  --unit mm|imp        unité des longueurs dans les messages (défaut mm)\n"
    "  --encoding TEXT      encodage des anciens fichiers (ni UTF-8 ni marqués) : automatique\n"
    "                       (défaut, reconnu à leurs mots), windows-1252, windows-1251 ou\n"
    "                       windows-1250\n"
    "  --qty N              quantité du FILE qui suit (défaut : celle de l'entête)\n"
    "  --plan               calcule et affiche le plan seulement, n'écrit rien\n"
    "  --out DIR            écrit le fichier de chaque barre dans DIR (créé s'il n'existe pas)\n"
    "  --csv FILE           écrit le rapport CSV dans FILE\n"
    "  --svg DIR            écrit les dessins de chaque barre dans DIR (créé s'il n'existe pas) :\n"
    "                       {barre}_apercu.svg (disposition des pièces) et\n"
    "                       {barre}_verification.svg (faces relues)\n"
    "  --json               affiche un document JSON au lieu du texte\n"
    "  --help               affiche cette aide\n"
    "\n"
    "Sortie : 0 réussite (avertissements permis), 1 erreurs du plan, fusion ou écriture échouée,\n"
    "2 ligne de commande incorrecte.\n";

namespace {

std::string fileNameOf(const std::string& path) {
    // Through char8_t: on Windows a plain std::string path is read in the ANSI code page.
    const std::u8string name =
        std::filesystem::path(std::u8string(path.begin(), path.end())).filename().u8string();
    return std::string(name.begin(), name.end());
}

// ---- Text output ----------------------------------------------------------------------------

void printMessages(std::ostream& out, const std::vector<std::string>& errors,
                   const std::vector<std::string>& warnings, const std::string& okText = {}) {
    for (const auto& e : errors)
        out << "✕ " << e << '\n';
    if (errors.empty() && !okText.empty())
        out << okText << '\n';
    for (const auto& w : warnings)
        out << "⚠ " << w << '\n';
}

// The piece table of the preview, one tab-separated row per piece copy.
void printPieceTable(std::ostream& out, const Plan& plan, Unit unit) {
    const bool several = plan.bars.size() > 1;
    const std::string suffix = isImp(unit) ? "" : " (mm)";
    if (several)
        out << "Barre\t";
    out << "N°\tPièce\tLongueur" << suffix << "\tDébut" << suffix << "\tFin" << suffix << '\n';
    for (std::size_t b = 0; b < plan.bars.size(); ++b) {
        for (const PlanItem& item : plan.bars[b].items) {
            if (several)
                out << (b + 1) << '\t';
            out << item.num << '\t' << item.name;
            if (item.copy > 1)
                out << " (copie " << item.copy << ")";
            out << '\t' << fmtCell(item.length, unit) << '\t' << fmtCell(item.start, unit) << '\t'
                << fmtCell(item.end, unit) << '\n';
        }
    }
}

// ---- JSON output ----------------------------------------------------------------------------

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

// `optimised`: the optimiser's outcome when --optimise was given; `onStock`: the plan's on
// offered stock.
void writePlan(JsonWriter& j, const Plan& plan, const OptimiseOutcome* optimised,
               const StockOutcome* onStock) {
    j.beginObject();
    j.key("errors").stringArray(plan.errors);
    j.key("warnings").stringArray(plan.warnings);
    j.key("kerf").value(plan.kerf);
    j.key("stock").value(plan.stock);
    j.key("auto").value(plan.autoSplit);
    if (optimised) {
        j.key("lowerBound").value(optimised->lowerBound);
        j.key("optimal").value(optimised->optimal);
        j.key("firstFitBars").value(optimised->firstFitBars);
        j.key("limitReached").value(optimised->limitReached);
    }
    const bool stockPlan = !plan.offers.empty();
    if (stockPlan)
        j.key("newStock").value(plan.newStock);
    if (onStock) {
        j.key("newStockLowerBound").value(onStock->newStockLowerBound);
        j.key("limitReached").value(onStock->limitReached);
    }
    j.key("bars").beginArray();
    for (const Bar& bar : plan.bars) {
        j.beginObject().key("total").value(bar.total);
        if (stockPlan)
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

void writeMerge(JsonWriter& j, const MergeOutcome& outcome,
                const std::vector<std::optional<std::string>>& paths) {
    j.beginObject();
    if (!outcome.ok()) {
        j.key("ok").value(false).key("error").value(outcome.error);
        j.endObject();
        return;
    }
    j.key("ok").value(true);
    j.key("status").value(outcome.okText);
    j.key("warnings").stringArray(outcome.warnings);
    j.key("bars").beginArray();
    const auto& bars = outcome.result->bars;
    for (std::size_t b = 0; b < bars.size(); ++b) {
        const MergedBar& bar = bars[b];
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
        j.key("path");
        if (b < paths.size() && paths[b])
            j.value(*paths[b]);
        else
            j.null();
        j.endObject();
    }
    j.endArray();
    j.endObject();
}

// A stock length typed on the command line: the number-field rule, then a finite length
// above zero.
double stockLengthOf(std::string_view text, std::string_view option) {
    const double v = parseDecimal(numberFieldValue(text));
    if (!(std::isfinite(v) && v > 0))
        throw UsageError(std::string(option) + " : longueur invalide « " + std::string(text) + " »");
    return v;
}

// A count of bars: a whole number from 1, digits only.
std::int64_t stockCountOf(std::string_view text, std::string_view option) {
    std::int64_t v = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || at != end || v < 1)
        throw UsageError(std::string(option) + " : quantité invalide « " + std::string(text) + " »");
    return v;
}

// --stock 12000:5,6000: the lengths, each with its count when limited.
std::vector<StockOffer> stockListOf(std::string_view text) {
    std::vector<StockOffer> offers;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        const std::string_view item =
            text.substr(from, comma == std::string_view::npos ? text.npos : comma - from);
        const std::size_t colon = item.find(':');
        StockOffer o;
        o.length = stockLengthOf(item.substr(0, colon), "--stock");
        if (colon != std::string_view::npos)
            o.quantity = stockCountOf(item.substr(colon + 1), "--stock");
        offers.push_back(o);
        if (comma == std::string_view::npos)
            break;
        from = comma + 1;
    }
    return offers;
}

// --remnant 3500x2: a remnant length and how many of them (one when not said).
StockOffer remnantOf(std::string_view text) {
    const std::size_t x = text.find_first_of("xX");
    StockOffer o;
    o.remnant = true;
    o.length = stockLengthOf(text.substr(0, x), "--remnant");
    o.quantity = x == std::string_view::npos ? 1 : stockCountOf(text.substr(x + 1), "--remnant");
    return o;
}

std::string takeValue(const std::vector<std::string>& args, std::size_t& i) {
    if (i + 1 >= args.size())
        throw UsageError("valeur manquante après " + args[i]);
    return args[++i];
}

} // namespace

std::int64_t quantityFromText(std::string_view text) {
    return quantityFromInteger(parseInteger(numberFieldValue(text)));
}

Options parseArgs(const std::vector<std::string>& args) {
    Options o;
    std::optional<std::string> pendingQty;
    std::vector<StockOffer> stockList; // the last --stock
    std::vector<StockOffer> remnants;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--kerf") {
            o.params.kerf = takeValue(args, i);
        } else if (a == "--stock") {
            o.params.stockChoice = "custom";
            o.params.stockCustom = takeValue(args, i);
            // One plain length reads as the window's custom length, exactly as always.
            if (o.params.stockCustom.find_first_of(",:") != std::string::npos)
                stockList = stockListOf(o.params.stockCustom);
            else
                stockList.clear();
        } else if (a == "--remnant") {
            remnants.push_back(remnantOf(takeValue(args, i)));
        } else if (a == "--auto") {
            o.params.autoSplit = true;
        } else if (a == "--optimise") {
            o.params.optimise = true;
        } else if (a == "--micro-joint") {
            o.params.tabEnabled = true;
            o.params.tabWidth = takeValue(args, i);
        } else if (a == "--name") {
            o.barName = takeValue(args, i);
        } else if (a == "--unit") {
            const std::string v = takeValue(args, i);
            if (v != "mm" && v != "imp")
                throw UsageError("--unit attend mm ou imp, pas « " + v + " »");
            o.unit = unitFromValue(v);
        } else if (a == "--encoding") {
            const std::string v = takeValue(args, i);
            if (!codePageChoiceNamed(v, o.codePage))
                throw UsageError(
                    "--encoding attend automatique, windows-1252, windows-1251 ou windows-1250, pas « " + v +
                    " »");
        } else if (a == "--qty") {
            pendingQty = takeValue(args, i);
        } else if (a == "--plan") {
            o.planOnly = true;
        } else if (a == "--out") {
            o.outDir = takeValue(args, i);
        } else if (a == "--csv") {
            o.csvPath = takeValue(args, i);
        } else if (a == "--svg") {
            o.svgDir = takeValue(args, i);
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            throw UsageError("option inconnue : " + a);
        } else if (isPieceFileName(a)) {
            o.files.push_back(FileArg{a, std::move(pendingQty)});
            pendingQty.reset();
        } else {
            throw UsageError("ni une option ni un fichier .nc1 ou .nc : " + a);
        }
    }
    if (o.help)
        return o;
    if (pendingQty)
        throw UsageError("--qty sans fichier après lui");
    if (o.files.empty())
        throw UsageError("aucun fichier .nc1 ou .nc");
    if (!stockList.empty() || !remnants.empty()) {
        // Choosing among lengths is the optimiser's work.
        o.stockOffers = stockList;
        if (stockList.empty() && o.params.stockChoice == "custom")
            o.stockOffers.push_back({stockLengthOf(o.params.stockCustom, "--stock"), -1, false});
        o.stockOffers.insert(o.stockOffers.end(), remnants.begin(), remnants.end());
        o.params.autoSplit = true;
        o.params.optimise = true;
    }
    if (o.params.optimise && !o.params.autoSplit)
        throw UsageError("--optimise sans --auto");
    return o;
}

std::vector<FileEntry> readEntries(const std::vector<FileArg>& files, CodePageChoice codePage) {
    std::vector<FileEntry> entries;
    entries.reserve(files.size());
    int id = 1;
    for (const FileArg& f : files) {
        std::string bytes;
        FileEntry entry = save::readWholeFile(f.path, bytes)
                              ? makeFileEntry(id, fileNameOf(f.path), bytes, codePage)
                              : makeUnreadableEntry(id, fileNameOf(f.path));
        if (f.qtyText)
            entry.qty = quantityFromText(*f.qtyText);
        entries.push_back(std::move(entry));
        ++id;
    }
    // One code page for all the older files of the run.
    applyCodePage(entries, codePage);
    return entries;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const Clock& clock) {
    Options o;
    try {
        o = parseArgs(args);
    } catch (const UsageError& e) {
        err << "korvane-merge : " << e.what() << "\n\n" << USAGE;
        return EXIT_USAGE;
    }
    if (o.help) {
        out << USAGE;
        return EXIT_OK;
    }

    const std::vector<FileEntry> entries = readEntries(o.files, o.codePage);
    const MergeParams params = paramsFromTexts(o.params);
    // With --optimise the plan shown, and merged, is the optimiser's; without it the run is
    // exactly the plain one.
    std::optional<OptimiseOutcome> optimised;
    std::optional<StockOutcome> onStock;
    if (!o.stockOffers.empty())
        onStock = planWithStock(entries, params, o.stockOffers, o.unit);
    else if (params.optimise)
        optimised = optimisePlan(plan(entries, params, o.unit));
    const Plan thePlan = onStock     ? onStock->plan
                         : optimised ? optimised->plan
                                     : plan(entries, params, o.unit);

    std::optional<MergeOutcome> outcome;
    std::vector<std::optional<std::string>> barPaths;
    std::vector<std::string> written;
    std::optional<std::string> csvWritten;
    std::vector<std::string> svgWritten;
    std::optional<std::string> writeError;
    int status = EXIT_OK;

    if (o.planOnly) {
        status = thePlan.errors.empty() ? EXIT_OK : EXIT_FAILED;
    } else {
        outcome = optimised || onStock ? runMerge(thePlan, entries, o.barName, o.unit, clock)
                                       : runMerge(entries, params, o.barName, o.unit, clock);
        if (!outcome->ok()) {
            status = EXIT_FAILED;
        } else {
            const MergeResult& result = *outcome->result;
            barPaths.resize(result.bars.size());
            try {
                // Bar by bar, so that the paths already written can be reported when a later
                // one fails; the files are written exactly as the folder save writes them, in the
                // bytes the merge chose and verified.
                if (o.outDir) {
                    save::makeFolders(*o.outDir);
                    for (std::size_t b = 0; b < result.bars.size(); ++b) {
                        const MergedBar& bar = result.bars[b];
                        auto paths = save::saveInFolder(*o.outDir, {{bar.fileName, bar.bytes}});
                        barPaths[b] = paths.front();
                        written.push_back(paths.front());
                    }
                }
                if (o.csvPath) {
                    save::saveFile(*o.csvPath, csvReport(result));
                    csvWritten = *o.csvPath;
                    written.push_back(*o.csvPath);
                }
                if (o.svgDir) {
                    save::makeFolders(*o.svgDir);
                    // Drawing by drawing, for the same reason as the bars.
                    for (auto& file : drawingFiles(result, o.unit)) {
                        auto paths = save::saveInFolder(*o.svgDir, {std::move(file)});
                        svgWritten.push_back(paths.front());
                        written.push_back(paths.front());
                    }
                }
            } catch (const Error& e) {
                writeError = e.what();
                status = EXIT_FAILED;
            }
        }
    }

    if (o.json) {
        JsonWriter j;
        j.beginObject();
        j.key("files");
        writeFiles(j, entries);
        j.key("plan");
        writePlan(j, thePlan, optimised ? &*optimised : nullptr, onStock ? &*onStock : nullptr);
        j.key("merge");
        if (outcome)
            writeMerge(j, *outcome, barPaths);
        else
            j.null();
        j.key("csv");
        if (csvWritten)
            j.value(*csvWritten);
        else
            j.null();
        if (o.svgDir)
            j.key("svg").stringArray(svgWritten);
        if (writeError)
            j.key("writeError").value(*writeError);
        j.endObject();
        out << j.text() << '\n';
        if (writeError)
            err << *writeError << '\n';
        return status;
    }

    printMessages(out, thePlan.errors, thePlan.warnings,
                  onStock     ? stockOkText(*onStock, o.unit)
                  : optimised ? optimiseOkText(*optimised)
                              : std::string());
    if (onStock) {
        // Which stock bar each bar is cut from, new or a remnant.
        for (std::size_t b = 0; b < thePlan.bars.size(); ++b) {
            const Bar& bar = thePlan.bars[b];
            out << "Barre " << (b + 1) << " : " << (bar.remnant ? "chute de " : "barre de ")
                << fmtLen(bar.stock, o.unit) << '\n';
        }
    }
    printPieceTable(out, thePlan, o.unit);
    if (outcome) {
        out << '\n';
        if (!outcome->ok()) {
            out << "✕ " << outcome->error << '\n';
        } else {
            // Success is only said once every file asked for is written.
            if (!writeError)
                out << outcome->okText << '\n';
            printMessages(out, {}, outcome->warnings);
            const auto& bars = outcome->result->bars;
            for (std::size_t b = 0; b < bars.size(); ++b) {
                out << "\nBarre " << (b + 1) << " : " << bars[b].fileName << '\n';
                out << barSummary(bars[b], outcome->result->kerf, o.unit);
                for (const auto& line : verificationLines(bars[b].check))
                    out << line << '\n';
            }
        }
    }
    if (!written.empty())
        out << '\n';
    for (const auto& path : written)
        out << "✓ Enregistré : " << path << '\n';
    if (writeError)
        err << "✕ " << *writeError << '\n';
    return status;
}

} // namespace korvane::cli
