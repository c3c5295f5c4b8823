/*
 * Maps a fixed table of accepted face names to Font values that hold only a name, a size and a
 * bold flag. Measurement goes through Context::measureText with just the size and the bold flag.
 * The name therefore never changes a font's metrics: two faces with the same boldness measure
 * alike.
 */
#include "Platform/UI/Font.h"

#include "Platform/Graphics/Context.h"

#include <array>
#include <utility>

namespace plexa {

namespace {

struct Face {
    const char* name;
    bool bold;
};

constexpr std::array<Face, 8> kFaces {{
    {"ArialMT", false},
    {"Arial-BoldMT", true},
    {"Helvetica", false},
    {"Helvetica-Bold", true},
    {"HelveticaNeue", false},
    {"HelveticaNeue-Bold", true},
    {"LiberationSans", false},
    {"LiberationSans-Bold", true},
}};

} // namespace

Font::Font(std::string name, double pointSize, bool bold)
    : name_(std::move(name))
    , pointSize_(pointSize)
    , bold_(bold)
{
}

std::optional<Font> Font::fontWithName(const std::string& name, double pointSize)
{
    // An exact, case-sensitive comparison; any other spelling gives nullopt.
    for (const Face& face : kFaces)
        if (name == face.name)
            return Font(name, pointSize, face.bold);
    return std::nullopt;
}

Font Font::systemFontOfSize(double pointSize)
{
    // Both system fonts use names in the table, so fontWithName with the same name and size yields
    // an equal Font.
    return Font("Helvetica", pointSize, false);
}

Font Font::boldSystemFontOfSize(double pointSize)
{
    return Font("Helvetica-Bold", pointSize, true);
}

Font Font::fontWithSize(double pointSize) const
{
    // Keeps the name and boldness, so the result compares equal to fontWithName of the same name
    // at the new size.
    return Font(name_, pointSize, bold_);
}

double Font::lineHeight() const
{
    // An empty layout still has one line, as high as the font's.
    return Context::measureText("", pointSize_, bold_).height;
}

} // namespace plexa
