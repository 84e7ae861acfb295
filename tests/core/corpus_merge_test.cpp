// Real piece files merged onto bars and read back: no point may move wrongly or get lost.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <core/merge/merge.h>
#include <core/nc1/point.h>
#include <core/nc1/reader.h>
#include <core/plan/file_entry.h>
#include "support/test_support.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// One real file, copied into the test's own folder under a name ending in ".nc1".
struct CorpusFile {
    std::string key;  // "<project folder>/<name>.nc1"
    std::string name; // "<name>.nc1"
    std::string bytes;
};

class CorpusMerge : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new test::TempDir();
        s_files = new std::vector<CorpusFile>();
        std::vector<fs::path> sources;
        for (const auto& e : fs::recursive_directory_iterator(test::corpusDir())) {
            std::string ext = e.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (e.is_regular_file() && (ext == ".nc" || ext == ".nc1"))
                sources.push_back(e.path());
        }
        std::sort(sources.begin(), sources.end());
        for (const fs::path& src : sources) {
            // Stored names read "<path in the project, with __ for />"; the last part is the file's own name.
            const std::string saved = src.stem().string();
            const std::size_t cut = saved.rfind("__");
            const std::string name = saved.substr(cut == std::string::npos ? 0 : cut + 2) + ".nc1";
            const std::string folder = src.parent_path().filename().string();
            fs::create_directories(s_dir->path() / folder);
            const fs::path copy = s_dir->path() / folder / name;
            fs::copy_file(src, copy, fs::copy_options::overwrite_existing);
            s_files->push_back({folder + "/" + name, name, test::readFile(copy)});
        }
    }

    static void TearDownTestSuite() {
        delete s_files;
        s_files = nullptr;
        delete s_dir;
        s_dir = nullptr;
    }

    static const CorpusFile& file(std::string_view key) {
        for (const CorpusFile& f : *s_files) {
            if (f.key == key)
                return f;
        }
        throw std::runtime_error("corpus file missing: " + std::string(key));
    }

    static test::TempDir* s_dir;
    static std::vector<CorpusFile>* s_files;
};

test::TempDir* CorpusMerge::s_dir = nullptr;
std::vector<CorpusFile>* CorpusMerge::s_files = nullptr;

// Manual order on one bar; pieces with angle cuts go through the automatic distribution,
// which keeps every cut at a free end of its bar.
MergeParams paramsFor(const std::vector<FileEntry>& entries) {
    MergeParams p;
    p.kerfRaw = 12.7;
    p.kerf = 12.7;
    for (const FileEntry& e : entries) {
        if (e.parsed && (e.parsed->hasStartCut || e.parsed->hasEndCut)) {
            p.stock = 20000;
            p.autoSplit = true;
        }
    }
    return p;
}

MergeOutcome merge(const std::vector<FileEntry>& entries, const MergeParams& p) {
    return runMerge(entries, p, "", Unit::Mm, [] { return std::chrono::system_clock::time_point{}; });
}

struct Placed {
    std::string tag;
    std::vector<Point> points;
};

// The carried blocks of a bar file as the machine will read them: SI and BO gathered,
// the other tags one block per source block.
std::vector<Placed> carriedBlocks(const Piece& piece, double shift) {
    std::vector<Placed> out;
    for (const Block& block : piece.blocks) {
        if (!isShiftTag(block.tag))
            continue;
        Placed placed{block.tag, parseBlockPoints(block, "test")};
        for (Point& pt : placed.points)
            pt.x += shift;
        out.push_back(std::move(placed));
    }
    return out;
}

