// Real NC1 files from detailing and CAM software, and six deliberately broken ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <core/error.h>
#include <core/nc1/piece.h>
#include <core/nc1/point.h>
#include <core/nc1/reader.h>
#include <core/text/decode.h>
#include "support/test_support.h"

namespace korvane {
namespace {

struct CorpusCase {
    std::string_view file; // folder/file under the corpus folder
    double length;
    std::string_view profile;
    std::size_t holeLines; // lines of all BO blocks
    std::vector<std::string> ignored;
    std::string_view error; // the message after "{name} : ", or empty for a Piece
};

const std::vector<CorpusCase>& corpusCases() {
    static const std::vector<CorpusCase> cases{
        {"tluijken__dstv/tests__data__P1.nc", 6236.88, "W21X44", 3, {}, ""},
        {"tluijken__dstv/tests__data__RST37-2.nc", 1133, "ZS175*1.5", 0, {"PR", "E1", "B1", "S1"}, ""},
        {"tluijken__dstv/tests__data__product2.NC1", 320, "B300*20", 8, {}, ""},
        {"tluijken__dstv/tests__data__product3.NC1", 320, "B300*20", 8, {}, ""},
        {"tluijken__dstv/tests__data__0008-PL0001.NC1", 288.224, "196.451x10 PL", 2, {}, ""},
        {"tluijken__dstv/tests__data__0008-SE0004.nc1", 322.25, "UPE 200", 2, {}, ""},
        {"tluijken__dstv/tests__data__0008-SE0008.nc1", 954.5, "IPE  300", 6, {}, ""},
        {"tluijken__dstv/tests__data__0008-SE0009.nc1", 1000, "100x100x6 SHS", 4, {}, ""},
        {"tluijken__dstv/tests__data__P1565.nc", 233.7, "PL20*233.7", 5, {}, ""}, // length "233.70,233.70"
        {"tluijken__dstv/tests__data__P1719.nc", 513.59, "PL20*480.5", 4, {}, ""},
        {"tluijken__dstv/tests__data__P1730.nc", 220, "STRIP15*220", 5, {}, ""},
        {"tluijken__dstv/tests__data__P2663.nc", 550, "PL20*550", 7, {}, ""},
        {"tluijken__dstv/tests__data__P465.nc", 172.5, "STRIP10*110", 2, {}, ""},
        {"Baseflow__DSTV.Net/DSTV.Net.Test__Data__notch.nc1", 2000, "HEB400", 0, {}, ""}, // no EN
        {"Baseflow__DSTV.Net/DSTV.Net.Test__Data__product2.NC1", 320, "B300*20", 8, {}, ""},
        {"szaldivar__dstv_matcher/ncfiles__at21.nc1", 161.99, "FL6", 0, {}, ""},
        {"szaldivar__dstv_matcher/ncfiles__pc25.nc1", 500.4, "PL10", 4, {}, ""},
        {"szaldivar__dstv_matcher/ncfiles__pt36.nc1", 397.46, "PL10", 3, {}, ""},
        {"Symple44__TOPSTEELCAD/test-files__dstv__572Z.NC1", 1220, "TUBE-C-90*90*3", 0, {}, ""},
        {"Symple44__TOPSTEELCAD/test-files__dstv__T1.NC1", 4165, "HE120B", 0, {}, ""},
        {"Symple44__TOPSTEELCAD/test-files__dstv__F1001.nc", 135, "RSA100x100x8", 2, {}, ""},
        {"Symple44__TOPSTEELCAD/test-files__dstv__F1002.nc", 359.37, "UKA80x80x10", 0, {}, ""},
        {"Symple44__TOPSTEELCAD/test-files__dstv__U101.nc1", 9752, "C150X15.6", 28, {}, ""},
        {"Symple44__TOPSTEELCAD/test-files__dstv__h5004.nc1", 2259.98, "HSS51X51X4.8", 51, {}, ""},
        {"Symple44__TOPSTEELCAD/test-files__dstv__f5001.nc1", 2346, "PL13", 0, {"KA"}, ""},
        {"Symple44__TOPSTEELCAD/test-files__dstv__P1.nc1", 76, "PL12", 1, {}, ""},
        {"Symple44__TOPSTEELCAD/test-files__dstv__1009.nc", 278.6, "BL 10", 4, {}, ""},
        {"Symple44__TOPSTEELCAD/test-files__dstv__M1001.nc", 1912.15, "UB254x146x31", 2, {}, ""},
        {"Symple44__TOPSTEELCAD/test-files__dstv__3.nc", 17010.21, "IPE200", 0, {}, ""},
        {"Symple44__TOPSTEELCAD/test-files__dstv__5.nc", 170, "PL 10", 2, {}, ""},
        // The broken files, as the reader's rules take them.
        // E1: an order identification of over 80 characters is just a long value.
        {"Baseflow__DSTV.Net/DSTV.Net.Test__Data__E1.nc", 6236.88, "W21X44", 3, {}, ""},
        // E2: profile code Q is kept as text, nothing checks it.
        {"Baseflow__DSTV.Net/DSTV.Net.Test__Data__E2.nc", 6236.88, "W21X44", 3, {}, ""},
        // E3: first line T instead of ST.
        {"Baseflow__DSTV.Net/DSTV.Net.Test__Data__E3.nc", 0, "", 0, {}, "bloc ST attendu en premier"},
        // E4: length 6236:88 reads up to the colon.
        {"Baseflow__DSTV.Net/DSTV.Net.Test__Data__E4.nc", 6236, "W21X44", 3, {}, ""},
        // E7: length 6236.88,313.2,412.2 reads up to the first comma.
        {"Baseflow__DSTV.Net/DSTV.Net.Test__Data__E7.nc", 6236.88, "W21X44", 3, {}, ""},
        // E8: length 6236.88,313.2, and ER instead of EN opens an empty block that is not carried.
        {"Baseflow__DSTV.Net/DSTVReader.Tests__Data__E8.nc", 6236.88, "W21X44", 3, {"ER"}, ""},
    };
    return cases;
}

// The copy's name: the saved file name with its ending replaced by ".nc1".
std::string copyName(std::string_view file) {
    std::filesystem::path p{std::string(file)};
    return p.filename().replace_extension(".nc1").string();
}

TEST(Corpus, EveryFileReadsAsTheTableSays) {
    const test::TempDir dir;
    for (const auto& c : corpusCases()) {
        SCOPED_TRACE(c.file);
        const std::string name = copyName(c.file);
        test::writeFile(dir.file(name), test::readFile(test::corpusDir() / std::string(c.file)));
        const std::string text = decodeBytes(test::readFile(dir.file(name)));
        if (!c.error.empty()) {
            EXPECT_THROW_MSG(parseNc1(name, text), Error, name + " : " + std::string(c.error));
            continue;
        }
        const Piece p = parseNc1(name, text);
        EXPECT_EQ(c.length, p.length);
        EXPECT_EQ(c.profile, p.profile);
        EXPECT_EQ(c.ignored, p.ignored);
        std::size_t holeLines = 0;
        for (const Block& b : p.blocks) {
            if (b.tag == "BO")
                holeLines += b.lines.size();
            if (!isShiftTag(b.tag))
                continue;
            // Every carried block reads as points, and a point written back unmoved reads
            // the same (X has at most two decimals in these files).
            const std::vector<Point> pts =
                parseBlockPoints(b, "pièce N° 1 (" + p.pos_name + "), bloc " + b.tag);
            ASSERT_EQ(b.lines.size(), pts.size());
            for (std::size_t i = 0; i < pts.size(); ++i) {
                const Point again = parsePoint(formatPoint(pts[i]), pts[i].face, "vérification",
                                               b.tag == "AK" || b.tag == "IK");
                EXPECT_EQ(pts[i].x, again.x) << b.lines[i];
                EXPECT_EQ(pts[i].rest, again.rest) << b.lines[i];
            }
        }
        EXPECT_EQ(c.holeLines, holeLines);
    }
}

TEST(Corpus, TableCoversEveryFile) {
    std::set<std::string> listed;
    for (const auto& c : corpusCases())
        listed.insert(std::string(c.file));
    std::size_t found = 0;
    for (const auto& folder : std::filesystem::directory_iterator(test::corpusDir())) {
        if (!folder.is_directory())
            continue;
        for (const auto& f : std::filesystem::directory_iterator(folder.path())) {
            if (f.path().filename() == "LICENSE")
                continue;
            ++found;
            const std::string rel = folder.path().filename().string() + "/" + f.path().filename().string();
            EXPECT_TRUE(listed.count(rel)) << rel << " has no row";
        }
    }
    EXPECT_EQ(listed.size(), found);
}

} // namespace
} // namespace korvane
