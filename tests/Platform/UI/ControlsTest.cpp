/*
 * Tests the UI controls by drawing them into window snapshots and reading the pixels back,
 * together with direct checks of measured sizes and state values. Small helpers build solid or
 * two-colour images, find the box around the pixels that pass a test, and detect a trailing
 * ellipsis, so layout is judged from what is drawn. Labels are checked for measuring, truncation,
 * shrinking, wrapping and alignment; image views for content modes, tinting and highlighting;
 * buttons for values per state, touch events and layout. The shared alert presenter is checked for
 * handing alerts to a host and for its default record of shown alerts.
 */
#include "Platform/UI/AlertPresenter.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/TouchRecorder.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace plexa {
namespace {

// ---- Pixels ----

// A sides.width × sides.height image of one colour (premultiplied as images are).
std::shared_ptr<Image> solidImage(Size sides, const Color& color)
{
    // Rounds a 0–1 channel to a byte: 0.5 becomes lround(127.5) = 128.
    const auto byte = [](double v) { return uint32_t(std::lround(v * 255)); };
    const double a = color.alpha;
    // Packs the pixel as 0xAARRGGBB with each colour multiplied by alpha, so opaque red becomes
    // 0xffff0000, as in redBlueImage.
    const uint32_t pixel
        = byte(a) << 24 | byte(color.red * a) << 16 | byte(color.green * a) << 8 | byte(color.blue * a);
    const int w = int(sides.width), h = int(sides.height);
    // Every pixel gets the same value, and the sides are cut down to whole pixels.
    return Image::imageWithPixels(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), pixel));
}

std::shared_ptr<Window> windowOfSize(double width, double height, std::optional<Color> background)
{
    // The window sits at the origin with the given size; a nullopt background leaves it
    // transparent, which snapshotOf needs.
    auto window = std::make_shared<Window>(makeRect(0, 0, width, height));
    window->setBackgroundColor(background);
    return window;
}

// Compares every channel, alpha included, within a tolerance, because drawing and blending round
// colours.
bool near(const Color& a, const Color& b, double tolerance = 0.03)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance
        && std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

