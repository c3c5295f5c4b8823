/*
 * Measures and draws text through Context's text functions. Each setter stores its value and marks
 * the label for redraw. style() turns the label's state into the TextStyle that both measuring and
 * drawing use. sizeThatFits always measures at the font's own size, while drawRect draws at
 * displayedFontSize, which may shrink a single line to the bounds' width. The static measure does
 * the same measuring for any text and font, with no label needed.
 */
#include "Platform/UI/Label.h"

#include <algorithm>
#include <cmath>

namespace plexa {

namespace {

// Text sizes come in fractions of a point; views are placed on whole points.
Size roundedUp(Size size, double maxWidth)
{
    // Rounds each side up to whole points and caps the width, but only when the cap is positive
    // and finite. For example, 120.3 by 20.1 with a cap of 120 gives 120 by 21, so rounding never
    // widens the text past its limit.
    double width = std::ceil(size.width);
    if (maxWidth > 0 && std::isfinite(maxWidth))
        width = std::min(width, maxWidth);
    return {width, std::ceil(size.height)};
}

} // namespace

Label::Label(const Rect& frame)
    : View(frame)
{
    setDrawsContent(true);
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text)
{
    text_ = std::move(text);
    setNeedsDisplay();
}

void Label::setFont(Font font)
{
    font_ = std::move(font);
    setNeedsDisplay();
}

void Label::setTextColor(const Color& color)
{
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    // A negative count becomes 0, which means as many lines as the text needs.
    numberOfLines_ = std::max(lines, 0);
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    adjustsFontSize_ = adjusts;
    setNeedsDisplay();
}

void Label::setMinimumScaleFactor(double factor)
{
    // NaN becomes 0, and displayedFontSize then skips shrinking altogether.
    minimumScaleFactor_ = std::isnan(factor) ? 0 : std::clamp(factor, 0.0, 1.0);
    setNeedsDisplay();
}

double Label::displayedFontSize() const
{
    const double size = font_.pointSize();
    const double minimum = size * minimumScaleFactor_;
    const double width = bounds().width();
    // Shrinking applies only to a single line of text, with a positive factor and a positive
    // width. In every other case the font's own size is used.
    if (!adjustsFontSize_ || numberOfLines_ != 1 || text_.empty() || minimumScaleFactor_ <= 0 || width <= 0)
        return size;
    const double natural = Context::measureText(text_, size, font_.isBold()).width;
    if (natural <= width)
        return size;
    // Widths grow almost in proportion to the size: start there and step down the
    // little that glyph positions may still need.
    double fitted = size * width / natural;
    // For example, a 17-point font in a 100-point width whose text measures 136 starts at 17 × 100
    // / 136 = 12.5. At most eight further 2% steps follow, and none go below minimum, which is 8.5
    // with a factor of 0.5.
    for (int step = 0; step < 8 && fitted > minimum && Context::measureText(text_, fitted, font_.isBold()).width > width;
         ++step)
        fitted *= 0.98;
    return std::max(fitted, minimum);
}

Context::TextStyle Label::style(double fontSize) const
{
    Context::TextStyle style;
    style.fontSize = fontSize;
    style.bold = font_.isBold();
    style.alignment = alignment_;
    style.maxLines = numberOfLines_;
    style.lineBreak = lineBreakMode_;
    return style;
}

Size Label::sizeThatFits(Size size) const
{
    if (text_.empty())
        return {};
    // A single line is measured with no width limit, so its size is the whole text's.
    const double maxWidth = numberOfLines_ == 1 ? 0 : size.width;
    return roundedUp(Context::measureTextBlock(text_, {maxWidth, 0}, style(font_.pointSize())), maxWidth);
}

void Label::drawRect(Context& context, const Rect&)
{
    if (!text_.empty())
        context.drawTextBlock(text_, bounds(), textColor_, style(displayedFontSize()));
}

Size Label::measure(const std::string& text, const Font& font, Size maxSize, LineBreakMode lineBreakMode)
{
    if (text.empty())
        return {};
    Context::TextStyle style;
    style.fontSize = font.pointSize();
    style.bold = font.isBold();
    // maxLines of 0 lets maxSize's height decide how many lines fit.
    style.maxLines = 0;
    style.lineBreak = lineBreakMode;
    return roundedUp(Context::measureTextBlock(text, maxSize, style), maxSize.width);
}

} // namespace plexa
