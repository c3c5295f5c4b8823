#pragma once

#include <cstdint>
#include <string_view>

// Lenient text-to-number conversions used for every number read from map files.
//
// The rule, shared by all three: leading white space is skipped, an optional sign
// and the longest decimal number prefix are read (digits, an optional fraction and
// an optional exponent), anything after it is ignored, and text without a number
// gives 0. Hexadecimal, "inf" and "nan" spellings are not numbers here.

namespace plexa {

// Integer part of the leading number; saturates at the int32 limits.
int32_t intValue(std::string_view text);

// Nearest float32 to the leading number; overflow gives ±infinity, underflow ±0.
float floatValue(std::string_view text);

// Nearest float64 to the leading number; overflow gives ±infinity, underflow ±0.
double doubleValue(std::string_view text);

} // namespace plexa
