#include <core/text/text.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace korvane {

namespace {

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::uint8_t byteAt(std::string_view s, std::size_t i) {
    return static_cast<std::uint8_t>(s[i]);
}

// Whether the three bytes b0 b1 b2 encode one of the three-byte whitespace characters.
bool isSpace3(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
    switch (b0) {
    case 0xE1: // U+1680
        return b1 == 0x9A && b2 == 0x80;
    case 0xE2:
        if (b1 == 0x80) // U+2000–U+200A, U+2028, U+2029, U+202F
            return (b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF;
        return b1 == 0x81 && b2 == 0x9F; // U+205F
    case 0xE3:                           // U+3000
        return b1 == 0x80 && b2 == 0x80;
    case 0xEF: // U+FEFF
        return b1 == 0xBB && b2 == 0xBF;
    default:
        return false;
    }
}

bool isAsciiSpace(std::uint8_t b) {
    return b == ' ' || (b >= 0x09 && b <= 0x0D);
}

// Saturating decimal accumulation for exponents: anything beyond a few thousand is
// already far outside the range of a double, the exact figure no longer matters.
constexpr long long EXPONENT_CAP = 1'000'000'000;

// Steps i over a leading '+' or '-'; true for a minus.
bool takeSign(std::string_view s, std::size_t& i) {
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        return s[i++] == '-';
    return false;
}

} // namespace

bool isSpace(char32_t c) {
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

std::size_t spaceAt(std::string_view s, std::size_t pos) {
    if (pos >= s.size())
        return 0;
    const std::uint8_t b0 = byteAt(s, pos);
    if (b0 < 0x80)
        return isAsciiSpace(b0) ? 1 : 0;
    if (b0 == 0xC2)
        return pos + 1 < s.size() && byteAt(s, pos + 1) == 0xA0 ? 2 : 0;
    if (b0 < 0xE1 || b0 > 0xEF || pos + 2 >= s.size())
        return 0;
    return isSpace3(b0, byteAt(s, pos + 1), byteAt(s, pos + 2)) ? 3 : 0;
}

std::size_t spaceBefore(std::string_view s, std::size_t end) {
    if (end == 0 || end > s.size())
        return 0;
    const std::uint8_t last = byteAt(s, end - 1);
    if (last < 0x80)
        return isAsciiSpace(last) ? 1 : 0;
    if (last == 0xA0)
        return end >= 2 && byteAt(s, end - 2) == 0xC2 ? 2 : 0;
    if (end < 3)
        return 0;
    return isSpace3(byteAt(s, end - 3), byteAt(s, end - 2), last) ? 3 : 0;
}

std::string_view trimStartView(std::string_view s) {
    std::size_t pos = 0;
    while (std::size_t n = spaceAt(s, pos))
        pos += n;
    return s.substr(pos);
}

std::string_view trimEndView(std::string_view s) {
    std::size_t end = s.size();
    while (std::size_t n = spaceBefore(s, end))
        end -= n;
    return s.substr(0, end);
}

std::string_view trimView(std::string_view s) {
    return trimEndView(trimStartView(s));
}

std::string trim(std::string_view s) {
    return std::string(trimView(s));
}

double parseDecimal(std::string_view text) {
    const std::string_view s = trimStartView(text);
    std::size_t i = 0;
    const bool negative = takeSign(s, i);
    if (s.substr(i).starts_with("Infinity"))
        return negative ? -INF : INF;

    const std::size_t mantissaBegin = i;
    // Decimal exponent of the first significant digit, to tell overflow from underflow.
    long long leadExponent = 0;
    bool seenNonZero = false;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) {
        if (seenNonZero)
            ++leadExponent;
        else if (s[i] != '0')
            seenNonZero = true;
        ++digits;
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        std::size_t j = i + 1;
        std::size_t fractionDigits = 0;
        while (j < s.size() && isDigit(s[j])) {
            if (!seenNonZero) {
                --leadExponent;
                if (s[j] != '0')
                    seenNonZero = true;
            }
            ++fractionDigits;
            ++j;
        }
        if (digits + fractionDigits > 0) {
            digits += fractionDigits;
            i = j;
        }
    }
    if (digits == 0)
        return NOT_A_NUMBER;

    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            expNegative = s[j] == '-';
            ++j;
        }
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j])) {
                if (exponent < EXPONENT_CAP)
                    exponent = exponent * 10 + (s[j] - '0');
                ++j;
            }
            if (expNegative)
                exponent = -exponent;
            i = j;
        }
    }

    // from_chars takes no '+' sign, so the sign is applied afterwards.
    const char* first = s.data() + mantissaBegin;
    const char* last = s.data() + i;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        value = seenNonZero && leadExponent + exponent > 0 ? INF : 0.0;
    } else if (ec != std::errc() || ptr != last) {
        return NOT_A_NUMBER; // not reached: the prefix was checked above
    }
    return negative ? -value : value;
}

