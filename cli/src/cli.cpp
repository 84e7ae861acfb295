/*
 * Runs the korvane-merge command line. parseArgs turns the arguments into Options and rejects a
 * bad line with UsageError. run then reads any stock list, replaces folders by their piece files,
 * reads those into FileEntry values and hands them, with the merge parameters, either to the
 * one-profile run here or to the grouped project run. runOneProfile picks a plan on stock offers,
 * the optimiser's plan or the plain one, merges unless --plan is given, writes each requested file
 * in a fixed order and reports as text or as one JSON document. Usage faults stop before any file
 * is read, and an unreadable stock list stops before any piece is read.
 */
#include <cli/cli.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <utility>

#include <cli/json.h>
#include <core/error.h>
#include <core/merge/leftovers.h>
#include <core/nc1/file_name.h>
#include <core/plan/project.h>
#include <core/text/text.h>
#include <optimise/optimise.h>
#include <optimise/stock.h>
#include <report/csv_report.h>
#include <report/drawing_files.h>
#include <report/purchase.h>
#include <save/folder.h>
#include <save/save.h>
#include <save/system.h>

#include "output.h"

namespace korvane::cli {

// Printed to the error stream after each usage fault and to the standard output for --help; its
// option list has to stay in step with the branches of parseArgs.
const std::string_view USAGE =
    "usage : korvane-merge [OPTIONS] [--qty N] FILE|DOSSIER [[--qty N] FILE|DOSSIER]...\n"
    "\n"
    "Fusionne des fichiers DSTV (.nc1 ou .nc) d'un même profilé en une barre (ou en plusieurs barres en "
    "stock).\n"
    "Un DOSSIER donne tous les fichiers .nc1 et .nc qu'il contient, sous-dossiers compris, dans l'ordre\n"
    "naturel des noms (P2 avant P10).\n"
    "\n"
    "Options (dans n'importe quel ordre, avant, entre ou après les fichiers) :\n"
    "  --kerf TEXT          trait de scie en mm (défaut 12.7)\n"
    "  --stock TEXT         longueur de la barre en stock en mm (défaut : aucune) ; ou plusieurs\n"
    "                       longueurs séparées par des virgules, chacune éventuellement limitée\n"
    "                       par « :NOMBRE » (12000:5,6000 : cinq barres de 12000 mm et autant de\n"
    "                       barres de 6000 mm qu'il en faut)\n"
    "  --remnant L[xN]      N chutes de longueur L en mm (défaut 1), utilisées avant les barres\n"
    "                       neuves ; répétable\n"
    "  --stock-list FILE    liste de longueurs en CSV (Longueur (mm);Quantité;Chute;Profilé) : une\n"
    "                       ligne avec un profilé sert ce profilé seulement, une ligne sans profilé\n"
    "                       sert tous les profilés (les groupes, dans leur ordre)\n"
    "                       Plusieurs longueurs, une quantité, une chute ou une liste impliquent\n"
    "                       --auto --optimise : le plan achète le moins possible de barres neuves.\n"
    "  --auto               répartition automatique sur les barres en stock\n"
    "  --optimise           répartition optimisée (moins de barres), avec --auto seulement\n"
    "  --micro-joint TEXT   micro-joints, avec cette largeur de pont en mm\n"
    "  --group              projet entier : un groupe par profilé et nuance, chacun planifié et\n"
    "                       fusionné à part ; avec --out, les barres de chaque groupe dans un\n"
    "                       sous-dossier à son nom (HEA200_S355)\n"
    "  --name TEXT          nom de la barre\n"
    "  --unit mm|imp        unité des longueurs dans les messages (défaut mm)\n"
    "  --encoding TEXT      encodage des anciens fichiers (ni UTF-8 ni marqués) : automatique\n"
    "                       (défaut, reconnu à leurs mots), windows-1252, windows-1251 ou\n"
    "                       windows-1250\n"
    "  --qty N              quantité du FILE qui suit (défaut : celle de l'entête)\n"
    "  --plan               calcule et affiche le plan seulement, n'écrit rien\n"
    "  --out DIR            écrit le fichier de chaque barre dans DIR (créé s'il n'existe pas)\n"
    "  --csv FILE           écrit le rapport CSV dans FILE\n"
    "  --purchase FILE      écrit la liste d'achat (CSV) dans FILE\n"
    "  --min-remnant MM     chute réutilisable à partir de MM mm : affichée sous chaque barre\n"
    "  --remnants-out FILE  écrit les chutes réutilisables dans FILE, en liste de longueurs à importer\n"
    "                       au prochain travail (avec --min-remnant)\n"
    "  --svg DIR            écrit les dessins de chaque barre dans DIR (créé s'il n'existe pas) :\n"
    "                       {barre}_apercu.svg (disposition des pièces) et\n"
    "                       {barre}_verification.svg (faces relues)\n"
    "  --json               affiche un document JSON au lieu du texte\n"
    "  --help               affiche cette aide\n"
    "\n"
    "Sortie : 0 réussite (avertissements permis), 1 erreurs du plan, fusion ou écriture échouée,\n"
    "2 ligne de commande incorrecte.\n";

namespace {

// Keeps only the last path component, so "pieces/P2.nc1" gives "P2.nc1"; the bytes go in and come
// out as UTF-8, so a name that is not plain ASCII comes back byte for byte.
std::string fileNameOf(const std::string& path) {
    // Through char8_t: on Windows a plain std::string path is read in the ANSI code page.
    const std::u8string name =
        std::filesystem::path(std::u8string(path.begin(), path.end())).filename().u8string();
    return std::string(name.begin(), name.end());
}

// A stock length typed on the command line: the number-field rule, then a finite length
// above zero.
double stockLengthOf(std::string_view text, std::string_view option) {
    // Written as a negation so that a NaN fails as well, since every comparison with NaN is false;
    // "0", "-5" and infinities throw too.
    const double v = parseDecimal(numberFieldValue(text));
    if (!(std::isfinite(v) && v > 0))
        throw UsageError(std::string(option) + " : longueur invalide « " + std::string(text) + " »");
    return v;
}

// A count of bars: a whole number from 1, digits only.
std::int64_t stockCountOf(std::string_view text, std::string_view option) {
    std::int64_t v = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading space or plus sign: "5" gives 5, while "+5" and " 5" fail; "2.5"
    // stops at the point and is caught by at != end; "0" and "-3" parse but fall under 1.
    const auto [at, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || at != end || v < 1)
        throw UsageError(std::string(option) + " : quantité invalide « " + std::string(text) + " »");
    return v;
}

// --stock 12000:5,6000: the lengths, each with its count when limited.
std::vector<StockOffer> stockListOf(std::string_view text) {
    // Splits at each comma and, inside an item, at the first colon: "12000:5,6000" gives a 12000
    // offer limited to 5 bars, then a 6000 offer whose quantity keeps StockOffer's default. Any
    // bad item throws, so a partial list is never returned.
    std::vector<StockOffer> offers;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        const std::string_view item =
            text.substr(from, comma == std::string_view::npos ? text.npos : comma - from);
        const std::size_t colon = item.find(':');
        StockOffer o;
        // With no colon, substr(0, npos) takes the whole item as the length; with no further
        // comma, the item already runs to the end of the text.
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
    // Either case of x parts length from count: "3500x2" gives two remnants of 3500 mm and "3500"
    // gives one; the offer is flagged as a remnant whatever the count.
    const std::size_t x = text.find_first_of("xX");
    StockOffer o;
    o.remnant = true;
    o.length = stockLengthOf(text.substr(0, x), "--remnant");
    o.quantity = x == std::string_view::npos ? 1 : stockCountOf(text.substr(x + 1), "--remnant");
    return o;
}

// Moves i onto the value so the loop in parseArgs skips it next; an option given as the last
// argument throws instead of reading past the end.
std::string takeValue(const std::vector<std::string>& args, std::size_t& i) {
    if (i + 1 >= args.size())
        throw UsageError("valeur manquante après " + args[i]);
    return args[++i];
}

} // namespace

std::int64_t quantityFromText(std::string_view text) {
    return quantityFromInteger(parseInteger(numberFieldValue(text)));
}

// One pass in which options may stand anywhere; a --qty waits in pendingQty until the next piece
// file takes it. Stock given in several ways is gathered apart and combined only after the loop,
// so the relative order of --stock, --remnant and --stock-list does not matter, though a later
// --stock replaces an earlier one.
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
            // stockCustom keeps the raw text in both cases; a list is parsed at once so its faults
            // are reported here, and a later plain --stock clears an earlier list so the last
            // --stock wins.
            o.params.stockChoice = "custom";
            o.params.stockCustom = takeValue(args, i);
            // One plain length reads as the window's custom length, exactly as always.
            if (o.params.stockCustom.find_first_of(",:") != std::string::npos)
                stockList = stockListOf(o.params.stockCustom);
            else
                stockList.clear();
        } else if (a == "--remnant") {
            // Each --remnant adds an offer: "--remnant 3500x2 --remnant 2000" gives two offers,
            // three bars in all.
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
            // o.codePage is passed in to be filled; the returned flag tells whether the name was
            // one of the accepted ones.
            if (!codePageChoiceNamed(v, o.codePage))
                throw UsageError(
                    "--encoding attend automatique, windows-1252, windows-1251 ou windows-1250, pas « " + v +
                    " »");
        } else if (a == "--qty") {
            // A second --qty before any file simply replaces the first.
            pendingQty = takeValue(args, i);
        } else if (a == "--plan") {
            o.planOnly = true;
        } else if (a == "--out") {
            o.outDir = takeValue(args, i);
        } else if (a == "--csv") {
            o.csvPath = takeValue(args, i);
        } else if (a == "--stock-list") {
            o.stockListPath = takeValue(args, i);
        } else if (a == "--group") {
            o.group = true;
        } else if (a == "--purchase") {
            o.purchasePath = takeValue(args, i);
        } else if (a == "--min-remnant") {
            o.params.minRemnant = takeValue(args, i);
            // Checked like a stock length only to reject a bad value now; the text is what is
            // kept, for paramsFromTexts to read later.
            stockLengthOf(o.params.minRemnant, "--min-remnant");
        } else if (a == "--remnants-out") {
            o.remnantsPath = takeValue(args, i);
        } else if (a == "--svg") {
            o.svgDir = takeValue(args, i);
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            throw UsageError("option inconnue : " + a);
        } else if (isPieceFileName(a)) {
            o.files.push_back(FileArg{a, std::move(pendingQty), false});
            // A moved-from optional still holds a value, so this reset is what keeps the next file
            // from taking the same quantity.
            pendingQty.reset();
        } else if (save::isFolder(a)) {
            // Each file of a folder keeps the quantity its header gives.
            if (pendingQty)
                throw UsageError("--qty avant un dossier : " + a);
            // Marked as a folder so expandFolders replaces it later; the check above means a
            // folder never carries a quantity.
            o.files.push_back(FileArg{a, std::nullopt, true});
        } else {
            throw UsageError("ni une option, ni un fichier .nc1 ou .nc, ni un dossier : " + a);
        }
    }
    // Help skips every check below, so --help needs no file; faults already met inside the loop
    // still throw.
    if (o.help)
        return o;
    if (pendingQty)
        throw UsageError("--qty sans fichier après lui");
    if (o.files.empty())
        throw UsageError("aucun fichier .nc1 ou .nc");
    if (o.remnantsPath && o.params.minRemnant.empty())
        throw UsageError("--remnants-out sans --min-remnant");
    // Example: "--stock 12000 --remnant 3500x2" gives [12000 with quantity -1, 3500 as a remnant
    // with quantity 2] and forces both --auto and --optimise, so the --optimise check below cannot
    // fire on this path.
    if (!stockList.empty() || !remnants.empty() || o.stockListPath) {
        // Choosing among lengths is the optimiser's work.
        o.stockOffers = stockList;
        if (stockList.empty() && o.params.stockChoice == "custom")
            o.stockOffers.push_back({stockLengthOf(o.params.stockCustom, "--stock"), -1, false});
        // A stock list file alone: the lengths come from the file.
        o.stockOffers.insert(o.stockOffers.end(), remnants.begin(), remnants.end());
        o.params.autoSplit = true;
        o.params.optimise = true;
    }
    // Reached only when --optimise was typed without --auto and no stock offer forced both on.
    if (o.params.optimise && !o.params.autoSplit)
        throw UsageError("--optimise sans --auto");
    return o;
}

