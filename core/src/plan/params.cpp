#include <core/plan/params.h>

#include <cmath>
#include <cstddef>

#include <core/text/text.h>

namespace korvane {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Advances over one or more ASCII digits; false when there is none.
bool skipDigits(std::string_view s, std::size_t& i) {
    const std::size_t from = i;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
    }
    return i > from;
}

} // namespace

std::string numberFieldValue(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    if (!skipDigits(text, i)) {
        return {};
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!skipDigits(text, i)) {
            return {};
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (!skipDigits(text, i)) {
            return {};
        }
    }
    if (i != text.size()) {
        return {};
    }
    return std::string(text);
}

MergeParams paramsFromTexts(const ParamTexts& texts) {
    MergeParams p;
    // An empty or malformed field reads as empty, and an empty value as NaN.
    p.kerfRaw = parseDecimal(numberFieldValue(texts.kerf));
    p.kerf = kerfInvalid(p) ? 0.0 : p.kerfRaw;

    double stock = 0;
    if (texts.stockChoice == "custom") {
        stock = parseDecimal(numberFieldValue(texts.stockCustom));
        if (std::isnan(stock) || stock == 0) {
            stock = 0;
        }
    } else {
        stock = parseDecimal(texts.stockChoice);
    }
    // An infinite stock length (1e999) is no stock length a shop can hold: none is set.
    if (!std::isfinite(stock))
        stock = 0;
    p.stock = stock > 0 ? stock : 0.0;
    p.autoSplit = texts.autoSplit && stock > 0;
    // Only an automatic distribution can be optimised.
    p.optimise = texts.optimise && p.autoSplit;

    p.tab.enabled = texts.tabEnabled;
    const double width = parseDecimal(numberFieldValue(texts.tabWidth));
    p.tab.width = std::isnan(width) || width == 0 ? 0.0 : width;

    const double minRemnant = parseDecimal(numberFieldValue(texts.minRemnant));
    p.minRemnant = std::isfinite(minRemnant) && minRemnant > 0 ? minRemnant : 0.0;
    return p;
}

} // namespace korvane