// Every point of every source piece must be in the bar file, in order, moved by exactly
// its piece's start (to the written two decimals), with every other column unchanged.
void expectPointsInPlace(const MergedBar& bar) {
    const Piece back = parseNc1(bar.fileName, bar.text);
    EXPECT_EQ(back.pos_name, bar.name);
    EXPECT_NEAR(back.length, bar.total, 0.005 + 1e-9);
    EXPECT_TRUE(back.ignored.empty());
    const std::vector<Placed> got = carriedBlocks(back, 0);

    std::vector<std::vector<Placed>> sources;
    for (const PlanItem& item : bar.items)
        sources.push_back(carriedBlocks(*item.src, item.start));
    std::vector<Placed> want;
    for (std::string_view tag : {"SI", "BO"}) {
        Placed all{std::string(tag), {}};
        for (const auto& blocks : sources) {
            for (const Placed& b : blocks) {
                if (b.tag == tag)
                    all.points.insert(all.points.end(), b.points.begin(), b.points.end());
            }
        }
        want.push_back(std::move(all));
    }
    for (std::string_view tag : {"AK", "IK", "PU", "KO"}) {
        for (const auto& blocks : sources) {
            for (const Placed& b : blocks) {
                if (b.tag == tag)
                    want.push_back(b);
            }
        }
    }

    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i].tag + " block " + std::to_string(i));
        ASSERT_EQ(got[i].tag, want[i].tag);
        ASSERT_EQ(got[i].points.size(), want[i].points.size());
        for (std::size_t k = 0; k < got[i].points.size(); ++k) {
            const Point& g = got[i].points[k];
            const Point& w = want[i].points[k];
            EXPECT_NEAR(g.x, w.x, 0.005 + 1e-9) << *w.raw;
            EXPECT_EQ(g.xsuf, w.xsuf) << *w.raw;
            EXPECT_EQ(g.rest, w.rest) << *w.raw;
            EXPECT_EQ(g.hasFace, w.hasFace) << *w.raw;
            if (w.hasFace) {
                EXPECT_EQ(g.face, w.face) << *w.raw;
            }
        }
    }
}

constexpr std::string_view IGNORED_BLOCKS =
    "Blocs non pris en charge qui seront absents du fichier fusionné : ";

// E2 is a real file damaged on purpose: its profile code reads Q, which no DSTV header holds.
const std::string E2_HEADER =
    "En-tête ST inhabituel dans E2.nc1 : code de profilé « Q » (ligne manquante ?).";

// Only the plan's note about blocks the bar cannot carry may show, and what the reader says of E2.
void expectOnlyKnownWarnings(const MergeOutcome& out) {
    for (const std::string& w : out.warnings)
        EXPECT_TRUE(w.rfind(IGNORED_BLOCKS, 0) == 0 || w == E2_HEADER) << w;
}

bool holesOutsideInSource(std::string_view name) {
    return name == "P1565.nc1" || name == "P1730.nc1";
}

TEST_F(CorpusMerge, EveryFileInThreeCopies) {
    int merged = 0;
    for (const CorpusFile& f : *s_files) {
        FileEntry e = makeFileEntry(1, f.name, f.bytes);
        if (!e.parsed || holesOutsideInSource(f.name))
            continue;
        SCOPED_TRACE(f.key);
        e.qty = 3;
        const MergeOutcome out = merge({e}, paramsFor({e}));
        ASSERT_TRUE(out.ok()) << out.error;
        ++merged;
        expectOnlyKnownWarnings(out);
        EXPECT_EQ(std::count(out.warnings.begin(), out.warnings.end(), E2_HEADER),
                  f.name == "E2.nc1" ? 1 : 0);
        std::size_t pieces = 0;
        for (const MergedBar& bar : out.result->bars) {
            pieces += bar.items.size();
            EXPECT_TRUE(bar.check.warns.empty()) << bar.check.warns.front();
            expectPointsInPlace(bar);
        }
        EXPECT_EQ(pieces, 3u);
    }
    // Every real file of the corpus but the broken E3 reads.
    EXPECT_GE(merged, 32);
}