// Keeps the order given, each folder's files taking its place in the order listPieceFiles returns
// them: "a.nc1 DIR b.nc1" gives a.nc1, DIR's files, then b.nc1.
std::vector<FileArg> expandFolders(const std::vector<FileArg>& files, FolderNotes& notes) {
    std::vector<FileArg> out;
    out.reserve(files.size());
    for (const FileArg& f : files) {
        if (!f.folder) {
            out.push_back(f);
            continue;
        }
        // Set even when the folder proves empty, so the notes, including the empty-folder problem
        // below, still reach the output.
        notes.folders = true;
        save::FolderListing listing = save::listPieceFiles(f.path);
        for (std::string& path : listing.pieceFiles)
            out.push_back(FileArg{std::move(path), std::nullopt, false});
        // An empty folder with no reported problem gets its own message, so it is never skipped
        // silently.
        if (listing.pieceFiles.empty() && listing.problems.empty())
            listing.problems.push_back("Aucun fichier .nc1 ou .nc dans le dossier " + f.path);
        notes.ignored.insert(notes.ignored.end(), listing.ignored.begin(), listing.ignored.end());
        notes.problems.insert(notes.problems.end(), listing.problems.begin(), listing.problems.end());
    }
    return out;
}

// Ids run from 1 in argument order and count unreadable files as well, so each file keeps its
// place whatever fails.
std::vector<FileEntry> readEntries(const std::vector<FileArg>& files, CodePageChoice codePage) {
    std::vector<FileEntry> entries;
    entries.reserve(files.size());
    int id = 1;
    for (const FileArg& f : files) {
        std::string bytes;
        FileEntry entry = save::readWholeFile(f.path, bytes)
                              ? makeFileEntry(id, fileNameOf(f.path), bytes, codePage)
                              : makeUnreadableEntry(id, fileNameOf(f.path));
        // A typed --qty replaces the header's quantity once the entry is built; without one the
        // header value stays.
        if (f.qtyText)
            entry.qty = quantityFromText(*f.qtyText);
        entries.push_back(std::move(entry));
        ++id;
    }
    // One code page for all the older files of the run.
    applyCodePage(entries, codePage);
    return entries;
}

