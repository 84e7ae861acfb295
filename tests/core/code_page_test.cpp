// Telling the code page of older piece files from their words: Western European, Cyrillic or
// Central European.

#include <core/text/code_page.h>
#include <core/text/decode.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {
namespace {

// The bytes of a piece file whose header and comments hold `words` (UTF-8), written in `page`.
std::string fileIn(const std::vector<std::string_view>& words, TextEncoding page) {
    std::string text = "ST\r\n** 17.nc1\r\n  1\r\n  17\r\n  2\r\n";
    for (const std::string_view w : words) {
        text += "  ";
        text += w;
        text += "\r\n";
    }
    text += "  L\r\n     695.33\r\nEN\r\n";
    const std::optional<std::string> bytes = encodeCodePage(text, page);
    EXPECT_TRUE(bytes.has_value()) << text;
    return bytes.value_or("");
}

TEST(DetectCodePage, ProfileNamesAndGradesOfEachLanguage) {
    const auto W = TextEncoding::Windows1252;
    const auto C = TextEncoding::Windows1251;
    const auto E = TextEncoding::Windows1250;
    struct Case {
        std::string_view name;
        std::vector<std::string_view> words;
        TextEncoding page;
    };
    const Case cases[] = {
        {"Russian", {"Уголок50X4", "C255"}, C},
        {"Russian in capitals", {"ШВЕЛЛЕР 20П", "СТАЛЬ С255"}, C},
        {"Russian, short words", {"Ст3сп", "Лист 10"}, C},
        {"Ukrainian", {"Кутник 50x5", "Труба профільна"}, C},
        {"Bulgarian", {"Ъглова стомана"}, C},
        {"Czech", {"Příčník", "Trubka čtvercová 40x40"}, E},
        {"Czech in capitals", {"PŘÍČNÍK P10"}, E},
        {"Slovak", {"Tyč štvorcová", "Uholník rovnoramenný"}, E},
        {"Polish", {"Kątownik 50x5", "Płaskownik 40x5"}, E},
        {"Polish in capitals", {"KĄTOWNIK", "STAL"}, E},
        {"French", {"Cornière 50x5", "Tôle 10", "Pièce soudée"}, W},
        {"French in capitals", {"CORNIÈRE", "TÔLE"}, W},
        {"German", {"Träger", "Flachstahl 40x5 Größe"}, W},
        {"Spanish", {"Ángulo", "Pletina de acero"}, W},
        {"Danish", {"Stålprofil", "Rør 60x4"}, W},
        {"Portuguese", {"Cantoneira", "Chapa de aço galvanização"}, W},
        // Nothing tells the code pages apart: Windows-1252, as such files were always read.
        {"ASCII only", {"IPE 200", "S235JR"}, W},
        {"lone letters", {"Ø20", "L50x5 C"}, W},
        {"German letters read alike in Central Europe", {"Träger"}, W},
        {"Russian with a Latin grade", {"Уголок", "S235JR"}, C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = fileIn(c.words, c.page);
        EXPECT_EQ(detectCodePage({bytes}), c.page);
    }
}

TEST(DetectCodePage, AllTheFilesOfARunTogether) {
    const std::string russian = fileIn({"Уголок50X4"}, TextEncoding::Windows1251);
    // On its own this file says nothing: its one Cyrillic letter reads as a letter everywhere.
    const std::string grade = fileIn({"С255"}, TextEncoding::Windows1251);
    EXPECT_EQ(detectCodePage({grade}), TextEncoding::Windows1252);
    EXPECT_EQ(detectCodePage({grade, russian}), TextEncoding::Windows1251);
    EXPECT_EQ(detectCodePage({}), TextEncoding::Windows1252);
    EXPECT_EQ(detectCodePage({"", "\xFF"}), TextEncoding::Windows1252);

    // The words that occur most decide, file after file.
    const std::string czech = fileIn({"Příčník"}, TextEncoding::Windows1250);
    EXPECT_EQ(detectCodePage({czech, russian, russian}), TextEncoding::Windows1251);
    EXPECT_EQ(detectCodePage({czech, czech, russian}), TextEncoding::Windows1250);
}

} // namespace
} // namespace korvane
