// Bar file writer: header taken from the first piece, every carried block moved along the bar.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <core/bar/writer.h>
#include <core/error.h>
#include <core/nc1/piece.h>
#include <core/nc1/point.h>
#include <core/nc1/reader.h>
#include "support/bar_layout.h"
#include "support/test_support.h"

namespace korvane {
namespace {

using test::layOut;

std::string crlf(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (std::string_view line : lines) {
        out.append(line);
        out.append("\r\n");
    }
    return out;
}

// A piece file with the angle's usual header; `body` holds the blocks (LF line ends).
std::string pieceText(std::string_view posName, std::string_view length, std::string_view body,
                      std::string_view webEnd = "0.000", std::string_view flangeEnd = "0.000") {
    return "ST\n  1001\n  D-10\n  1\n  " + std::string(posName) + "\n  S355\n  2\n  L102X102X9.5\n  L\n  " +
           std::string(length) +
           "\n  102.00\n  102.00\n  9.50\n  9.50\n  13.00\n  14.60\n  0.401\n  0.000\n  " +
           std::string(webEnd) + "\n  0.000\n  " + std::string(flangeEnd) + "\n" + std::string(body) + "EN\n";
}

std::shared_ptr<const Piece> piece(std::string_view name, std::string_view text) {
    return std::make_shared<const Piece>(parseNc1(name, text));
}

const std::string A1_BODY = "BO\n"
                            "  v    100.00s    50.00  22.00   0.00\n"
                            "  v    400.00s    50.00  22.00   0.00\n"
                            "AK\n"
                            "  v      0.00u     0.00   0.00\n"
                            "       500.00      0.00   0.00\n"
                            "       500.00    102.00   0.00\n"
                            "         0.00    102.00   0.00\n"
                            "         0.00      0.00   0.00\n";

TEST(BuildBar, TwoPiecesGoldenText) {
    // B2 has its own header values; only its end cuts may reach the bar's header.
    const std::string b2 =
        "ST\r\n  1002\r\n  D-11\r\n  7\r\n  B2\r\n  S235\r\n  4\r\n  L102X102X9.5\r\n  L\r\n"
        "  750.5\r\n  101.60\r\n  101.60\r\n  9.5\r\n  9.5\r\n  12.00\r\n  14.40\r\n  0.400\r\n"
        "  0.000\r\n  45.000\r\n  0.000\r\n  45.000\r\n  angle with a mitre\r\n\r\n"
        "SI\r\n  v  375.00o  30.00  0.00  10r B2\r\n"
        "BO\r\n** a hole for the cleat\r\n  v    50.00s    50.00  22.00   0.00\r\n"
        "AK\r\n  v      0.00u     0.00   0.00\r\n       750.50      0.00   0.00\r\n"
        "       750.50    102.00   0.00\r\n         0.00    102.00   0.00\r\n"
        "         0.00      0.00   0.00\r\n"
        "SC\r\n  not a point line at all\r\nEN\r\n";
    const Bar bar = layOut({piece("A1.nc1", pieceText("A1", "500", A1_BODY)), piece("B2.nc1", b2)}, 12.7);
    ASSERT_EQ(bar.items[1].start, 512.7);
    ASSERT_EQ(bar.total, 1263.2);

    const BuiltBar built = buildBar(bar, 12.7, "BARRE1", TabOptions{});

    const std::string want = crlf({"ST",
                                   "  1001",
                                   "  D-10",
                                   "  1",
                                   "  BARRE1",
                                   "  S355",
                                   "  1",
                                   "  L102X102X9.5",
                                   "  L",
                                   "  1263.20",
                                   "  102.00",
                                   "  102.00",
                                   "  9.50",
                                   "  9.50",
                                   "  13.00",
                                   "  14.60",
                                   "  0.401",
                                   "  0.000",
                                   "  45.000",
                                   "  0.000",
                                   "  45.000",
                                   "",
                                   "",
                                   "",
                                   "",
                                   "SI",
                                   "  v  887.70o  30.00  0.00  10r B2",
                                   "BO",
                                   "  v    100.00s    50.00  22.00   0.00",
                                   "  v    400.00s    50.00  22.00   0.00",
                                   "  v    562.70s    50.00  22.00   0.00",
                                   "AK",
                                   "  v      0.00u     0.00   0.00",
                                   "       500.00      0.00   0.00",
                                   "       500.00    102.00   0.00",
                                   "         0.00    102.00   0.00",
                                   "         0.00      0.00   0.00",
                                   "AK",
                                   "  v      512.70u     0.00   0.00",
                                   "       1263.20      0.00   0.00",
                                   "       1263.20    102.00   0.00",
                                   "         512.70    102.00   0.00",
                                   "         512.70      0.00   0.00",
                                   "EN"});
    EXPECT_EQ(built.text, want);
    EXPECT_TRUE(built.warnings.empty());
}

TEST(BuildBar, SingleItemTakesBarNameQuantityAndAllItsCuts) {
    const std::string body = "BO\n  o 100 20 17.5\n";
    const auto p =
        piece("S1.nc1", "ST\n  9\n  D\n  3\n  S1\n  S275\n  12\n  HEA200\n  I\n  1500.00\n  190\n  200\n"
                        "  10\n  6.5\n  18\n  42.3\n  1.14\n  -30\n  15\n  -10\n  5\n" +
                            body + "EN\n");
    const BuiltBar built = buildBar(layOut({p}, 12.7), 12.7, "SEUL", TabOptions{});
    EXPECT_EQ(built.text,
              crlf({"ST",       "  9",    "  D",       "  3",   "  SEUL", "  S275", "  1",
                    "  HEA200", "  I",    "  1500.00", "  190", "  200",  "  10",   "  6.5",
                    "  18",     "  42.3", "  1.14",    "  -30", "  15",   "  -10",  "  5",
                    "",         "",       "",          "",      "SI",     "BO",     "  o 100.00 20 17.5",
                    "EN"}));
}

TEST(BuildBar, PiecesWithoutCarriedBlocksGiveHeaderAndEmptySiAndBo) {
    const auto p = piece("N.nc1", pieceText("N", "800", "PR\n  anything 1 2\n"));
    const BuiltBar built = buildBar(layOut({p, p}, 5), 5, "N", TabOptions{});
    const std::string text = built.text;
    const std::string tail = crlf({"", "", "", "", "SI", "BO", "EN"});
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_NE(text.find("  1605.00\r\n"), std::string::npos);
}

TEST(BuildBar, BlockOrderAndEmptyBlocks) {
    // Two copies of one piece are moved independently; SI and BO of both run together,
    // every other carried block stays a block of its own, grouped by tag.
    const std::string body = "KO\n  v 10 5 0\n"
                             "BO\n"
                             "AK\n"
                             "IK\n  v 20 10\n  40 10\n"
                             "PU\n  h 30 0\n"
                             "SI\n  v 60 5 0 0 1\n"
                             "BO\n  v 70 8 18\n";
    const auto p = piece("P.nc1", pieceText("P", "100", body));
    const BuiltBar built = buildBar(layOut({p, p}, 10), 10, "P", TabOptions{});
    const std::string blocks = built.text.substr(built.text.find("\r\nSI\r\n") + 2);
    EXPECT_EQ(blocks, crlf({"SI",
                            "  v 60.00 5 0 0 1",
                            "  v 170.00 5 0 0 1",
                            "BO",
                            "  v 70.00 8 18",
                            "  v 180.00 8 18",
                            "AK",
                            "AK",
                            "IK",
                            "  v 20.00 10",
                            "  40.00 10",
                            "IK",
                            "  v 130.00 10",
                            "  150.00 10",
                            "PU",
                            "  h 30.00 0",
                            "PU",
                            "  h 140.00 0",
                            "KO",
                            "  v 10.00 5 0",
                            "KO",
                            "  v 120.00 5 0",
                            "EN"}));
    EXPECT_TRUE(built.warnings.empty());
}

TEST(BuildBar, HolesOutsideTheirPieceWarnOncePerBlock) {
    struct Case {
        std::string_view name;
        std::string body;
        std::vector<std::string> want;
    };
    const std::string ctx = "pièce N° 2 (H)";
    const std::vector<Case> cases = {
        {"exactly 0.5 mm out at both ends", "BO\n  v -0.5 10 18\n  v 500.5 10 18\n", {}},
        {"just beyond 0.5 mm before the start",
         "BO\n  v -0.51 10 18\n",
         {ctx + " : 1 trou(s) déjà hors de la pièce dans le fichier source."}},
        {"just beyond 0.5 mm after the end",
         "BO\n  v 500.51 10 18\n",
         {ctx + " : 1 trou(s) déjà hors de la pièce dans le fichier source."}},
        {"two blocks, each with holes outside",
         "BO\n  v -40 10 18\n  v 600 10 18\n  v 50 10 18\nAK\n  v 0 0\nBO\n  v 900 10 18\n",
         {ctx + " : 2 trou(s) déjà hors de la pièce dans le fichier source.",
          ctx + " : 1 trou(s) déjà hors de la pièce dans le fichier source."}},
        {"markings outside the piece are no holes", "SI\n  v -50 10 0 0 X\n", {}},
    };
    const auto first = piece("F.nc1", pieceText("F", "250", ""));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = piece("H.nc1", pieceText("H", "500", c.body));
        const Bar bar = layOut({first, p}, 12.7);
        const BuiltBar built = buildBar(bar, 12.7, "H", TabOptions{});
        EXPECT_EQ(built.warnings, c.want);
    }
}

TEST(BuildBar, HoleOutsideIsWrittenWhereItFalls) {
    const auto p =
        piece("P1565.nc1", pieceText("P1565", "233.70", "BO\n  v     -56.94s     76.13      25.00\n"));
    const auto q = piece("Q.nc1", pieceText("Q", "100", ""));
    const BuiltBar built = buildBar(layOut({q, p}, 12.7), 12.7, "X", TabOptions{});
    // 112.7 - 56.94 lands in the kerf and the end of the piece before it.
    EXPECT_NE(built.text.find("\r\n  v     55.76s     76.13      25.00\r\n"), std::string::npos);
    EXPECT_EQ(built.warnings,
              std::vector<std::string>{
                  "pièce N° 2 (P1565) : 1 trou(s) déjà hors de la pièce dans le fichier source."});
}

TEST(BuildBar, UnreadablePointLinesStopTheBuildWithPieceContext) {
    struct Case {
        std::string_view name;
        std::string first;
        std::string second;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"hole without X", "BO\n  v 10 10 18\n", "BO\n  v 10 5 18\n  v10 5 18\n",
         "pièce N° 2 (B2), bloc BO : ligne illisible « v10 5 18 » (coordonnée X introuvable). Fusion bloquée "
         "pour éviter une pièce mal usinée."},
        {"contour line without Y", "", "AK\n  v 0 0\n  750.50\n",
         "pièce N° 2 (B2), bloc AK : ligne « 750.50 » sans coordonnée Y lisible (biseau, arc ou format "
         "inattendu)."},
        {"the first failure in bar order wins", "IK\n  v 10 w\n", "SI\n  ,\n",
         "pièce N° 1 (A1), bloc IK : ligne « v 10 w » sans coordonnée Y lisible (biseau, arc ou format "
         "inattendu)."},
        {"a failure after a warning drops the warning", "BO\n  v -20 10 18\n", "KO\n  x\n",
         "pièce N° 2 (B2), bloc KO : ligne illisible « x » (coordonnée X introuvable). Fusion bloquée pour "
         "éviter une pièce mal usinée."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bar bar = layOut({piece("A1.nc1", pieceText("A1", "500", c.first)),
                                piece("B2.nc1", pieceText("B2", "750", c.second))},
                               12.7);
        EXPECT_THROW_MSG(buildBar(bar, 12.7, "X", TabOptions{}), Error, c.want);
    }
}

TEST(BuildBar, XBeyondTheRangeOfADoubleReadsAsThePointReaderReadsIt) {
    const std::string huge = "  v " + std::string(400, '9') + " 10 18";
    const std::string tiny = "  v 0." + std::string(400, '0') + "1s 10 18";
    const std::string want =
        test::thrownMessage<Error>([&] { parsePoint(huge, "", "pièce N° 2 (B2), bloc BO", false); });
    ASSERT_TRUE(want.starts_with("pièce N° 2 (B2), bloc BO : ligne illisible"));

    const auto a1 = piece("A1.nc1", pieceText("A1", "500", ""));
    EXPECT_THROW_MSG(
        buildBar(layOut({a1, piece("B2.nc1", pieceText("B2", "750", "BO\n" + huge + "\n"))}, 12.7), 12.7, "X",
                 TabOptions{}),
        Error, want);
    const BuiltBar built =
        buildBar(layOut({a1, piece("B2.nc1", pieceText("B2", "750", "BO\n" + tiny + "\n"))}, 12.7), 12.7, "X",
                 TabOptions{});
    EXPECT_NE(built.text.find("\r\nBO\r\n  v 512.70s 10 18\r\n"), std::string::npos);
}

TEST(BuildBar, UncarriedBlocksAreNeitherReadNorWritten) {
    const auto p = piece("U.nc1", pieceText("U", "300", "KA\n  garbage ,,,\nE1\n  v\nBO\n  v 5 5 5\n"));
    const BuiltBar built = buildBar(layOut({p}, 0), 0, "U", TabOptions{});
    EXPECT_EQ(built.text.find("KA"), std::string::npos);
    EXPECT_EQ(built.text.find("E1"), std::string::npos);
    EXPECT_NE(built.text.find("BO\r\n  v 5.00 5 5\r\nEN\r\n"), std::string::npos);
}

TEST(BuildBar, NameStartingWithCommentMarkIsWrittenUnchanged) {
    // Such a name reads back as a comment line and shifts the header; the read-back
    // verification is what catches it, so the writer does not alter the name.
    const auto p = piece("A1.nc1", pieceText("A1", "500", A1_BODY));
    const BuiltBar built = buildBar(layOut({p}, 0), 0, "**TOIT", TabOptions{});
    const std::string head = "ST\r\n  1001\r\n  D-10\r\n  1\r\n  **TOIT\r\n  S355\r\n";
    EXPECT_EQ(built.text.substr(0, head.size()), head);
}

} // namespace
} // namespace korvane