TEST_F(CorpusMerge, SourcesWithHolesAtNegativeX) {
    struct Case {
        std::string_view key;
        std::string name;
        std::string ok;
    };
    const std::vector<Case> cases = {
        {"tluijken__dstv/P1565.nc1", "P1565",
         "✓ Fichier relu : 15 trou(s), chacun dans la zone de sa pièce ; longueur 726.50 mm conforme."},
        {"tluijken__dstv/P1730.nc1", "P1730",
         "✓ Fichier relu : 15 trou(s), chacun dans la zone de sa pièce ; longueur 685.40 mm conforme."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        FileEntry e = makeFileEntry(1, file(c.key).name, file(c.key).bytes);
        e.qty = 3;
        const MergeOutcome out = merge({e}, paramsFor({e}));
        ASSERT_TRUE(out.ok()) << out.error;
        // Two holes of each copy lie before its start: the writer warns for every copy. The
        // stray holes of copies 2 and 3 fall in the zone of the copy before, those of copy 1
        // off the bar; copies 1 and 2 lose two holes and gain two, so by count only copy 3
        // and the orphans show.
        const std::string outside = " : 2 trou(s) déjà hors de la pièce dans le fichier source.";
        EXPECT_EQ(out.warnings,
                  (std::vector<std::string>{
                      "pièce N° 1 (" + c.name + ")" + outside, "pièce N° 2 (" + c.name + ")" + outside,
                      "pièce N° 3 (" + c.name + ")" + outside,
                      "La vérification a détecté des écarts : voir le détail sous chaque barre."}));
        const MergedBar& bar = out.result->bars.at(0);
        EXPECT_EQ(bar.check.warns,
                  (std::vector<std::string>{"N° 3 (" + c.name +
                                                ") : 5 trou(s) attendu(s), 3 trouvé(s) dans sa zone.",
                                            "2 trou(s) hors de toute pièce."}));
        EXPECT_EQ(bar.check.ok, c.ok);
        // The holes are written where they fall all the same.
        expectPointsInPlace(bar);
    }
}

TEST_F(CorpusMerge, MicroJointsOnRealContours) {
    // The real files whose first outline is square at both ends, wherever their lists start and
    // whichever way they run, with the window (half of dim1, 5 mm wide) on those ends.
    const std::vector<std::string_view> accepted = {
        "Baseflow__DSTV.Net/product2.nc1", "Symple44__TOPSTEELCAD/572Z.nc1",
        "Symple44__TOPSTEELCAD/P1.nc1",    "Symple44__TOPSTEELCAD/T1.nc1",
        "Symple44__TOPSTEELCAD/U101.nc1",  "Symple44__TOPSTEELCAD/f5001.nc1",
        "tluijken__dstv/0008-SE0008.nc1",  "tluijken__dstv/P465.nc1",
        "tluijken__dstv/product2.nc1",     "tluijken__dstv/product3.nc1"};
    MergeParams p;
    p.kerfRaw = 12.7;
    p.kerf = 12.7;
    p.tab = TabOptions{true, 5};
    for (const CorpusFile& f : *s_files) {
        FileEntry e = makeFileEntry(1, f.name, f.bytes);
        if (!e.parsed || e.parsed->hasStartCut || e.parsed->hasEndCut || holesOutsideInSource(f.name))
            continue;
        SCOPED_TRACE(f.key);
        e.qty = 3; // the middle copy takes a notch at its start and a tab at its end
        const MergeOutcome out = merge({e}, p);
        const bool wanted = std::find(accepted.begin(), accepted.end(), f.key) != accepted.end();
        if (!out.ok()) {
            EXPECT_FALSE(wanted) << out.error;
            EXPECT_EQ(out.error.rfind("Micro-joint impossible", 0), 0u) << out.error;
            continue;
        }
        EXPECT_TRUE(wanted);
        const MergedBar& bar = out.result->bars.at(0);
        EXPECT_TRUE(bar.check.warns.empty()) << bar.check.warns.front();
        // Each first outline gains its bridge points and keeps every point of its own, in order.
        std::vector<std::vector<Point>> firsts;
        for (const Block& b : bar.check.parsed.blocks) {
            if (b.tag == "AK")
                firsts.push_back(parseBlockPoints(b, "test"));
        }
        const Block* own = nullptr;
        for (const Block& b : e.parsed->blocks) {
            if (b.tag == "AK" && !own)
                own = &b;
        }
        ASSERT_NE(own, nullptr);
        const std::size_t n = own->lines.size();
        const std::size_t perPiece = firsts.size() / 3;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::vector<Point>& got = firsts.at(k * perPiece);
            EXPECT_EQ(got.size(), n + (k == 1 ? 8 : 4));
            std::size_t matched = 0;
            for (const Point& pt : got) {
                if (matched == n)
                    break;
                const Point want = parsePoint(own->lines[matched], "", "t", true);
                if (pt.rest == want.rest && std::fabs(pt.x - (want.x + bar.items[k].start)) < 0.005 + 1e-9)
                    ++matched;
            }
            EXPECT_EQ(matched, n);
        }
    }
}

