// Bar file writer: header taken from the first piece, every carried block moved along the bar.
// Whole bar files are checked byte for byte by the golden merges (tests/data/golden, run through
// korvane-merge); here, the writer's warnings, refusals and edge cases.

#include <gtest/gtest.h>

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

// A piece file with the angle's usual header; `body` holds the blocks (LF line ends).
std::string pieceText(std::string_view posName, std::string_view length, std::string_view body,
                      std::string_view webEnd = "0.000", std::string_view flangeEnd = "0.000") {
    // The header holds twenty values after ST: the length is the ninth, and `webEnd` and
    // `flangeEnd` are the eighteenth and twentieth. `body` goes between the header and EN, so it
    // must end with a line break.
    return "ST\n  1001\n  D-10\n  1\n  " + std::string(posName) + "\n  S355\n  2\n  L102X102X9.5\n  L\n  " +
           std::string(length) +
           "\n  102.00\n  102.00\n  9.50\n  9.50\n  13.00\n  14.60\n  0.401\n  0.000\n  " +
           std::string(webEnd) + "\n  0.000\n  " + std::string(flangeEnd) + "\n" + std::string(body) + "EN\n";
}

// The shared pointer lets one parsed piece, like `first` or `a1` below, be laid out again in every
// case.
std::shared_ptr<const Piece> piece(std::string_view name, std::string_view text) {
    return std::make_shared<const Piece>(parseNc1(name, text));
}

// Two holes at X 100 and 400 and a closed 500 by 102 contour, all inside a 500 mm piece, so
// nothing here warns.
const std::string A1_BODY = "BO\n"
                            "  v    100.00s    50.00  22.00   0.00\n"
                            "  v    400.00s    50.00  22.00   0.00\n"
                            "AK\n"
                            "  v      0.00u     0.00   0.00\n"
                            "       500.00      0.00   0.00\n"
                            "       500.00    102.00   0.00\n"
                            "         0.00    102.00   0.00\n"
                            "         0.00      0.00   0.00\n";

// A hole warns only when it lies more than 0.5 mm before 0 or past the length: -0.5 and 500.5 stay
// quiet, while -0.51 and 500.51 warn. The count is per BO block, so the AK block between splits
// -40 and 600 (2) from 900 (1). SI markings are never counted.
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
    // The 250 mm piece goes first so that H is second on the bar, which puts "N° 2" in the message
    // context.
    const auto first = piece("F.nc1", pieceText("F", "250", ""));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = piece("H.nc1", pieceText("H", "500", c.body));
        // Kerf 12.7 puts H's start at 250 + 12.7 = 262.7.
        const Bar bar = layOut({first, p}, 12.7);
        const BuiltBar built = buildBar(bar, 12.7, "H", TabOptions{});
        EXPECT_EQ(built.warnings, c.want);
    }
}

// Q is 100 long, so P1565 starts at 100 + 12.7 = 112.7. The hole at -56.94 is written at 55.76,
// still with its suffix and columns, and it still warns.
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

// Each case builds a 500 mm A1 and a 750 mm B2. The build throws on the first unreadable point
// line in bar order. Contour blocks (AK, IK) need a Y, while BO and KO lines need only an X.
TEST(BuildBar, UnreadablePointLinesStopTheBuildWithPieceContext) {
    struct Case {
        std::string_view name;
        std::string first;
        std::string second;
        std::string want;
    };
    // In the last case A1's hole at -20 would warn, but B2's unreadable KO line throws, so the
    // outcome is only the error.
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

// Four hundred nines overflow a double, and the build must refuse with exactly the message
// parsePoint gives for that context. The tiny value reads as about zero, so the hole lands at B2's
// start: 500 + 12.7 = 512.70.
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

// KA and E1 hold lines that would not read as points. Because those blocks are not carried they
// raise no error and vanish from the output. The BO line keeps its other columns verbatim and only
// X becomes 5.00.
TEST(BuildBar, UncarriedBlocksAreNeitherReadNorWritten) {
    const auto p = piece("U.nc1", pieceText("U", "300", "KA\n  garbage ,,,\nE1\n  v\nBO\n  v 5 5 5\n"));
    // One piece with kerf 0 starts at 0, so X is only reformatted.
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
    // The name fills the fifth header line unchanged, and the header's other values come through
    // as the piece had them.
    const std::string head = "ST\r\n  1001\r\n  D-10\r\n  1\r\n  **TOIT\r\n  S355\r\n";
    EXPECT_EQ(built.text.substr(0, head.size()), head);
}

} // namespace
} // namespace korvane
