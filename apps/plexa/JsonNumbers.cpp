/*
 * Widens float32 values to doubles whose JSON text is the float's shortest round-tripping decimal,
 * via a to_chars and from_chars round trip.
 */
#include "JsonNumbers.h"

#include <charconv>
#include <cmath>

namespace plexa::tool {

double shortestFloat(float value)
{
    if (!std::isfinite(value))
        return double(value);
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double result = 0;
    std::from_chars(text, end, result);
    return result;
}

} // namespace plexa::tool