namespace {

// The stock list of the run: the file's rows with their profiles, then the lengths given on
// the command line, for any profile. Throws Error when the file cannot be read.
std::optional<StockRows> stockOf(const Options& o) {
    // No stock list and no offers: the run uses the plain single length, or no stock at all.
    if (!o.stockListPath && o.stockOffers.empty())
        return std::nullopt;
    StockRows stock;
    if (o.stockListPath) {
        std::string bytes;
        if (!save::readWholeFile(*o.stockListPath, bytes))
            throw Error("Impossible de lire la liste de longueurs : " + *o.stockListPath);
        const StockListFile file = readStockListCsv(bytes, fileNameOf(*o.stockListPath));
        if (file.error)
            throw Error(*file.error);
        stock = readStockRows(file.rows, file.profiles);
    }
    // The file's rows come first, then the command-line offers; resizing keeps profiles
    // index-aligned with offers, each added offer getting a default entry and so serving any
    // profile.
    stock.offers.insert(stock.offers.end(), o.stockOffers.begin(), o.stockOffers.end());
    stock.profiles.resize(stock.offers.size());
    return stock;
}

// The profile a one-profile run's stock rows are matched with: its first readable piece's.
std::string jobProfile(const std::vector<FileEntry>& entries) {
    // Unreadable pieces have no parsed data and are skipped; with none readable the profile is
    // empty.
    for (const FileEntry& e : entries) {
        if (e.parsed)
            return e.parsed->profile;
    }
    return {};
}

// Chooses one of three plans: on the stock offers when a stock list or offers exist, the
// optimiser's when only --optimise is on, else the plain plan. It then merges unless --plan,
// writes the files asked for and reports as text or JSON, returning the exit status.
int runOneProfile(const Options& o, const detail::RunInputs& in, std::ostream& out, std::ostream& err,
                  const Clock& clock) {
    using namespace detail;
    const std::vector<FileEntry>& entries = in.entries;
    const MergeParams& params = in.params;
    // With --optimise the plan shown, and merged, is the optimiser's; without it the run is
    // exactly the plain one.
    std::optional<OptimiseOutcome> optimised;
    std::optional<StockOutcome> onStock;
    std::vector<std::string> stockErrors;
    if (in.stock) {
        // Invalid stock-list rows become plan errors placed ahead of the plan's own, so with
        // --plan they alone make the status EXIT_FAILED.
        for (int row : in.stock->invalidRows)
            stockErrors.push_back(invalidStockRowText(row));
        // Rows for another profile than the job's are not offered.
        const std::string profile = jobProfile(entries);
        StockPool pool(in.stock->offers, in.stock->profiles);
        const std::vector<StockOffer> offers = pool.offersFor(profile);
        onStock = planWithStock(entries, params, offers, o.unit);
        // Pieces to place but no offer for this profile: the plan gets an explicit error rather
        // than silently using no stock.
        if (offers.empty() && !onStock->plan.bars.empty())
            onStock->plan.errors.emplace_back(NO_STOCK_FOR_PROFILE);
    } else if (params.optimise) {
        optimised = optimisePlan(plan(entries, params, o.unit));
    }
    // A copy, so the stock-row errors are added to the plan that is shown and merged without
    // touching onStock.
    Plan thePlan = onStock ? onStock->plan : optimised ? optimised->plan : plan(entries, params, o.unit);
    thePlan.errors.insert(thePlan.errors.begin(), stockErrors.begin(), stockErrors.end());

    std::optional<MergeOutcome> outcome;
    std::vector<std::optional<std::string>> barPaths;
    std::vector<std::optional<double>> leftovers;
    std::vector<std::string> written;
    std::optional<std::string> csvWritten;
    std::optional<std::string> purchaseWritten;
    std::optional<std::string> remnantsWritten;
    std::vector<std::string> svgWritten;
    std::optional<std::string> writeError;
    int status = EXIT_OK;

    // --plan stops here: nothing is merged, outcome stays empty and the JSON merge key is null.
    if (o.planOnly) {
        status = thePlan.errors.empty() ? EXIT_OK : EXIT_FAILED;
    } else {
        // Stock and optimised runs merge exactly thePlan; the plain run hands entries and params
        // to runMerge, which plans on its own.
        outcome = optimised || onStock ? runMerge(thePlan, entries, o.barName, o.unit, clock)
                                       : runMerge(entries, params, o.barName, o.unit, clock);
        if (!outcome->ok()) {
            status = EXIT_FAILED;
        } else {
            const MergeResult& result = *outcome->result;
            // Sized to the bars so each written path sits at its bar's index; a bar not written
            // keeps an empty entry.
            barPaths.resize(result.bars.size());
            leftovers = leftoversByBar(result, params.minRemnant);
            try {
                // Bar by bar, so that the paths already written can be reported when a later
                // one fails; the files are written exactly as the folder save writes them, in the
                // bytes the merge chose and verified.
                if (o.outDir) {
                    save::makeFolders(*o.outDir);
                    for (std::size_t b = 0; b < result.bars.size(); ++b) {
                        const MergedBar& bar = result.bars[b];
                        // One file per call, so the returned list holds just that bar's path.
                        auto paths = save::saveInFolder(*o.outDir, {{bar.fileName, bar.bytes}});
                        barPaths[b] = paths.front();
                        written.push_back(paths.front());
                    }
                }
                // The order is fixed: bars, CSV, drawings, purchase list, remnants. The first
                // Error stops the rest, while the files already written stay listed in written and
                // in their own fields.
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
                if (o.purchasePath) {
                    save::saveFile(*o.purchasePath, purchaseCsv(purchaseList(result)));
                    purchaseWritten = *o.purchasePath;
                    written.push_back(*o.purchasePath);
                }
                if (o.remnantsPath) {
                    RemnantRows rows;
                    // The reusable leftovers become stock rows tagged with the job's profile, in
                    // the stock-list CSV form that --stock-list reads back.
                    addRemnantRows(rows, jobProfile(entries), reusableLeftovers(result, params.minRemnant));
                    save::saveFile(*o.remnantsPath, stockListCsv(rows.rows, rows.profiles));
                    remnantsWritten = *o.remnantsPath;
                    written.push_back(*o.remnantsPath);
                }
            } catch (const Error& e) {
                // Only the core's Error is caught; any other exception leaves run and reaches the
                // handler in main.
                writeError = e.what();
                status = EXIT_FAILED;
            }
        }
    }
    // Leftovers are shown only when --min-remnant gave a length above zero; otherwise leftovers[b]
    // is never read.
    const bool listLeftovers = params.minRemnant > 0;

    // files, plan, merge and csv are always present; folders, svg, purchase, remnants and
    // writeError appear only when asked for or met, so null tells "asked but not written" apart
    // from "not asked".
    if (o.json) {
        JsonWriter j;
        j.beginObject();
        j.key("files");
        writeFiles(j, entries);
        if (in.notes.folders) {
            j.key("folders");
            writeFolderNotes(j, in.notes);
        }
        j.key("plan");
        std::optional<OptimiserFigures> figures;
        if (optimised)
            figures = OptimiserFigures{optimised->lowerBound, optimised->optimal, optimised->firstFitBars,
                                       optimised->limitReached};
        std::optional<StockFigures> stockFigures;
        if (onStock)
            stockFigures = StockFigures{onStock->newStockLowerBound, onStock->limitReached};
        // Each figures block is passed by pointer, null when its mode did not run.
        writePlan(j, thePlan, figures ? &*figures : nullptr, stockFigures ? &*stockFigures : nullptr);
        j.key("merge");
        if (!outcome)
            j.null();
        else if (!outcome->ok())
            writeMergeFailure(j, outcome->error);
        else
            writeMerge(j, outcome->okText, outcome->warnings, *outcome->result, barPaths,
                       listLeftovers ? &leftovers : nullptr);
        j.key("csv");
        if (csvWritten)
            j.value(*csvWritten);
        else
            j.null();
        if (o.svgDir)
            j.key("svg").stringArray(svgWritten);
        if (o.purchasePath) {
            j.key("purchase");
            // null when the purchase list was asked for but no merge succeeded or a write at or
            // before it failed.
            purchaseWritten ? j.value(*purchaseWritten) : j.null();
        }
        if (o.remnantsPath) {
            j.key("remnants");
            remnantsWritten ? j.value(*remnantsWritten) : j.null();
        }
        if (writeError)
            j.key("writeError").value(*writeError);
        j.endObject();
        out << j.text() << '\n';
        // The write error also goes to err, so a script that reads only the error stream still
        // sees it.
        if (writeError)
            err << *writeError << '\n';
        return status;
    }

    // Text order: folder notes, plan messages with the mode's success line, stock bars on stock
    // runs only, the piece table, then the merge result and the saved paths.
    printFolderNotes(out, in.notes);
    printMessages(out, thePlan.errors, thePlan.warnings,
                  onStock     ? stockOkText(*onStock, o.unit)
                  : optimised ? optimiseOkText(*optimised)
                              : std::string());
    if (onStock)
        printStockBars(out, thePlan, o.unit);
    printPieceTable(out, thePlan, o.unit);
    if (outcome) {
        out << '\n';
        if (!outcome->ok()) {
            // Merge failure is printed on out; status was already set to EXIT_FAILED.
            out << "✕ " << outcome->error << '\n';
        } else {
            // Success is only said once every file asked for is written.
            if (!writeError)
                out << outcome->okText << '\n';
            printMessages(out, {}, outcome->warnings);
            const auto& bars = outcome->result->bars;
            for (std::size_t b = 0; b < bars.size(); ++b)
                printBar(out, "Barre " + std::to_string(b + 1) + " : " + bars[b].fileName, bars[b],
                         outcome->result->kerf, o.unit, listLeftovers ? leftovers[b] : std::nullopt);
        }
    }
    if (!written.empty())
        out << '\n';
    // Paths written before a failure are still listed, since those files exist.
    for (const auto& path : written)
        out << "✓ Enregistré : " << path << '\n';
    if (writeError)
        err << "✕ " << *writeError << '\n';
    return status;
}

} // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const Clock& clock) {
    Options o;
    try {
        o = parseArgs(args);
    } catch (const UsageError& e) {
        // Usage faults go to err followed by the full usage text and exit with 2 before any file
        // is touched.
        err << "korvane-merge : " << e.what() << "\n\n" << USAGE;
        return EXIT_USAGE;
    }
    if (o.help) {
        out << USAGE;
        return EXIT_OK;
    }

    detail::RunInputs in;
    try {
        // The stock list is read before the pieces, so a bad list costs no piece reading; its
        // error goes to out, as text or as a JSON object with one error key, and exits with 1.
        in.stock = stockOf(o);
    } catch (const Error& e) {
        // Nothing is planned on a stock list that could not be read.
        if (o.json) {
            JsonWriter j;
            j.beginObject().key("error").value(e.what()).endObject();
            out << j.text() << '\n';
        } else {
            out << "✕ " << e.what() << '\n';
        }
        return EXIT_FAILED;
    }
    // expandFolders fills in.notes while it expands; the entries keep the expanded argument order.
    in.entries = readEntries(expandFolders(o.files, in.notes), o.codePage);
    in.params = paramsFromTexts(o.params);
    // --group hands the same inputs to the project run, which plans and merges one group per
    // profile and grade.
    return o.group ? detail::runProject(o, in, out, err, clock) : runOneProfile(o, in, out, err, clock);
}

} // namespace korvane::cli