TEST_F(CorpusMerge, FilesSharingAProfile) {
    std::map<std::string, std::vector<FileEntry>> groups;
    int id = 0;
    for (const CorpusFile& f : *s_files) {
        FileEntry e = makeFileEntry(++id, f.name, f.bytes);
        if (e.parsed) {
            e.qty = 2;
            groups[e.parsed->profile].push_back(std::move(e));
        }
    }
    std::map<std::string, std::size_t> shared;
    for (auto& [profile, entries] : groups) {
        if (entries.size() < 2)
            continue;
        SCOPED_TRACE(profile);
        shared[profile] = entries.size();
        for (bool reversed : {false, true}) {
            if (reversed)
                std::reverse(entries.begin(), entries.end());
            const MergeOutcome out = merge(entries, paramsFor(entries));
            ASSERT_TRUE(out.ok()) << out.error;
            expectOnlyKnownWarnings(out);
            std::size_t pieces = 0;
            for (const MergedBar& bar : out.result->bars) {
                pieces += bar.items.size();
                EXPECT_TRUE(bar.check.warns.empty()) << bar.check.warns.front();
                expectPointsInPlace(bar);
            }
            EXPECT_EQ(pieces, 2 * entries.size());
        }
    }
    // Plates PL10 of one project, the B300*20 plates in both line-end variants, and the
    // W21X44 beam (with its end cut) with the files derived from it.
    EXPECT_EQ(shared, (std::map<std::string, std::size_t>{{"B300*20", 3}, {"PL10", 2}, {"W21X44", 6}}));
}

TEST_F(CorpusMerge, EveryFileEndsInAResultOrOneError) {
    // Broken files and contours that cannot take a bridge included: never a partial result.
    int id = 0;
    std::vector<FileEntry> all;
    for (const CorpusFile& f : *s_files)
        all.push_back(makeFileEntry(++id, f.name, f.bytes));
    for (const FileEntry& base : all) {
        SCOPED_TRACE(base.name);
        for (bool tabs : {false, true}) {
            FileEntry e = base;
            e.qty = 2;
            MergeParams p = paramsFor({e});
            p.tab = TabOptions{tabs, 5};
            const MergeOutcome out = merge({e}, p);
            EXPECT_NE(out.ok(), !out.error.empty());
            if (!out.ok()) {
                EXPECT_TRUE(out.warnings.empty());
                EXPECT_TRUE(out.okText.empty());
                if (e.parsed) {
                    EXPECT_EQ(out.error.rfind("Micro-joint impossible", 0), 0u) << out.error;
                } else {
                    EXPECT_EQ(out.error, "Aucune pièce lisible à fusionner.");
                }
            }
        }
    }
}

} // namespace
} // namespace korvane
