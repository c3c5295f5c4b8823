/*
 * Builds colours from components and offers fixed white, black and transparent values.
 */
#include "Platform/Graphics/Color.h"

namespace plexa {

Color Color::rgba(double r, double g, double b, double a)
{
    return {r, g, b, a};
}

Color Color::white()
{
    return {1, 1, 1, 1};
}

Color Color::black()
{
    return {0, 0, 0, 1};
}

Color Color::clear()
{
    return {0, 0, 0, 0};
}

// Keeps the RGB components and replaces only the alpha.
Color Color::withAlpha(double a) const
{
    return {red, green, blue, a};
}

} // namespace plexa
