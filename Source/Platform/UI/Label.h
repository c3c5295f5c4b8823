#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Context.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/View.h"

#include <string>

// A view that shows text: one line by default, tail-truncated with "…" when it is too
// wide; several lines wrapped by word when numberOfLines allows, the last one truncated;
// or one line shrunk to fit its width. The text is centred vertically in the bounds.
// Transparent and not interactive by default, as the platform's labels are.

namespace plexa {

class Label : public View {
public:
    using TextAlignment = Context::TextAlignment;
    using LineBreakMode = Context::LineBreak;

    explicit Label(const Rect& frame = {});

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // The system font of 17 points unless set.
    const Font& font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    // The most lines shown; 0 for as many as the text needs (and the bounds hold).
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    // On one line, a text too wide for the bounds is drawn at a smaller size, down to
    // minimumScaleFactor of the font's (0: not below the font's own size, so not at
    // all), and truncated only if that is still too wide.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor);

    // The font size the text is drawn at in the current bounds: the font's, or less when
    // shrinking to fit.
    double displayedFontSize() const;

    // The size the text needs, rounded up to whole points: within `size`'s width for
    // several lines (no limit for a side of 0), unlimited for one line, as the platform's
    // sizeToFit does. {0, 0} without text.
    Size sizeThatFits(Size size) const override;
    void drawRect(Context& context, const Rect& rect) override;

    // The size `text` takes in `font` within `maxSize`: wrapped by word into as many
    // lines as the height holds (at least one; a side of 0 or infinity sets no limit),
    // the last one broken by `lineBreakMode`. Rounded up to whole points but never
    // wider than maxSize's width.
    static Size measure(const std::string& text, const Font& font, Size maxSize,
        LineBreakMode lineBreakMode = LineBreakMode::TruncateTail);

private:
    Context::TextStyle style(double fontSize) const;

    std::string text_;
    Font font_ = Font::systemFontOfSize(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
};

} // namespace plexa