// The pixel columns and rows where `inked` holds; Rect{} when nowhere.
Rect inkBounds(const Image& image, const std::function<bool(const Color&)>& inked)
{
    // Starts with an inverted box, x0 and y0 at the far edges and x1 and y1 at −1, so the first
    // matching pixel sets all four.
    int x0 = image.pixelWidth(), y0 = image.pixelHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (inked(image.colorAt(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    // If x1 is still −1, no pixel matched; otherwise the +1 makes the box include its last column
    // and row.
    return x1 < 0 ? Rect {} : makeRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

bool visible(const Color& c)
{
    // In the transparent label snapshots, alpha above 0.3 counts as ink, which skips faint
    // antialiased edges.
    return c.alpha > 0.3;
}

bool notWhite(const Color& c)
{
    // On white backgrounds, any channel below 0.8 marks a drawn pixel.
    return c.red < 0.8 || c.green < 0.8 || c.blue < 0.8;
}

// Whether a line of capitals ends in "…": its rightmost ink (two pixel columns) lies
// only in the lowest part of the line's ink, where the dots sit on the baseline. The
// capitals used in these texts all reach the top or the middle at their right edge.
bool endsInEllipsis(const Image& image, const Rect& ink)
{
    // maxX is one past the last inked column, so right is that last column, and the loop checks it
    // and the column before it.
    const int right = int(ink.maxX()) - 1;
    for (int x = right - 1; x <= right; ++x)
        for (int y = int(ink.minY()); y < int(ink.maxY()); ++y)
            if (visible(image.colorAt(x, y)) && y < ink.minY() + 0.6 * ink.height())
                return false;
    return true;
}

// A label in a transparent window of its own size, drawn in opaque black.
std::shared_ptr<Image> snapshotOf(const std::shared_ptr<Label>& label)
{
    const Rect frame = label->frame();
    // The window reaches to the label's far corner, so the whole frame fits inside it at its
    // offset.
    const auto window = windowOfSize(frame.maxX(), frame.maxY(), std::nullopt);
    window->addSubview(label);
    // Scale 1 gives one snapshot pixel per point, so ink boxes compare directly with frames.
    return window->snapshot(1);
}

// All capitals, so endsInEllipsis can tell the dots from letters by how high the ink reaches.
const std::string kCapitals = "HOME TECH HOME TECH HOME TECH HOME TECH";

// ---- Font ----

TEST(Font, PlatformNamesMapToRegularOrBoldWithArialMetrics)
{
    // Two families, each named in its regular and its bold face.
    const struct {
        const char* name;
        bool bold;
    } cases[] = {{"ArialMT", false}, {"Arial-BoldMT", true}, {"Helvetica", false}, {"Helvetica-Bold", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto font = Font::fontWithName(c.name, 16);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->isBold(), c.bold);
        EXPECT_EQ(font->pointSize(), 16);
        // Arial's line: ascent 0.905 em plus descent 0.212 em.
        EXPECT_NEAR(font->lineHeight(), 16 * 1.117, 16 * 0.05);
    }
    // Names outside the mapped set, the empty name included, give no font.
    EXPECT_FALSE(Font::fontWithName("Comic Sans", 16));
    EXPECT_FALSE(Font::fontWithName("", 16));
    EXPECT_TRUE(Font::boldSystemFontOfSize(12).isBold());
    EXPECT_FALSE(Font::systemFontOfSize(12).isBold());
    // Bold is wider: the faces really differ.
    EXPECT_GT(Label::measure(kCapitals, Font::boldSystemFontOfSize(12), {}).width,
        Label::measure(kCapitals, Font::systemFontOfSize(12), {}).width);
    // A size nothing can be drawn at measures nothing rather than failing.
    EXPECT_EQ(Font::systemFontOfSize(NAN).lineHeight(), 0);
    EXPECT_EQ(Label::measure(kCapitals, Font::systemFontOfSize(1e9), {100, 100}), Size {});
}

// ---- Label ----

TEST(Label, LongTitleIsMeasuredWithinMaxSizeAndDrawnTruncated)
{
    const Font font = *Font::fontWithName("Arial-BoldMT", 16);
    // Heights are compared with the line height rounded up, which is the height measure gives for
    // one line.
    const double line = std::ceil(font.lineHeight());
    const Size natural = Label::measure(kCapitals, font, {});
    // The text must be far wider than the 120-point limits below for truncation and wrapping to
    // show.
    ASSERT_GT(natural.width, 300);
    EXPECT_EQ(natural.height, line);

    // As a callout measures its title: one line high, so one tail-truncated line.
    const Size oneLine = Label::measure(kCapitals, font, {120.5, line});
    EXPECT_LE(oneLine.width, 120.5);
    // A truncated line stays close to the limit, and the fractional limit of 120.5 is never
    // exceeded.
    EXPECT_GT(oneLine.width, 100);
    EXPECT_EQ(oneLine.height, line);
    // Room for more lines wraps instead, every line within the width.
    const Size wrapped = Label::measure(kCapitals, font, {120.5, 1000});
    EXPECT_LE(wrapped.width, 120.5);
    // Over 300 points of text in lines at most 120.5 wide needs at least three lines.
    EXPECT_GE(wrapped.height, 3 * line);
    // Empty text measures zero, whatever room is offered.
    EXPECT_EQ(Label::measure("", font, {120, 100}), Size {});

    const struct {
        Label::LineBreakMode mode;
        bool ellipsis;
    } cases[] = {{Label::LineBreakMode::TruncateTail, true}, {Label::LineBreakMode::Clip, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // A 30-point frame holds only one 18-point line of this font, so the text has to be cut
        // short.
        auto label = std::make_shared<Label>(makeRect(0, 0, 120, 30));
        label->setFont(font);
        label->setText(kCapitals);
        label->setLineBreakMode(c.mode);
        const auto image = snapshotOf(label);
        const Rect ink = inkBounds(*image, visible);
        EXPECT_LE(ink.maxX(), 120);
        // In both modes the ink runs close to the right edge without crossing it; only the way the
        // line ends differs.
        EXPECT_GT(ink.maxX(), 100);
        EXPECT_EQ(endsInEllipsis(*image, ink), c.ellipsis);
    }
}

TEST(Label, ShrinksToFitItsWidthDownToTheMinimumScale)
{
    const Font font = Font::boldSystemFontOfSize(20);
    const std::string text = "HOME TECH HOME TECH";
    const double width = 150;
    // The scale at which the text would just fit 150 points; keeping it between 0.4 and 0.8 places
    // it between the minimums tested below.
    const double fitting = width / Label::measure(text, font, {}).width;
    ASSERT_LT(fitting, 0.8);
    ASSERT_GT(fitting, 0.4);

    // A wide label draws the text at full size, giving the ink height that the shrunk cases are
    // measured against.
    auto reference = std::make_shared<Label>(makeRect(0, 0, 1000, 40));
    reference->setFont(font);
    reference->setText(text);
    const double fullInkHeight = inkBounds(*snapshotOf(reference), visible).height();

    // With a minimum of 0.3 the font shrinks just to the fitting scale and the whole text fits.
    // With 0.9 it stops at 0.9 of the size, which is still too wide, so the tail is cut with an
    // ellipsis.
    const struct {
        double minimumScale;
        double scale; // of the font size drawn
        bool ellipsis;
    } cases[] = {
        {0.3, fitting, false},
        {0.9, 0.9, true},
        {0, 1, true}, // no minimum: the font's own size is the least
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minimumScale);
        auto label = std::make_shared<Label>(makeRect(0, 0, width, 40));
        label->setFont(font);
        label->setText(text);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(c.minimumScale);
        EXPECT_NEAR(label->displayedFontSize(), 20 * c.scale, 20 * 0.02);
        const auto image = snapshotOf(label);
        const Rect ink = inkBounds(*image, visible);
        EXPECT_LE(ink.maxX(), width);
        EXPECT_GT(ink.maxX(), width * 0.9);
        // The ink height scales with the font size drawn, within 1.5 pixels for rounding.
        EXPECT_NEAR(ink.height(), fullInkHeight * c.scale, 1.5);
        EXPECT_EQ(endsInEllipsis(*image, ink), c.ellipsis);
    }
}

TEST(Label, LinesFollowNumberOfLines)
{
    // Long enough to need several lines at a width of 160 points.
    const std::string text = "Fresh bakery goods, dairy products, frozen foods and household cleaning supplies "
                             "are found along the back wall of the store";
    const Font font = Font::systemFontOfSize(15);
    const double line = font.lineHeight();
    const double width = 160;
    const struct {
        int numberOfLines;
        int minLines, maxLines;
        bool withinWidth;
    } cases[] = {{1, 1, 1, false}, {2, 2, 2, true}, {0, 4, 8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numberOfLines);
        auto label = std::make_shared<Label>(makeRect(0, 0, width, 20));
        label->setFont(font);
        label->setText(text);
        label->setNumberOfLines(c.numberOfLines);
        // Resizes the bounds to the text; with more than one line, the original 160-point width
        // limits each line.
        label->sizeToFit();
        const Size size = label->bounds().size;
        EXPECT_GE(size.height, c.minLines * line);
        EXPECT_LE(size.height, c.maxLines * line + 1);
        // One line takes the text's whole width, as the platform's sizeToFit does.
        EXPECT_EQ(size.width <= width, c.withinWidth);
        // The lines are drawn: ink from the first line to the last.
        const Rect ink = inkBounds(*snapshotOf(label), visible);
        // Ink spanning more than all but one line shows that every line was drawn, not only the
        // first.
        EXPECT_GT(ink.height(), size.height - line);
        EXPECT_LE(ink.maxX(), size.width);
    }
    auto empty = std::make_shared<Label>(makeRect(0, 0, 50, 20));
    empty->sizeToFit();
    // With no text, sizeToFit shrinks the label to zero size.
    EXPECT_EQ(empty->bounds().size, Size {});
}

TEST(Label, AlignmentPlacesTheTextInTheBounds)
{
    const Font font = Font::systemFontOfSize(14);
    // The width of "HOME", used to predict where centred and right-aligned text starts in a
    // 200-point label.
    const double textWidth = Label::measure("HOME", font, {}).width;
    const struct {
        Label::TextAlignment alignment;
        double left; // where the ink starts, within a glyph's side bearing
    } cases[] = {
        {Label::TextAlignment::Left, 0},
        {Label::TextAlignment::Center, (200 - textWidth) / 2},
        {Label::TextAlignment::Right, 200 - textWidth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        auto label = std::make_shared<Label>(makeRect(0, 0, 200, 30));
        label->setFont(font);
        label->setText("HOME");
        label->setTextAlignment(c.alignment);
        const Rect ink = inkBounds(*snapshotOf(label), visible);
        EXPECT_NEAR(ink.minX(), c.left, 2.5);
        // Centred vertically.
        EXPECT_NEAR(ink.midY(), 15, 2.5);
    }
}

// ---- Image view ----

// A 20 × 10 image: red on the left half, blue on the right.
std::shared_ptr<Image> redBlueImage()
{
    // 20 × 10 pixels stored row by row, so pixel (x, y) sits at index y × 20 + x.
    std::vector<uint32_t> pixels(200);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            pixels[size_t(y * 20 + x)] = x < 10 ? 0xffff0000u : 0xff0000ffu;
    return Image::imageWithPixels(20, 10, std::move(pixels));
}

// The expected boxes follow from a 20 × 10 image in a 40 × 40 view at (30, 30). Aspect fit scales
// it by 2 to 40 × 20, centred down to y 40. Aspect fill scales it by 4 to 80 × 40, centred out to
// x 10. The unscaled modes place the 20 × 10 image at the named edge or at the centre, so Center
// puts it at (40, 45).
TEST(ImageView, ContentModesPlaceTheImage)
{
    using Mode = ImageView::ContentMode;
    // The view is 40 × 40 at (30, 30) in a 100 × 100 window; rects in window pixels.
    const struct {
        Mode mode;
        bool clips;
        Rect ink;
    } cases[] = {
        {Mode::ScaleToFill, false, makeRect(30, 30, 40, 40)},
        {Mode::ScaleAspectFit, false, makeRect(30, 40, 40, 20)}, // letterboxed
        {Mode::ScaleAspectFill, false, makeRect(10, 30, 80, 40)}, // overflows unless clipped
        {Mode::ScaleAspectFill, true, makeRect(30, 30, 40, 40)},
        {Mode::Center, false, makeRect(40, 45, 20, 10)},
        {Mode::Top, false, makeRect(40, 30, 20, 10)},
        {Mode::Bottom, false, makeRect(40, 60, 20, 10)},
        {Mode::Left, false, makeRect(30, 45, 20, 10)},
        {Mode::Right, false, makeRect(50, 45, 20, 10)},
        {Mode::TopLeft, false, makeRect(30, 30, 20, 10)},
        {Mode::TopRight, false, makeRect(50, 30, 20, 10)},
        {Mode::BottomLeft, false, makeRect(30, 60, 20, 10)},
        {Mode::BottomRight, false, makeRect(50, 60, 20, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        const auto window = windowOfSize(100, 100, Color::white());
        auto view = std::make_shared<ImageView>(redBlueImage());
        view->setFrame(makeRect(30, 30, 40, 40));
        view->setContentMode(c.mode);
        view->setClipsToBounds(c.clips);
        window->addSubview(view);
        const auto image = window->snapshot(1);
        // notWhite finds the drawn image against the window's white background.
        EXPECT_EQ(inkBounds(*image, notWhite), c.ink);
        // Not mirrored or turned: red on the left, blue on the right.
        const int y = int(c.ink.midY());
        // The colours are sampled just inside each end of the box, away from the blended edge
        // pixels.
        EXPECT_TRUE(near(image->colorAt(int(c.ink.minX()) + 1, y), Color::rgba(1, 0, 0)));
        EXPECT_TRUE(near(image->colorAt(int(c.ink.maxX()) - 2, y), Color::rgba(0, 0, 1)));
    }
}

TEST(ImageView, TemplateImageTakesTheTintColour)
{
    // Opaque black on the left, half-transparent black in the middle, clear on the right.
    std::vector<uint32_t> pixels(30);
    // Pixels 0–9 are opaque black, 10–19 are black at alpha 0x80 (about half), and 20–29 are fully
    // clear.
    for (int x = 0; x < 30; ++x)
        pixels[size_t(x)] = x < 10 ? 0xff000000u : x < 20 ? 0x80000000u : 0;
    const auto shape = Image::imageWithPixels(30, 1, std::move(pixels));
    const Color tint = Color::rgba(0, 0.6, 0.2);
    // Without templating, half-transparent black over white gives mid grey. With it, the image's
    // alpha is kept and the tint replaces its colour: green is 0.5 + 0.5 × 0.6 = 0.8, blue is 0.5
    // + 0.5 × 0.2 = 0.6 and red is 0.5.
    const struct {
        bool templated;
        Color left, middle;
    } cases[] = {
        {false, Color::black(), Color::rgba(0.5, 0.5, 0.5)},
        {true, tint, Color::rgba(0.5, 0.8, 0.6)}, // half the tint over white
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templated);
        const auto window = windowOfSize(30, 10, Color::white());
        auto view = std::make_shared<ImageView>(shape);
        view->setFrame(makeRect(0, 0, 30, 10));
        view->setTintColor(tint);
        view->setTemplateRendering(c.templated);
        window->addSubview(view);
        const auto image = window->snapshot(1);
        EXPECT_TRUE(near(image->colorAt(5, 5), c.left));
        // The tolerance is wider for the half-alpha pixels, because 0x80 isn't exactly half.
        EXPECT_TRUE(near(image->colorAt(15, 5), c.middle, 0.05));
        EXPECT_TRUE(near(image->colorAt(25, 5), Color::white()));
    }
}

TEST(ImageView, HighlightedImageAndSizeAndTouches)
{
    const auto normal = solidImage({8, 4}, Color::rgba(1, 0, 0));
    const auto highlighted = solidImage({6, 6}, Color::rgba(0, 1, 0));
    auto view = std::make_shared<ImageView>(normal);
    // A view made from an image takes the image's size as its frame.
    EXPECT_EQ(view->frame(), makeRect(0, 0, 8, 4));
    // Image views start with user interaction turned off.
    EXPECT_FALSE(view->isUserInteractionEnabled());
    view->setHighlighted(true);
    EXPECT_EQ(view->displayedImage(), normal); // no highlighted image yet
    view->setHighlightedImage(highlighted);
    EXPECT_EQ(view->displayedImage(), highlighted);
    // sizeThatFits gives the shown image's size and ignores the size offered.
    EXPECT_EQ(view->sizeThatFits({100, 100}), (Size {6, 6}));
    view->setHighlighted(false);
    EXPECT_EQ(view->sizeThatFits({}), (Size {8, 4}));
    view->setImage(nullptr);
    // With no image, both the fitting size and the image rect are empty.
    EXPECT_EQ(view->sizeThatFits({}), Size {});
    EXPECT_EQ(view->imageRect(), Rect {});
}

// ---- Button ----

TEST(Button, StateValuesFallBackToNormal)
{
    const auto plain = solidImage({2, 2}, Color::black());
    const auto chosen = solidImage({2, 2}, Color::white());
    Button button;
    button.setImage(plain);
    button.setImage(chosen, Button::Selected);
    button.setTitle("Zoom");
    button.setTitle("Pressed", Button::Highlighted);
    button.setTitleColor(Color::rgba(1, 0, 0), Button::Disabled);
    // Title colours for states that have none of their own come out white, the default here.
    const struct {
        unsigned state;
        std::shared_ptr<Image> image;
        std::string title;
        Color titleColor;
    } cases[] = {
        {Button::Normal, plain, "Zoom", Color::white()},
        {Button::Highlighted, plain, "Pressed", Color::white()},
        {Button::Selected, chosen, "Zoom", Color::white()},
        // A combination without values of its own falls back to normal, not to a part.
        {Button::Selected | Button::Highlighted, plain, "Zoom", Color::white()},
        {Button::Disabled, plain, "Zoom", Color::rgba(1, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(button.imageForState(c.state), c.image);
        EXPECT_EQ(button.titleForState(c.state), c.title);
        EXPECT_EQ(button.titleColorForState(c.state), c.titleColor);
    }
    // The current values follow the flags.
    button.setSelected(true);
    // state() combines the flags as bits, so selecting alone gives exactly Selected.
    EXPECT_EQ(button.state(), unsigned(Button::Selected));
    EXPECT_EQ(button.currentImage(), chosen);
    button.setEnabled(false);
    EXPECT_EQ(button.state(), unsigned(Button::Selected | Button::Disabled));
    // Selected together with disabled has no image of its own, so the normal image shows, not the
    // selected one.
    EXPECT_EQ(button.currentImage(), plain);
    // Removing a state's value shows the normal one again.
    button.setTitle("", Button::Highlighted);
    EXPECT_EQ(button.titleForState(Button::Highlighted), "Zoom");
    // A new button has an empty title and no image.
    EXPECT_EQ(Button().currentTitle(), "");
    EXPECT_EQ(Button().currentImage(), nullptr);
}

// A white 200 × 200 window with a full-size touch recorder behind the button, so touches the
// button refuses can be seen landing on the recorder. events lists the button's actions in the
// order they fired.
struct ButtonFixture {
    std::shared_ptr<Window> window = windowOfSize(200, 200, Color::white());
    std::shared_ptr<test::TouchRecorder> behind = std::make_shared<test::TouchRecorder>(makeRect(0, 0, 200, 200));
    std::shared_ptr<Button> button = std::make_shared<Button>(makeRect(50, 50, 60, 40));
    std::vector<std::string> events;

    ButtonFixture()
    {
        window->addSubview(behind);
        behind->addSubview(button);
        // note(name) makes an action that appends name to events.
        const auto note = [this](const char* name) { return [this, name](Button&) { events.push_back(name); }; };
        button->addTouchUpInsideAction(note("up-inside"));
        button->addTarget(note("down"), Button::ControlEvent::TouchDown);
        button->addTarget(note("up-outside"), Button::ControlEvent::TouchUpOutside);
    }
};

TEST(Button, TouchUpInsideFiresOnlyWhenLiftedInside)
{
    // (60, 60) lies inside the button's frame (50, 50, 60, 40); (150, 150) lies outside it.
    const Point inside {60, 60}, outside {150, 150};
    // (100, 85) is back inside the frame, whose far corner is (110, 90), so that lift counts as
    // inside. A touch that lands outside fires nothing, even after it moves onto the button.
    const struct {
        const char* name;
        Point down;
        std::vector<Point> moves;
        std::vector<std::string> events;
    } cases[] = {
        {"tap", inside, {}, {"down", "up-inside"}},
        {"dragged off", inside, {outside}, {"down", "up-outside"}},
        {"dragged off and back", inside, {outside, {100, 85}}, {"down", "up-inside"}},
        {"landed outside", outside, {inside}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonFixture f;
        // Touch id 1 is used throughout; the moves and the lift name the touch by that id.
        f.window->touchDown(1, c.down);
        Point last = c.down;
        for (const Point& p : c.moves) {
            f.window->touchMove(1, p);
            last = p;
        }
        // Highlighted exactly while the finger that went down on it is inside.
        const bool onButton = makeRect(50, 50, 60, 40).contains(last) && makeRect(50, 50, 60, 40).contains(c.down);
        EXPECT_EQ(f.button->isHighlighted(), onButton);
        f.window->touchUp(1);
        // Lifting the finger always clears the highlight.
        EXPECT_FALSE(f.button->isHighlighted());
        EXPECT_EQ(f.events, c.events);
    }
}

TEST(Button, DisabledButtonTakesNoTouches)
{
    ButtonFixture f;
    f.button->setEnabled(false);
    // The disabled button lets this touch pass to the view behind it.
    f.window->touchDown(1, {60, 60});
    EXPECT_FALSE(f.button->isHighlighted());
    f.window->touchUp(1);
    EXPECT_TRUE(f.events.empty());
    // The touch went to the view behind instead.
    EXPECT_EQ(f.behind->began, 1);
    EXPECT_EQ(f.behind->ended, 1);

    f.button->setEnabled(true);
    f.window->touchDown(1, {60, 60});
    f.window->touchUp(1);
    EXPECT_EQ(f.events, (std::vector<std::string> {"down", "up-inside"}));
    EXPECT_EQ(f.behind->began, 1); // an enabled button keeps its touches

    // Disabled while a finger is down: the lift is no tap.
    f.events.clear();
    f.window->touchDown(1, {60, 60});
    f.button->setEnabled(false);
    f.window->touchUp(1);
    // Only the down, fired before the button was disabled, is recorded.
    EXPECT_EQ(f.events, (std::vector<std::string> {"down"}));
}

TEST(Button, BackgroundImageOfTheStateIsDrawnStretched)
{
    const Color red = Color::rgba(1, 0, 0), blue = Color::rgba(0, 0, 1), green = Color::rgba(0, 1, 0);
    // Disabled has no background of its own, so even a selected button falls back to the normal
    // red.
    const struct {
        bool selected, highlighted, enabled;
        Color shown;
    } cases[] = {
        {false, false, true, red},
        {true, false, true, blue},
        {false, true, true, green},
        {true, true, true, red}, // no selected-and-highlighted background: the normal one
        {true, false, false, red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << c.highlighted << c.enabled);
        const auto window = windowOfSize(100, 60, Color::white());
        auto button = std::make_shared<Button>(makeRect(10, 10, 80, 40));
        button->setBackgroundImage(solidImage({2, 2}, red));
        button->setBackgroundImage(solidImage({2, 2}, blue), Button::Selected);
        button->setBackgroundImage(solidImage({2, 2}, green), Button::Highlighted);
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        button->setEnabled(c.enabled);
        window->addSubview(button);
        const auto image = window->snapshot(1);
        // The background covers exactly the 80 × 40 frame, so the 2 × 2 image was stretched rather
        // than drawn at its own size.
        EXPECT_EQ(inkBounds(*image, notWhite), makeRect(10, 10, 80, 40));
        EXPECT_TRUE(near(image->colorAt(50, 30), c.shown));
    }
}

TEST(Button, ImageAndTitleAreCentredSideBySide)
{
    const auto window = windowOfSize(240, 60, Color::white());
    auto button = std::make_shared<Button>(makeRect(20, 10, 200, 40));
    button->setImage(solidImage({20, 20}, Color::rgba(0, 0, 1)));
    button->setTitle("Zoom in");
    button->setTitleColor(Color::black());
    window->addSubview(button);
    // Taking a snapshot lays out the button before its subviews' frames are read.
    window->snapshot(1);
    const Rect image = button->imageView()->frame();
    const Rect title = button->titleLabel()->frame();
    EXPECT_EQ(image.size, (Size {20, 20}));
    // The title starts exactly where the image ends, with no gap between them.
    EXPECT_EQ(image.maxX(), title.minX());
    // The frames are in button coordinates: the same room left of the image as right of the title
    // centres the pair in the 200-point width.
    EXPECT_NEAR(image.minX(), 200 - title.maxX(), 1); // as much room left as right
    // Both are centred in the 40-point height, at 20.
    EXPECT_NEAR(image.midY(), 20, 0.5);
    EXPECT_NEAR(title.midY(), 20, 0.5);
    // The title label is as wide as its text, rounded up to a whole point.
    EXPECT_EQ(title.size.width, std::ceil(Label::measure("Zoom in", button->titleLabel()->font(), {}).width));
    // The fitting size puts the image and the title side by side, with the image's 20-point
    // height.
    EXPECT_EQ(button->sizeThatFits({}), (Size {20 + title.width(), 20}));

    // A zoom button's image larger than the button, fitted with its aspect kept.
    const auto small = windowOfSize(60, 60, Color::white());
    auto zoom = std::make_shared<Button>(makeRect(10, 10, 40, 40));
    zoom->setImage(solidImage({80, 40}, Color::rgba(0, 0, 1)));
    zoom->imageView()->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    small->addSubview(zoom);
    // The 80 × 40 image scales by 0.5 to fit 40 × 40, giving 40 × 20 centred down by 10, so it
    // starts at y 10 + 10 = 20 in window pixels.
    EXPECT_EQ(inkBounds(*small->snapshot(1), notWhite), makeRect(10, 20, 40, 20));
}

// ---- Alerts ----

TEST(AlertPresenter, HostPresenterReceivesTheAlertAndAnswers)
{
    // The presenter is shared by the whole process, so its record is cleared before the test and
    // again after it.
    auto& presenter = AlertPresenter::shared();
    presenter.clearShownAlerts();
    std::vector<Alert> received;
    // This host presenter answers at once, so the alert's callback has run before show returns.
    presenter.setPresenter([&](const Alert& alert) {
        received.push_back(alert);
        alert.onButton(1); // the host's user picks the second button
    });
    // 99 is no index of the two buttons, so a change shows the callback ran.
    size_t pressed = 99;
    presenter.show({"No route", "The shelf cannot be reached.", {"OK", "Retry"}, [&](size_t i) { pressed = i; }});
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].title, "No route");
    EXPECT_EQ(received[0].message, "The shelf cannot be reached.");
    EXPECT_EQ(received[0].buttons, (std::vector<std::string> {"OK", "Retry"}));
    EXPECT_EQ(pressed, 1u);
    EXPECT_TRUE(presenter.shownAlerts().empty()); // the default presenter saw nothing

    // Back to the default: recorded, and described on one line.
    presenter.setPresenter({});
    testing::internal::CaptureStderr();
    presenter.show({"Map\nupdated", "Two\nlines", {"OK"}, {}});
    const std::string written = testing::internal::GetCapturedStderr();
    // Newlines in the title and message are written as spaces to keep one line: title, message,
    // then the buttons in brackets.
    EXPECT_EQ(written, "Alert: Map updated: Two lines [OK]\n");
    ASSERT_EQ(presenter.shownAlerts().size(), 1u);
    // The record keeps the alert as it was given, newlines included.
    EXPECT_EQ(presenter.shownAlerts()[0].title, "Map\nupdated");
    // Showing five more alerts than the limit checks that the oldest are dropped first; stderr is
    // captured only to keep the output quiet.
    for (size_t i = 0; i < AlertPresenter::kMaxShownAlerts + 5; ++i) {
        testing::internal::CaptureStderr();
        presenter.show({"Alert " + std::to_string(i), "", {}, {}});
        testing::internal::GetCapturedStderr();
    }
    const auto kept = presenter.shownAlerts();
    EXPECT_EQ(kept.size(), AlertPresenter::kMaxShownAlerts);
    // The newest alert, number limit + 4, comes last, so the record keeps the latest alerts in the
    // order shown.
    EXPECT_EQ(kept.back().title, "Alert " + std::to_string(AlertPresenter::kMaxShownAlerts + 4));
    presenter.clearShownAlerts();
}

} // namespace
} // namespace plexa
