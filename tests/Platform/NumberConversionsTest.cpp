/*
 * Checks three conversions that read the leading number of a text as int32_t, float or double, and
 * give 0 when no number starts the text. The table sets the rule: whitespace and a sign may come
 * first, then digits with an optional point and exponent. An exponent with no digits is left out,
 * and hex, inf and nan are not read. The int stops at the point and clamps to the int32 range,
 * while float and double overflow to infinity and underflow to zero.
 */
#include "Platform/Foundation/NumberConversions.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace plexa {
namespace {

// One text, paired with the value each of the three conversions must make of it.
struct Case {
    const char* text;
    int32_t asInt;
    float asFloat;
    double asDouble;
};

TEST(NumberConversions, LeadingNumberRule)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The int reading never applies the exponent, so "1e3" gives 1 and "-1e400" gives -1.
    const Case cases[] = {
        {"12", 12, 12.0f, 12.0},
        {"  \t\n12  ", 12, 12.0f, 12.0},
        {"+7", 7, 7.0f, 7.0},
        {"-3.75", -3, -3.75f, -3.75},
        {"12.5abc", 12, 12.5f, 12.5},
        {".5", 0, 0.5f, 0.5},
        {"5.", 5, 5.0f, 5.0},
        {"1e3", 1, 1000.0f, 1000.0},
        {"1e", 1, 1.0f, 1.0},
        {"1e+", 1, 1.0f, 1.0},
        {"2E-1x", 2, 0.2f, 0.2},
        {"", 0, 0.0f, 0.0},
        {"abc", 0, 0.0f, 0.0},
        {"- 5", 0, 0.0f, 0.0},
        {".", 0, 0.0f, 0.0},
        {"0x1A", 0, 0.0f, 0.0},
        {"inf", 0, 0.0f, 0.0},
        {"nan", 0, 0.0f, 0.0},
        {"3,4", 3, 3.0f, 3.0},
        {"2147483647", 2147483647, 2147483647.0f, 2147483647.0},
        {"2147483648", 2147483647, 2147483648.0f, 2147483648.0},
        {"99999999999999999999", 2147483647, 1e20f, 1e20},
        {"-2147483648", -2147483647 - 1, -2147483648.0f, -2147483648.0},
        {"-99999999999", -2147483647 - 1, -99999999999.0f, -99999999999.0},
        {"1e39", 1, inf, 1e39},
        {"-1e400", -1, -inf, -std::numeric_limits<double>::infinity()},
        {"1e-50", 1, 0.0f, 1e-50},
        {"0.1", 0, 0.1f, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(intValue(c.text), c.asInt);
        EXPECT_EQ(floatValue(c.text), c.asFloat);
        EXPECT_EQ(doubleValue(c.text), c.asDouble);
    }
}

TEST(NumberConversions, FloatIsRoundedOnceFromTheText)
{
    // Just above a midpoint between two floats: rounding through double first lands on
    // the midpoint and then on the even float below.
    EXPECT_EQ(floatValue("1.00000005960464477539062500001"), 1.00000011920928955078125f);
    // 16777217 lies exactly halfway between the floats 16777216 and 16777218, so the tiny fraction
    // above it must round up to 16777218.
    EXPECT_EQ(floatValue("16777217.0000000001"), 16777218.0f);
}

} // namespace
} // namespace plexa
