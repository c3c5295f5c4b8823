#pragma once

#include <optional>
#include <string>

// A font as the platform names it, at a size in points. Every face is drawn in
// Liberation Sans, regular or bold, which has the metrics of Arial (and near enough of
// Helvetica), so text measures as it does where these names come from.

namespace plexa {

class Font {
public:
    // The font of that name: "ArialMT", "Arial-BoldMT", "Helvetica", "Helvetica-Bold",
    // "HelveticaNeue", "HelveticaNeue-Bold", "LiberationSans", "LiberationSans-Bold".
    // Nullopt for any other name. Sizes that cannot be drawn are kept but draw nothing.
    static std::optional<Font> fontWithName(const std::string& name, double pointSize);
    static Font systemFontOfSize(double pointSize);
    static Font boldSystemFontOfSize(double pointSize);

    const std::string& fontName() const { return name_; }
    double pointSize() const { return pointSize_; }
    bool isBold() const { return bold_; }
    // The same face at another size.
    Font fontWithSize(double pointSize) const;
    // From one line's top to the next one's: ascent plus descent.
    double lineHeight() const;

    friend bool operator==(const Font&, const Font&) = default;

private:
    Font(std::string name, double pointSize, bool bold);

    std::string name_;
    double pointSize_;
    bool bold_;
};

} // namespace plexa