double parseInteger(std::string_view text) {
    const std::string_view s = trimStartView(text);
    std::size_t i = 0;
    const bool negative = takeSign(s, i);
    bool hex = false;
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    const std::size_t begin = i;
    while (i < s.size() && (hex ? isHexDigit(s[i]) : isDigit(s[i])))
        ++i;
    if (i == begin)
        return NOT_A_NUMBER;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(s.data() + begin, s.data() + i, value,
                                           hex ? std::chars_format::hex : std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range)
        value = INF; // an integer never underflows
    else if (ec != std::errc() || ptr != s.data() + i)
        return NOT_A_NUMBER;
    return negative ? -value : value;
}

namespace {

constexpr int MAX_FRACTION_DIGITS = 1075;

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 Uint128;

// Writes the decimal digits of v into the end of buf, returns the first digit.
char* writeDigits(char* end, Uint128 v) {
    do {
        *--end = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    return end;
}

constexpr int FAST_MAX_DECIMALS = 19;

// fixed() through exact integer arithmetic, for the common case: a finite value below
// 2^64 and at most 19 decimals. x = m * 2^e with m < 2^53, so m * 10^n < 2^117.
bool fixedFast(double ax, int n, std::string& out) {
    if (!(ax < 18446744073709551616.0) || n > FAST_MAX_DECIMALS)
        return false;
    Uint128 pow10 = 1;
    for (int k = 0; k < n; ++k)
        pow10 *= 10;
    int e = 0;
    const double frac = std::frexp(ax, &e);                          // ax = frac * 2^e, frac in [0.5, 1)
    const auto m = static_cast<std::uint64_t>(std::ldexp(frac, 53)); // exact
    const int shift = 53 - e;                                        // ax = m / 2^shift
    Uint128 scaled = 0;
    if (shift <= 0) {
        scaled = (static_cast<Uint128>(m) << -shift) * pow10; // below 2^64 * 10^19 < 2^128
    } else {
        const Uint128 product = static_cast<Uint128>(m) * pow10;
        if (shift >= 128) {
            scaled = 0; // product < 2^117: less than half a unit of the last place
        } else {
            scaled = product >> shift;
            const Uint128 remainder = product - (scaled << shift);
            const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
            if (remainder >= half) // a tie goes away from zero
                ++scaled;
        }
    }
    std::array<char, 48> buf{};
    char* end = buf.data() + buf.size();
    char* begin = writeDigits(end, scaled);
    // At least one digit before the point.
    while (end - begin < n + 1)
        *--begin = '0';
    char* point = end - n;
    out.append(begin, point);
    if (n > 0) {
        out.push_back('.');
        out.append(point, end);
    }
    return true;
}
#else
// Without a 128-bit integer type (MSVC) every value takes the exact path below: the same
// digits, more slowly.
bool fixedFast(double, int, std::string&) {
    return false;
}
#endif

// fixed() for everything else: the exact decimal expansion of the double (every
// finite double has one, at most 1074 fractional digits), rounded by hand.
void fixedExact(double ax, int n, std::string& out) {
    int e = 0;
    std::frexp(ax, &e);
    // Fractional binary digits of ax: 53 - e, capped by the subnormal limit.
    const int fractionalBits = std::min(std::max(53 - e, 0), 1074);
    const int precision = std::max(fractionalBits, n + 1);
    std::string buf(static_cast<std::size_t>(precision) + 330, '\0');
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), ax, std::chars_format::fixed, precision);
    buf.resize(static_cast<std::size_t>(res.ptr - buf.data()));
    const std::size_t point = buf.find('.');
    std::string digits = buf.substr(0, point) + buf.substr(point + 1, static_cast<std::size_t>(n));
    const bool roundUp = buf[point + 1 + static_cast<std::size_t>(n)] >= '5';
    if (roundUp) {
        std::size_t k = digits.size();
        while (k > 0 && digits[k - 1] == '9')
            digits[--k] = '0';
        if (k == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[k - 1];
    }
    const std::size_t intLen = digits.size() - static_cast<std::size_t>(n);
    out.append(digits, 0, intLen);
    if (n > 0) {
        out.push_back('.');
        out.append(digits, intLen, std::string::npos);
    }
}

} // namespace

