#include "Platform/Foundation/NumberConversions.h"

#include <charconv>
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

namespace {

// from_chars rounds correctly and needs no copy; it only declines numbers out of the
// type's range, which strtof_l/strtod_l turn into ±infinity or ±0 as we want. The scan
// guarantees both only ever see a plain decimal number.
template <typename T>
T decimalValue(std::string_view text, T (*fallback)(const char*, char**, locale_t))
{
    const Prefix p = scanNumber(text);
    if (p.text.empty())
        return T(0);
    std::string_view number = p.text;
    if (number.front() == '+')
        number.remove_prefix(1);
    T value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc())
        return value;
    const std::string copy(p.text);
    return fallback(copy.c_str(), nullptr, cLocale());
}

} // namespace

float floatValue(std::string_view text)
{
    return decimalValue<float>(text, strtof_l);
}

double doubleValue(std::string_view text)
{
    return decimalValue<double>(text, strtod_l);
}

} // namespace plexa
