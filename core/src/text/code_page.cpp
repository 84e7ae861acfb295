#include <core/text/code_page.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace korvane {

namespace {

enum class Script { Symbol, Latin, Cyrillic };

// The accented letters each language writes with, in lower case. A word whose accented
// letters are not all of one language is no word of that code page: Cyrillic read as
// Windows-1252 gives "Óãîëîê", whose letters no Western language uses together.
struct Language {
    std::u32string_view letters;
};

constexpr std::array<Language, 11> WESTERN = {{
    {U"àâæçéèêëîïôœùûüÿ"}, // French
    {U"äöüß"},             // German
    {U"áéíñóúü"},          // Spanish
    {U"áâãàçéêíóôõú"},     // Portuguese
    {U"àèéìíîòóùú"},       // Italian
    {U"àçèéíïòóúü"},       // Catalan
    {U"éèëïöü"},           // Dutch
    {U"æøåé"},             // Danish, Norwegian
    {U"åäöéšž"},           // Swedish, Finnish
    {U"áðéíóúýþæö"},       // Icelandic
    {U"õäöüšž"},           // Estonian
}};

constexpr std::array<Language, 6> CENTRAL = {{
    {U"áčďéěíňóřšťúůýž"},   // Czech
    {U"áäčďéíĺľňóôŕšťúýž"}, // Slovak
    {U"ąćęłńóśźż"},         // Polish
    {U"áéíóöőúüű"},         // Hungarian
    {U"čćđšž"},             // Slovenian, Croatian, Bosnian, Serbian in Latin letters
    {U"ăâîşţ"},             // Romanian
}};

// Every Cyrillic letter of Windows-1251 is a letter of some language that writes with them.
constexpr std::array<Language, 1> CYRILLIC = {{{U""}}};

Script scriptOf(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return Script::Latin;
    // Latin-1 letters (not × and ÷) and Latin Extended-A; the florin sign ƒ is a symbol.
    if (c >= 0x00C0 && c <= 0x017F && c != 0x00D7 && c != 0x00F7)
        return Script::Latin;
    if (c >= 0x0400 && c <= 0x04FF)
        return Script::Cyrillic;
    return Script::Symbol;
}

// Lower case of a Latin letter of the code pages.
char32_t lowerLatin(char32_t c) {
    if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7)
        return c + 0x20;
    if (c == 0x0178) // Ÿ
        return 0x00FF;
    // Latin Extended-A pairs capitals and small letters; the capital comes first, on an even
    // code point except from Ĺ to Ň and from Ź to Ž.
    const bool oddCapitals = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
    if (c >= 0x0100 && c <= 0x017F && c != 0x0138 && c != 0x0149 && c != 0x017F)
        return (c % 2 == (oddCapitals ? 1u : 0u)) ? c + 1 : c;
    return c;
}

std::u32string codePoints(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k)
            c = c << 6 | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3F);
        out.push_back(c);
        i += n;
    }
    return out;
}

bool isAsciiLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether a word, read in a code page, reads as a word of `language`.
bool plausible(const std::u32string& word, const Language& language, bool cyrillic) {
    Script script = Script::Symbol;
    bool asciiLetter = false;
    std::size_t accentedRun = 0;
    for (const char32_t c : word) {
        const Script s = scriptOf(c);
        if (s == Script::Symbol)
            return false; // a sign inside a word
        if (script != Script::Symbol && s != script)
            return false; // two scripts in one word
        script = s;
        if (isAsciiLetter(c)) {
            asciiLetter = true;
            accentedRun = 0;
            continue;
        }
        if (s == Script::Cyrillic) {
            if (!cyrillic)
                return false;
            continue;
        }
        // Four accented letters in a row occur in no language of these code pages.
        if (++accentedRun >= 4)
            return false;
        if (language.letters.find(lowerLatin(c)) == std::u32string_view::npos)
            return false;
    }
    // A Latin word of accented letters only ("Óãîëîê") is the Cyrillic reading of a Latin page.
    return !(script == Script::Latin && !asciiLetter && word.size() >= 3);
}

// Words: runs of ASCII letters and bytes from 80, holding at least one such byte and at least
// two characters (a lone sign or letter tells nothing), with how often each occurs.
std::unordered_map<std::string, std::size_t> wordsOf(const std::vector<std::string_view>& texts) {
    std::unordered_map<std::string, std::size_t> words;
    for (const std::string_view text : texts) {
        std::size_t i = 0;
        while (i < text.size()) {
            // A0 is the no-break space in all three code pages: it parts words.
            const auto isWordByte = [&](std::size_t k) {
                const auto b = static_cast<std::uint8_t>(text[k]);
                return (b >= 0x80 && b != 0xA0) || isAsciiLetter(b);
            };
            if (!isWordByte(i)) {
                ++i;
                continue;
            }
            std::size_t end = i;
            bool high = false;
            while (end < text.size() && isWordByte(end)) {
                high = high || static_cast<std::uint8_t>(text[end]) >= 0x80;
                ++end;
            }
            if (high && end - i >= 2)
                ++words[std::string(text.substr(i, end - i))];
            i = end;
        }
    }
    return words;
}

template <std::size_t N>
std::size_t bestLanguageScore(const std::vector<std::pair<std::u32string, std::size_t>>& words,
                              const std::array<Language, N>& languages, bool cyrillic) {
    std::size_t best = 0;
    for (const Language& language : languages) {
        std::size_t score = 0;
        for (const auto& [word, count] : words) {
            if (plausible(word, language, cyrillic))
                score += count;
        }
        best = std::max(best, score);
    }
    return best;
}

std::vector<std::pair<std::u32string, std::size_t>>
readAs(const std::unordered_map<std::string, std::size_t>& words, TextEncoding page) {
    std::vector<std::pair<std::u32string, std::size_t>> out;
    out.reserve(words.size());
    for (const auto& [bytes, count] : words)
        out.emplace_back(codePoints(decodeCodePage(bytes, page)), count);
    return out;
}

} // namespace

TextEncoding detectCodePage(const std::vector<std::string_view>& texts) {
    const auto words = wordsOf(texts);
    if (words.empty())
        return TextEncoding::Windows1252;
    const std::size_t western = bestLanguageScore(readAs(words, TextEncoding::Windows1252), WESTERN, false);
    const std::size_t cyrillic = bestLanguageScore(readAs(words, TextEncoding::Windows1251), CYRILLIC, true);
    const std::size_t central = bestLanguageScore(readAs(words, TextEncoding::Windows1250), CENTRAL, false);
    // Ties go to the code page Korvane always read such files in, then to Cyrillic.
    if (western >= cyrillic && western >= central)
        return TextEncoding::Windows1252;
    return cyrillic >= central ? TextEncoding::Windows1251 : TextEncoding::Windows1250;
}

} // namespace korvane
