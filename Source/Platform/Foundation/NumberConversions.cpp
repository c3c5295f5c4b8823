#include "Platform/Foundation/NumberConversions.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace plexa {
namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

struct Prefix {
    std::string_view text; // sign and number, empty when there is no number
    bool negative = false;
    std::string_view integerDigits;
};

// Finds the leading decimal number; the exponent counts only when digits follow it.
Prefix scanNumber(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && isSpace(s[i]))
        ++i;
    const size_t start = i;
    Prefix p;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        p.negative = s[i] == '-';
        ++i;
    }
    const size_t intStart = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    p.integerDigits = s.substr(intStart, i - intStart);
    size_t digits = i - intStart;
    if (i < s.size() && s[i] == '.') {
        size_t j = i + 1;
        while (j < s.size() && isDigit(s[j]))
            ++j;
        digits += j - i - 1;
        if (digits > 0)
            i = j;
    }
    if (digits == 0)
        return {};
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j]))
                ++j;
            i = j;
        }
    }
    p.text = s.substr(start, i - start);
    return p;
}

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

int32_t intValue(std::string_view text)
{
    const Prefix p = scanNumber(text);
    int64_t value = 0;
    constexpr int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (char c : p.integerDigits) {
        value = value * 10 + (c - '0');
        if (value > limit) {
            value = limit;
            break;
        }
    }
    if (p.negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// strtof_l and strtod_l give correct rounding and the overflow/underflow results we
// want; the scan above guarantees they only ever see a plain decimal number.
float floatValue(std::string_view text)
{
    const Prefix p = scanNumber(text);
    if (p.text.empty())
        return 0.0f;
    const std::string number(p.text);
    return strtof_l(number.c_str(), nullptr, cLocale());
}

double doubleValue(std::string_view text)
{
    const Prefix p = scanNumber(text);
    if (p.text.empty())
        return 0.0;
    const std::string number(p.text);
    return strtod_l(number.c_str(), nullptr, cLocale());
}

} // namespace plexa