std::string fixed(double x, int n) {
    if (std::isnan(x))
        return "NaN";
    if (std::isinf(x))
        return x < 0 ? "-Infinity" : "Infinity";
    if (n < 0)
        n = 0;
    std::string out;
    out.reserve(24);
    // Negative zero has no sign; any other negative value keeps it, even rounded to zero.
    if (x < 0)
        out.push_back('-');
    const double ax = std::fabs(x);
    // No double has more than 1074 fractional digits: further ones are zeros.
    const int significant = std::min(n, MAX_FRACTION_DIGITS);
    if (!fixedFast(ax, significant, out))
        fixedExact(ax, significant, out);
    out.append(static_cast<std::size_t>(n - significant), '0');
    return out;
}

std::string plainNumber(double x) {
    if (std::isnan(x))
        return "NaN";
    if (std::isinf(x))
        return x < 0 ? "-Infinity" : "Infinity";
    if (x == 0)
        return "0";
    std::array<char, 40> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::scientific);
    std::string_view sci(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    std::string out;
    if (sci.front() == '-') {
        out.push_back('-');
        sci.remove_prefix(1);
    }
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c != '.')
            digits.push_back(c);
    int exp10 = 0;
    const std::string_view expText = sci.substr(ePos + 1);
    std::from_chars(expText.data() + (expText.front() == '+' ? 1 : 0), expText.data() + expText.size(),
                    exp10);
    const int k = static_cast<int>(digits.size());
    const int pointPos = exp10 + 1; // digits before the decimal point
    if (k <= pointPos && pointPos <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(pointPos - k), '0');
    } else if (0 < pointPos && pointPos <= 21) {
        out.append(digits, 0, static_cast<std::size_t>(pointPos));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(pointPos), std::string::npos);
    } else if (-6 < pointPos && pointPos <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-pointPos), '0');
        out += digits;
    } else {
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back('.');
            out.append(digits, 1, std::string::npos);
        }
        out.push_back('e');
        out.push_back(exp10 < 0 ? '-' : '+');
        out += std::to_string(exp10 < 0 ? -exp10 : exp10);
    }
    return out;
}

double roundHalfUp(double x) {
    const double down = std::floor(x);
    // x - floor(x) is exact for x >= 0; for negative x a rounding can only happen away
    // from the 0.5 boundary, so the comparison stays right.
    double result = x - down >= 0.5 ? down + 1 : down;
    if (result == 0 && std::signbit(x))
        result = -0.0;
    return result;
}

std::size_t utf16Length(std::string_view s) {
    std::size_t units = 0;
    for (char c : s) {
        const auto b = static_cast<std::uint8_t>(c);
        if ((b & 0xC0) != 0x80)
            ++units;
        if (b >= 0xF0)
            ++units; // outside the basic plane: a surrogate pair
    }
    return units;
}

std::string utf16Cut(std::string_view s, std::size_t units) {
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<std::uint8_t>(s[i]);
        const std::size_t cost = b >= 0xF0 ? 2 : 1;
        if (used + cost > units)
            break;
        used += cost;
        ++i;
        while (i < s.size() && (static_cast<std::uint8_t>(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    return std::string(s.substr(0, i));
}

std::string joinComma(const std::vector<std::string>& texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        out += texts[i];
    }
    return out;
}

} // namespace korvane
