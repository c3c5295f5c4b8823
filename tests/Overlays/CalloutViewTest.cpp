/*
 * Checks CalloutView and ImageCalloutView as an overlay uses them. Each test builds a callout
 * through a factory and places it with Host, in a 320 × 480 window over a test::TouchRecorder map.
 * It then compares label and layer frames, hit testing, delivered taps and rendered pixels with
 * values derived from the resource images and from bold Arial measurements. Geometry goes through
 * expectBubbleAtAnchor and chevronBand, and hit testing through firstMismatch. Taps go through
 * Host::tapCallout, which drains the virtual-clock main loop so that button actions and map
 * touches have landed before the next check. Recorder turns delegate calls into strings that are
 * compared in order.
 */
#include "Overlays/CalloutView.h"
#include "Overlays/ImageCalloutView.h"

#include "MapController/MapStack.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Graphics/ImageCache.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/TouchRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace plexa {
namespace {

// Expected sizes come from these images, and some checks compare image pointers, so they rely on
// the cache returning the same object for the same name.
std::shared_ptr<Image> resource(const std::string& name)
{
    return ImageCache::shared().imageNamed("PlexaResources.bundle/Resources/" + name, Screen::mainScale());
}

// The arrow's height, which sets how far below the bubble the anchor lies.
double arrowHeight()
{
    // Gives -1 when the image cannot be loaded, which SetUp rejects before any test runs.
    const auto arrow = resource("callout-arrow.png");
    return arrow ? arrow->size().height : -1;
}

double chevronWidth()
{
    const auto chevron = resource("chevron.png");
    return chevron ? chevron->size().width : -1;
}

// How wide a callout line of `text` is: the bold Arial face, cut within `maxWidth`.
double measured(const std::string& text, double fontSize, double maxWidth)
{
    // The 12-point height is the single line the labels use. The width returned is the frame width
    // a label is expected to get.
    return Label::measure(text, *Font::fontWithName("Arial-BoldMT", fontSize), {maxWidth, 12}).width;
}

// The overlay, as far as the callout is concerned.
class Recorder : public CalloutViewDelegate {
public:
    void chevronClicked() override { events.push_back("chevron"); }
    // The index is the check box's tag, which is its option line number.
    void checkedOptionAtIndex(size_t index) override { events.push_back("checked " + std::to_string(index)); }
    void uncheckedOptionAtIndex(size_t index) override { events.push_back("unchecked " + std::to_string(index)); }
    std::vector<std::string> events;
};

// A callout as an overlay shows it: in a 320 × 480 window over a map that fills it,
// centred on the pin at `anchor`.
struct Host {
    // The map fills the window and the callout sits on the map, so any tap the callout does not
    // take falls through to the map's recorder. layoutIfNeeded settles the frames before any
    // check.
    explicit Host(std::shared_ptr<CalloutView> view, Point anchor = {160, 300})
        : window(std::make_shared<Window>(makeRect(0, 0, 320, 480)))
        , map(std::make_shared<test::TouchRecorder>(window->bounds()))
        , callout(std::move(view))
    {
        window->addSubview(map);
        callout->setCenter(anchor);
        map->addSubview(callout);
        window->layoutIfNeeded();
    }

    // A finger down and up at a point of the callout.
    void tapCallout(Point inCallout)
    {
        // Converting to window coordinates sends the tap through the window's own hit testing, as
        // a finger would. runUntilIdle then delivers whatever the tap queued.
        window->touchDown(0, callout->convertPointToView(inCallout, nullptr));
        window->touchUp(0);
        MainLoop::main().runUntilIdle();
    }
    // A view's bounds in window coordinates, for checks that must hold on screen.
    Rect inWindow(const View& view) const { return view.convertRectToView(view.bounds(), nullptr); }

    std::shared_ptr<Window> window;
    std::shared_ptr<test::TouchRecorder> map;
    std::shared_ptr<CalloutView> callout;
};

// The first point of a grid over the callout, and a little around it, where whether the
// callout takes touches differs from `expected`; none when they all agree.
std::optional<Point> firstMismatch(const CalloutView& callout, const std::function<bool(Point)>& expected)
{
    // The grid runs 8 points past every edge in steps of 1.5. For bounds 0 to 300 wide, x goes
    // from -8 to 307 and then stops, because 308.5 is past 308. Points just outside are therefore
    // checked as well.
    const Rect b = callout.bounds();
    for (double y = b.minY() - 8; y <= b.maxY() + 8; y += 1.5)
        for (double x = b.minX() - 8; x <= b.maxX() + 8; x += 1.5)
            if (callout.pointInside({x, y}, nullptr) != expected({x, y}))
                return Point {x, y};
    return std::nullopt;
}

// Where the bubble's dark body is drawn, in the callout; empty when it is not.
Rect bubbleFrame(const CalloutView& callout)
{
    // Relies on the body being the first sublayer, which expectBubbleAtAnchor checks.
    const auto& layers = callout.layer()->sublayers();
    return layers.empty() ? Rect {} : layers.front()->frame();
}

// The chevron band of a bubble W × b: 15 points more than the chevron, centred a little
// below the middle; across the bubble when fully clickable, else its last 15 points.
Rect chevronBand(double width, double bubble, bool fullyClickable)
{
    // For the 27-point title bubble, y = (27 - 19) / 2 - h / 2 + 10 = 14 - h / 2, so the band is
    // centred 14 points down. For the 49-point message bubble it is centred at 25.
    const double h = resource("chevron.png")->size().height + 15;
    const double y = ((bubble - 19) / 2 - h / 2) + 10;
    // The strip form is 15 wide at the right edge, e.g. x 285 to 300 on a 300-wide bubble.
    return fullyClickable ? makeRect(0, y, width, h) : makeRect(width - 15, y, 15, h);
}

// The bubble W × b is drawn at the top of the view, the arrow hangs under it pointing at
// the pin head over the anchor, and the anchor is the view's centre.
void expectBubbleAtAnchor(const Host& host, Point anchor, double width, double bubble, double arrowShift = 0)
{
    const CalloutView& callout = *host.callout;
    const double a = arrowHeight();
    // The top half holds the bubble, the arrow and 35 points down to the anchor, and with the
    // anchor at the centre the same height again lies below. For bubble 27 and an arrow of height
    // a, height = 2 × (a + 62).
    const double height = 2 * (a + bubble + 35);
    EXPECT_NEAR(callout.frame().width(), width, 1e-9);
    EXPECT_NEAR(callout.frame().height(), height, 1e-9);
    EXPECT_EQ(callout.center(), anchor);

    const auto& own = *callout.layer();
    // The view itself is clear and clips to rounded corners. The dark body and the lighter shine
    // over its top are its first two sublayers.
    EXPECT_EQ(own.backgroundColor(), Color::clear());
    EXPECT_TRUE(own.masksToBounds());
    EXPECT_EQ(own.cornerRadius(), 5);
    ASSERT_GE(own.sublayers().size(), 2u);
    const Layer& body = *own.sublayers()[0];
    const Layer& shine = *own.sublayers()[1];
    EXPECT_EQ(body.frame(), makeRect(0, 0, width, bubble));
    EXPECT_EQ(body.backgroundColor(), Color::black());
    EXPECT_DOUBLE_EQ(body.opacity(), 0.8);
    // The shine stops 1 point short of the body's middle, e.g. 12.5 high on a 27-point bubble.
    EXPECT_EQ(shine.frame(), makeRect(0, 0, width, bubble / 2 - 1));
    ASSERT_TRUE(shine.backgroundColor());
    // Only the red channels are compared, which is enough to show the shine is lighter than the
    // black body.
    EXPECT_GT(shine.backgroundColor()->red, body.backgroundColor()->red);
    EXPECT_DOUBLE_EQ(shine.opacity(), 0.6);
    for (const Layer* layer : {&body, &shine}) {
        EXPECT_EQ(layer->cornerRadius(), 5);
        EXPECT_TRUE(layer->masksToBounds());
    }

    ASSERT_TRUE(callout.arrowView());
    const Rect arrow = host.inWindow(*callout.arrowView());
    // The arrow's top overlaps the bubble by 0.4 points. Its bottom lands at anchor.y - a - 35 -
    // 0.4 + a = anchor.y - 35.4, which puts the view's centre under the pin head. arrowShift moves
    // it sideways for sponsored pins.
    const double bubbleBottom = anchor.y - height / 2 + bubble;
    EXPECT_NEAR(arrow.midX(), anchor.x + arrowShift, 1e-9);
    EXPECT_NEAR(arrow.height(), a, 1e-9);
    EXPECT_NEAR(arrow.minY(), bubbleBottom - 0.4, 1e-9);
    EXPECT_NEAR(arrow.maxY(), anchor.y - 35.4, 1e-9); // the tip, at the pin's head
    EXPECT_DOUBLE_EQ(callout.arrowView()->alpha(), 0.8);
}

class CalloutViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Timers run on the virtual clock, so time moves only when a test advances it. The first
        // run drains work that earlier tests left queued.
        MainLoop::main().useVirtualClock();
        MainLoop::main().runUntilIdle();
        ASSERT_GT(arrowHeight(), 0) << "resource images not found";
        ASSERT_GT(chevronWidth(), 0);
    }
    // Lets five seconds of virtual time pass after each test, so timed work it started runs out
    // before the next one begins.
    void TearDown() override { MainLoop::main().advance(5); }

    // gtest builds a new fixture for each test, so every test starts with an empty event list.
    std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
};

// Too long for any label, so it is cut at the widest the bubble allows, whether used as a title or
// a message.
const std::string kLongText = "Organic Whole Wheat Sandwich Bread With Sunflower Seeds And Honey, Family Pack";

TEST_F(CalloutViewTest, TitleAndMessageSizeTheBubbleAroundTheAnchor)
{
    struct Case {
        const char* name;
        std::string title;
        std::string message;
        bool chevronHidden;
        double bubble; // content bottom + 10
    };
    // A title alone is a 12-point line at y 5, giving 5 + 12 + 10 = 27. A message line at y 27
    // below it gives 27 + 12 + 10 = 49.
    const Case cases[] = {
        {"title", "Milk", "", true, 27},
        {"title and chevron", "Milk", "", false, 27},
        {"long title", kLongText, "", true, 27},
        {"long title and chevron", kLongText, "", false, 27},
        {"no title", "", "", true, 27},
        {"message", "Milk", "Aisle 5, top shelf", true, 49},
        {"long message and chevron", "Milk", kLongText, false, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument asks for a fully clickable chevron.
        const auto callout = c.message.empty()
            ? CalloutView::calloutViewWithTitle(c.title, c.chevronHidden, delegate, true)
            : CalloutView::calloutViewWithTitleMessage(c.title, c.chevronHidden, c.message, delegate, true);
        const Point anchor {160, 300};
        Host host(callout, anchor);

        // Labels may take 290 points, less the chevron and its 4-point gap when it shows. Adding
        // the two 5-point margins to 290 gives the 300-point maximum checked at the end.
        const double room = c.chevronHidden ? 290 : 290 - (chevronWidth() + 4);
        const auto& title = *callout->titleLabel();
        EXPECT_EQ(title.text(), c.title);
        EXPECT_EQ(title.frame(), makeRect(5, 5, measured(c.title, 14, room), 12));
        EXPECT_EQ(title.font(), *Font::fontWithName("Arial-BoldMT", 14));
        EXPECT_EQ(title.textColor(), Color::white());
        double widest = title.frame().width();
        if (c.message.empty()) {
            EXPECT_FALSE(callout->messageLabel());
        } else {
            ASSERT_TRUE(callout->messageLabel());
            const auto& message = *callout->messageLabel();
            EXPECT_EQ(message.frame(), makeRect(5, 27, measured(c.message, 12, room), 12));
            EXPECT_EQ(message.font(), *Font::fontWithName("Arial-BoldMT", 12));
            widest = std::max(widest, message.frame().width());
        }
        EXPECT_LE(widest, room);
        EXPECT_TRUE(callout->labels().empty());
        EXPECT_TRUE(callout->checkboxes().empty());
        EXPECT_EQ(!callout->disclosureButton(), c.chevronHidden);

        // The widest label plus 5-point margins, with the chevron and its 4-point gap added when
        // shown. A 40-point title without a chevron gives 50.
        const double width = c.chevronHidden ? widest + 10 : widest + 5 + 4 + chevronWidth() + 5;
        expectBubbleAtAnchor(host, anchor, width, c.bubble);
        EXPECT_TRUE(callout->rotatable());
        EXPECT_TRUE(callout->scalable());
        EXPECT_TRUE(dynamic_cast<ICalloutView*>(callout.get()));
        EXPECT_EQ(callout->delegate(), delegate);
    }
    // A title too long for the bubble is cut to the widest it may be: 300 points in all.
    EXPECT_EQ(CalloutView::calloutViewWithTitle(kLongText, true, delegate, true)->frame().width(), 300);
    EXPECT_EQ(CalloutView::calloutViewWithTitle(kLongText, false, delegate, true)->frame().width(), 300);
}

TEST_F(CalloutViewTest, OptionsListThreeLinesThenSumUpTheRest)
{
    const std::vector<std::string> fruit {"Apples", "Bananas", "Cherries", "Dates", "Elderberries"};
    struct Case {
        const char* name;
        size_t count;
        bool checkBoxes;
        std::vector<std::string> lines;
        double bubble;
    };
    // Option tops start at 22 + 9 = 31 and step by 26. Four lines put the last top at 31 + 78 =
    // 109 and its bottom at 121, so the bubble is 131. Three lines end at 95, giving 105.
    const Case cases[] = {
        {"five", 5, false, {"Apples", "Bananas", "Cherries", "...and 2 others"}, 131},
        {"exactly three", 3, false, {"Apples", "Bananas", "Cherries"}, 105},
        {"four with boxes", 4, true, {"Apples", "Bananas", "Cherries", "...and 1 others"}, 131},
        {"two with boxes", 2, true, {"Apples", "Bananas"}, 79},
        {"none", 0, false, {}, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> options(fruit.begin(), fruit.begin() + c.count);
        const auto callout = c.checkBoxes
            ? CalloutView::calloutViewWithTitleOptionsCheckedIndexes("Fruit", true, options, {}, delegate, true)
            : CalloutView::calloutViewWithTitleOptions("Fruit", true, options, delegate, true);
        const Point anchor {160, 250};
        Host host(callout, anchor);

        std::vector<std::string> texts;
        for (const auto& line : callout->labels())
            texts.push_back(line->text());
        ASSERT_EQ(texts, c.lines);
        EXPECT_FALSE(callout->messageLabel());

        // Boxes take 30 points at the left, which moves option text from x 6 to x 36.
        const double boxWidth = c.checkBoxes ? 30 : 0;
        double widest = callout->titleLabel()->frame().width();
        // Only the first three options get a line and a box. A fourth line, when present, is the
        // summary.
        const size_t optionLines = std::min<size_t>(c.count, 3);
        ASSERT_EQ(callout->checkboxes().size(), c.checkBoxes ? optionLines : 0);
        for (size_t i = 0; i < callout->labels().size(); ++i) {
            const Rect line = callout->labels()[i]->frame();
            const double top = 22 + 26.0 * i + 9;
            if (i < optionLines) {
                EXPECT_EQ(line, makeRect(boxWidth + 6, top, measured(c.lines[i], 12, 290), 12)) << i;
                widest = std::max(widest, boxWidth + line.width());
                if (c.checkBoxes) {
                    // Each box is 30 × 30 with its top 9 above the text top, and is tagged with
                    // its option index.
                    EXPECT_EQ(callout->checkboxes()[i]->frame(), makeRect(5, top - 9, 30, 30)) << i;
                    EXPECT_EQ(callout->checkboxes()[i]->tag(), int(i));
                }
            } else {
                // The summary stands at the left, whether there are boxes or not.
                EXPECT_EQ(line, makeRect(6, top, measured(c.lines[i], 12, 290), 12));
                widest = std::max(widest, line.width());
            }
        }
        // No chevron here, so the width is the widest line plus the two 5-point margins.
        expectBubbleAtAnchor(host, anchor, widest + 10, c.bubble);
    }
}

TEST_F(CalloutViewTest, CheckBoxesStartFromCheckedIndexesAndReportEachTick)
{
    // Index 7 names no option line and is ignored.
    const auto callout = CalloutView::calloutViewWithTitleOptionsCheckedIndexes("Dairy", true,
        {"Milk", "Butter", "Cheese", "Yoghurt"}, {2, 0, 7}, delegate, true);
    Host host(callout);
    const auto& boxes = callout->checkboxes();
    ASSERT_EQ(boxes.size(), 3u);
    std::vector<bool> ticked;
    for (const auto& box : boxes) {
        ticked.push_back(box->isSelected());
        EXPECT_EQ(box->backgroundImageForState(Button::Normal), resource("checkmark-off.png"));
        EXPECT_EQ(box->backgroundImageForState(Button::Selected), resource("checkmark-on.png"));
    }
    // Indexes 2 and 0 come out ticked whatever order they were given in.
    EXPECT_EQ(ticked, (std::vector<bool> {true, false, true}));

    auto middleOf = [](const Button& box) { return Point {box.frame().midX(), box.frame().midY()}; };
    // Each tap flips the box and reports its new state with the box's index, in tap order, and
    // none of the taps reaches the map.
    host.tapCallout(middleOf(*boxes[1]));
    EXPECT_TRUE(boxes[1]->isSelected());
    host.tapCallout(middleOf(*boxes[1]));
    EXPECT_FALSE(boxes[1]->isSelected());
    host.tapCallout(middleOf(*boxes[0]));
    EXPECT_FALSE(boxes[0]->isSelected());
    host.tapCallout(middleOf(*boxes[2]));
    EXPECT_EQ(delegate->events, (std::vector<std::string> {"checked 1", "unchecked 1", "unchecked 0", "unchecked 2"}));
    EXPECT_EQ(host.map->began, 0);
}

TEST_F(CalloutViewTest, WithoutChevronOnlyCheckBoxesTakeTouches)
{
    struct Case {
        const char* name;
        std::shared_ptr<CalloutView> callout;
    };
    const Case cases[] = {
        {"title", CalloutView::calloutViewWithTitle("Milk", true, delegate, true)},
        {"message", CalloutView::calloutViewWithTitleMessage("Milk", true, "Aisle 5", delegate, true)},
        {"options", CalloutView::calloutViewWithTitleOptions("Fruit", true, {"Apples", "Pears"}, delegate, true)},
        {"check boxes", CalloutView::calloutViewWithTitleOptionsCheckedIndexes("Fruit", true, {"Apples", "Pears"}, {1},
            delegate, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CalloutView& callout = *c.callout;
        EXPECT_FALSE(callout.disclosureButton());
        // Only points inside a check box may take touches. Every other point, including the margin
        // around the view, must let them through.
        const auto miss = firstMismatch(callout, [&](Point p) {
            return std::any_of(callout.checkboxes().begin(), callout.checkboxes().end(),
                [p](const auto& box) { return box->frame().contains(p); });
        });
        // The streamed message is built only when the expectation fails, so miss is dereferenced
        // only when it holds a point.
        EXPECT_FALSE(miss) << miss->x << ", " << miss->y;

        // Taps on the bubble, the arrow and the anchor reach the map below.
        Host host(c.callout);
        ASSERT_TRUE(host.callout->arrowView());
        const Rect bubble = bubbleFrame(*host.callout);
        const Point arrow = host.callout->arrowView()->center();
        // Taps near the bubble's top right, where a chevron would sit, near its bottom, on the
        // arrow and at the anchor. Each must give the map one began and one ended.
        for (const Point p : {Point {bubble.maxX() - 2, 2}, Point {bubble.midX(), bubble.maxY() - 2}, arrow,
                 Point {host.callout->bounds().midX(), host.callout->bounds().midY()}})
            host.tapCallout(p);
        EXPECT_EQ(host.map->began, 4);
        EXPECT_EQ(host.map->ended, 4);
        EXPECT_TRUE(delegate->events.empty());
    }
}

TEST_F(CalloutViewTest, ChevronBandTakesEveryTapAcrossItOnce)
{
    const std::vector<std::string> options {"Apples", "Bananas", "Cherries", "Dates", "Elderberries"};
    struct Case {
        const char* name;
        std::function<std::shared_ptr<CalloutView>(bool fullyClickable)> make;
        double bubble;
    };
    const Case cases[] = {
        {"title", [&](bool full) { return CalloutView::calloutViewWithTitle("Milk", false, delegate, full); }, 27},
        {"message",
            [&](bool full) {
                return CalloutView::calloutViewWithTitleMessage("Milk", false, "Aisle 5, top shelf", delegate, full);
            },
            49},
        {"options",
            [&](bool full) { return CalloutView::calloutViewWithTitleOptions("Fruit", false, options, delegate, full); },
            131},
    };
    for (const Case& c : cases) {
        // Each callout is built twice: once with a band across the bubble and once with the
        // 15-point strip at its right.
        for (const bool fullyClickable : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (fullyClickable ? ", fully clickable" : ", chevron strip"));
            // The fixture's delegate is shared by every iteration, so its events are cleared
            // first.
            delegate->events.clear();
            Host host(c.make(fullyClickable));
            const CalloutView& callout = *host.callout;
            const double width = callout.bounds().width();
            const Rect band = chevronBand(width, c.bubble, fullyClickable);
            ASSERT_TRUE(callout.disclosureButton());
            ASSERT_TRUE(callout.arrowView());
            EXPECT_EQ(callout.disclosureButton()->frame(), band);
            EXPECT_EQ(callout.fullyClickable(), fullyClickable);
            // The band must be the only area that takes touches, right up to its edges.
            const auto miss = firstMismatch(callout, [&](Point p) { return band.contains(p); });
            EXPECT_FALSE(miss) << miss->x << ", " << miss->y;

            // Across the band, edge to edge: one chevron tap each.
            const std::vector<Point> onBand {{band.minX() + 0.5, band.midY()}, {band.midX(), band.minY() + 0.5},
                {band.maxX() - 0.5, band.maxY() - 0.5}};
            // Counting the events after each tap shows which tap was lost or reported twice.
            for (size_t i = 0; i < onBand.size(); ++i) {
                host.tapCallout(onBand[i]);
                EXPECT_EQ(delegate->events.size(), i + 1);
            }
            EXPECT_EQ(delegate->events, std::vector<std::string>(onBand.size(), "chevron"));
            EXPECT_EQ(host.map->began, 0);

            // Just off the band, in the bubble and on the arrow, the map has them.
            const Point offBand[] = {{band.minX() - 1, band.midY()}, {width / 2, band.maxY() + 1},
                callout.arrowView()->center()};
            // Points that fall outside the callout are skipped, e.g. x -1 beside the full-width
            // band. Only the taps actually made are expected on the map.
            int toMap = 0;
            for (const Point p : offBand) {
                if (!callout.bounds().contains(p))
                    continue;
                host.tapCallout(p);
                ++toMap;
            }
            EXPECT_EQ(host.map->began, toMap);
            EXPECT_EQ(delegate->events.size(), onBand.size());
        }
    }
}

TEST_F(CalloutViewTest, FullyClickableChevronSitsAtTheRightEndOfTheBand)
{
    Host host(CalloutView::calloutViewWithTitle("Milk", false, delegate, true));
    ASSERT_TRUE(host.callout->disclosureButton());
    const auto& button = *host.callout->disclosureButton();
    const Rect band = host.inWindow(button);
    // Whatever draws the chevron within the button: the ink at its right end.
    const auto shot = host.window->snapshot(1);
    auto inkAt = [&](double x) {
        // A pixel counts as ink when all three channels exceed 0.5, i.e. near white over the dark
        // bubble.
        const Color pixel = shot->colorAt(int(x), int(band.midY()));
        return pixel.red > 0.5 && pixel.green > 0.5 && pixel.blue > 0.5;
    };
    bool rightInk = false;
    // Some ink must lie within one chevron width of the band's right end.
    for (double x = band.maxX() - chevronWidth(); x < band.maxX(); ++x)
        rightInk = rightInk || inkAt(x);
    EXPECT_TRUE(rightInk);
    const Rect title = host.inWindow(*host.callout->titleLabel());
    // Between the title and the chevron's slot, 1 point clear of each, no white may appear, so the
    // chevron is not drawn further left in the band.
    for (double x = title.maxX() + 1; x < band.maxX() - chevronWidth() - 1; ++x)
        EXPECT_FALSE(inkAt(x)) << x;
}

TEST_F(CalloutViewTest, SaysNothingOnceItsDelegateIsGone)
{
    auto gone = std::make_shared<Recorder>();
    Host host(CalloutView::calloutViewWithTitleOptionsCheckedIndexes("Fruit", false, {"Apples"}, {}, gone, true));
    // Releasing the test's only reference is expected to empty delegate(), so the callout does not
    // keep the delegate alive.
    gone.reset();
    EXPECT_FALSE(host.callout->delegate());
    ASSERT_EQ(host.callout->checkboxes().size(), 1u);
    ASSERT_TRUE(host.callout->disclosureButton());
    const auto& box = *host.callout->checkboxes()[0];
    host.tapCallout({box.frame().midX(), box.frame().midY()});
    EXPECT_TRUE(box.isSelected()); // the box still flips
    const Rect band = host.callout->disclosureButton()->frame();
    // The chevron still takes this tap, as the map's zero count shows, even though no one is told
    // of it.
    host.tapCallout({band.maxX() - 2, band.midY()});
    EXPECT_EQ(host.map->began, 0);
}

// The overlay's way: in the tiled view, scaled down by the zoom and kept upright by the
// content view while the map turns. The tiled view hands it touches through that.
TEST_F(CalloutViewTest, TakesTapsInATurnedAndZoomedMap)
{
    test::MapStack stack(nullptr, 1);
    stack.content->setZoomScale(2);
    stack.content->setPosition({0.5, 0.5});
    const auto callout = CalloutView::calloutViewWithTitleMessage("Milk", false, "Aisle 5, top shelf", delegate, true);
    callout->setCenter({256, 256});
    // The half scale offsets the zoom of 2. The checks below expect the on-screen size to equal
    // the bounds.
    callout->setTransform(AffineTransform::scale(0.5, 0.5));
    stack.tiled->addSubview(callout);
    // Called once the callout is in the tiled view, before the quarter turn.
    stack.content->updateRotatable();
    stack.content->setRotation(std::numbers::pi / 2);
    MainLoop::main().advance(1);

    // On screen the bubble is upright and of its own size.
    const Rect onScreen = callout->convertRectToView(callout->bounds(), nullptr);
    // With width and height both equal to the bounds, neither the zoom nor the turn shows on
    // screen. A bubble that had turned with the map would have them swapped.
    EXPECT_NEAR(onScreen.width(), callout->bounds().width(), 1e-6);
    EXPECT_NEAR(onScreen.height(), callout->bounds().height(), 1e-6);

    auto tap = [&](Point inCallout) {
        stack.window->touchDown(0, callout->convertPointToView(inCallout, nullptr));
        stack.window->touchUp(0);
        MainLoop::main().advance(1);
    };
    ASSERT_TRUE(callout->disclosureButton());
    const Rect band = callout->disclosureButton()->frame();
    // A tap near the band's right end and a tap at x 5 must both reach the chevron. The second one
    // does only because the band spans the bubble.
    tap({band.maxX() - 3, band.midY()});
    tap({5, band.midY()});
    EXPECT_EQ(delegate->events, (std::vector<std::string> {"chevron", "chevron"}));
    tap({callout->bounds().midX(), callout->bounds().midY()}); // the anchor: the map's
    EXPECT_EQ(delegate->events.size(), 2u);
}

// Compares each colour channel within tolerance and ignores alpha.
bool near(const Color& a, const Color& b, double tolerance)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance
        && std::abs(a.blue - b.blue) <= tolerance;
}

TEST_F(CalloutViewTest, DrawsADarkTranslucentBubbleWithWhiteText)
{
    Host host(CalloutView::calloutViewWithTitleMessage("Milk", true, "Aisle 5, top shelf", delegate, true));
    // A red map makes the translucency measurable, since any red under the bubble shows through.
    const Color red = Color::rgba(1, 0, 0);
    host.map->setBackgroundColor(red);
    const auto shot = host.window->snapshot(1);
    const Rect bubble = host.callout->convertRectToView(bubbleFrame(*host.callout), nullptr);
    auto at = [&](double x, double y) { return shot->colorAt(int(std::floor(x)), int(std::floor(y))); };

    // The lower half: 80 % black over the map, whose red shows through.
    const Color lower = at(bubble.midX(), bubble.maxY() - 3);
    // 80 % black over full red leaves 1 × (1 - 0.8) = 0.2 red.
    EXPECT_TRUE(near(lower, Color::rgba(0.2, 0, 0), 0.03)) << lower.red << " " << lower.green << " " << lower.blue;
    // The upper half: lighter, grey over the dark.
    const Color upper = at(bubble.maxX() - 3, bubble.minY() + 8);
    // These values fit a shine of about 0.67 grey at 0.6 opacity over the 0.2-red body. Red is 0.6
    // × 0.67 + 0.4 × 0.2 = 0.48, and green and blue are 0.6 × 0.67 = 0.4.
    EXPECT_TRUE(near(upper, Color::rgba(0.48, 0.4, 0.4), 0.03)) << upper.red << " " << upper.green << " " << upper.blue;
    // Beside the bubble: the map as it is.
    EXPECT_TRUE(near(at(bubble.minX() - 2, bubble.midY()), red, 0.01));

    // The text is white: its brightest pixels in each line.
    for (const auto& label : {host.callout->titleLabel(), host.callout->messageLabel()}) {
        const Rect r = host.inWindow(*label);
        double brightest = 0;
        for (double y = r.minY(); y < r.maxY(); ++y)
            for (double x = r.minX(); x < r.maxX(); ++x) {
                const Color c = at(x, y);
                // Each pixel is judged by its weakest channel, so only near-white counts and the
                // red map does not.
                brightest = std::max(brightest, std::min({c.red, c.green, c.blue}));
            }
        EXPECT_GT(brightest, 0.9) << label->text();
    }
}

// ---- The sponsored pin's callout ----

class ImageCalloutViewTest : public CalloutViewTest {
protected:
    // Products get ids 1, 2, … in list order.
    static std::vector<std::shared_ptr<FMProduct>> products(const std::vector<std::string>& names)
    {
        std::vector<std::shared_ptr<FMProduct>> list;
        for (size_t i = 0; i < names.size(); ++i)
            list.push_back(std::make_shared<FMProduct>(int64_t(i + 1), names[i]));
        return list;
    }
    std::shared_ptr<Image> image = resource("redPin.png");
};

TEST_F(ImageCalloutViewTest, ListsUpToTwoNamesThenSumsUpTheRest)
{
    struct Case {
        const char* name;
        std::vector<std::string> products;
        std::vector<std::string> lines;
    };
    // Two names and then a summary once there are four or more. Exactly three are listed in full.
    // The summary counts the rest, e.g. six names leave "...and 4 others".
    const Case cases[] = {
        {"four", {"Salsa", "Chips", "Guacamole", "Lime"}, {"Salsa", "Chips", "...and 2 others"}},
        {"exactly three", {"Salsa", "Chips", "Guacamole"}, {"Salsa", "Chips", "Guacamole"}},
        {"six", {"A", "B", "C", "D", "E", "F"}, {"A", "B", "...and 4 others"}},
        {"one", {"Salsa"}, {"Salsa"}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = products(c.products);
        // Shift 0 and a chevron. products() is expected to return the very pointers passed in.
        const auto callout = ImageCalloutView::calloutViewWithImage(image, "Fiesta Foods", list, 0, true, delegate, true);
        EXPECT_EQ(callout->products(), list);
        std::vector<std::string> texts;
        for (const auto& line : callout->labels())
            texts.push_back(line->text());
        EXPECT_EQ(texts, c.lines);
        ASSERT_TRUE(callout->sponsoredLabel());
        EXPECT_EQ(callout->sponsoredLabel()->text(), "Sponsored Pin");
    }
}

TEST_F(ImageCalloutViewTest, BubbleHoldsImageTextAndTagAboveTheAnchor)
{
    struct Case {
        const char* name;
        bool withImage;
        std::string title;
        std::vector<std::string> products;
    };
    const Case cases[] = {
        {"image, title, four products", true, "Fiesta Foods", {"Salsa", "Chips", "Guacamole", "Lime"}},
        {"image, title, one product", true, "Fiesta Foods", {"Salsa"}},
        {"no image", false, "Fiesta Foods", {"Salsa", "Chips"}},
        {"no title", true, "", {"Salsa", "Chips", "Guacamole"}},
        {"long title and names", true, kLongText, {kLongText, kLongText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto callout = ImageCalloutView::calloutViewWithImage(c.withImage ? image : nullptr, c.title,
            products(c.products), 0, false, delegate, true);
        const Point anchor {160, 260};
        Host host(callout, anchor);
        const double bubble = bubbleFrame(*callout).height();
        // Sponsored bubbles are 300 wide. The height is read from the body layer and checked
        // against the formula below.
        expectBubbleAtAnchor(host, anchor, 300, bubble);

        // Text in one column beside the image, 7 points apart, each line at most 150 wide.
        const double left = c.withImage ? 55 : 15;
        std::vector<std::shared_ptr<Label>> lines;
        // The title joins the column only when it is not empty. The product lines follow it.
        if (!c.title.empty())
            lines.push_back(callout->titleLabel());
        lines.insert(lines.end(), callout->labels().begin(), callout->labels().end());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front()->frame().minY(), 7);
        for (size_t i = 0; i < lines.size(); ++i) {
            const Rect line = lines[i]->frame();
            EXPECT_EQ(line.minX(), left) << i;
            EXPECT_GT(line.width(), 0) << i;
            EXPECT_LE(line.width(), 150) << i;
            EXPECT_EQ(lines[i]->textColor(), Color::white());
            if (i > 0) {
                EXPECT_EQ(line.minY(), lines[i - 1]->frame().maxY() + 7) << i;
            }
        }
        EXPECT_EQ(callout->titleLabel()->font(), Font::boldSystemFontOfSize(14));
        // The bubble: the block of text plus 21 and 13, 20 more without a title, and room
        // for the image.
        const double text = lines.back()->frame().maxY() - 7;
        double expected = text + 21 + 13 + (c.title.empty() ? 20 : 0);
        if (c.withImage) {
            // With an image the bubble is at least 73.5: the 70-point image plus 1.75 above and
            // below.
            expected = std::max(expected, 70 + 2 * 1.75);
            ASSERT_TRUE(callout->imageView());
            EXPECT_EQ(callout->imageView()->image(), image);
            // The image is centred vertically, e.g. its top is 1.75 in a 73.5 bubble.
            EXPECT_EQ(callout->imageView()->frame(), makeRect(5, (bubble - 70) / 2, 40, 70));
            EXPECT_EQ(callout->imageView()->contentMode(), ImageView::ContentMode::ScaleAspectFit);
        } else {
            EXPECT_FALSE(callout->imageView());
            for (const auto& view : callout->subviews())
                EXPECT_FALSE(view != callout->arrowView() && dynamic_cast<const ImageView*>(view.get()));
        }
        EXPECT_NEAR(bubble, expected, 1e-9);
        // The tag in the lower right corner, below all the text.
        EXPECT_EQ(callout->sponsoredLabel()->frame(), makeRect(220, bubble - 16, 80, 13));
        // The tag spans x 220 to the right edge at 300, starting 16 above the bubble bottom and 13
        // high, and all text must end above it.
        EXPECT_LT(lines.back()->frame().maxY(), bubble - 16);
    }
}

TEST_F(ImageCalloutViewTest, ArrowStandsOverTheSponsoredPinHead)
{
    struct Case {
        int32_t shift;
        double dx;
    };
    // Shift 1 moves the arrow 25 points left and shift 2 moves it 25 right. 0 and 7 both leave it
    // centred.
    for (const Case c : {Case {0, 0}, Case {1, -25}, Case {2, 25}, Case {7, 0}}) {
        SCOPED_TRACE(c.shift);
        const auto callout = ImageCalloutView::calloutViewWithImage(image, "Fiesta Foods", products({"Salsa"}), c.shift,
            false, delegate, true);
        const Point anchor {160, 260};
        Host host(callout, anchor);
        expectBubbleAtAnchor(host, anchor, 300, bubbleFrame(*callout).height(), c.dx);
        // Only one arrow, whatever it was asked for before.
        callout->addArrowWithShift(1);
        // Arrows are counted as image views at the arrow's 0.8 alpha, and the last shift asked for
        // sets its position.
        callout->addArrowWithShift(c.shift);
        const auto arrows = std::count_if(callout->subviews().begin(), callout->subviews().end(),
            [](const auto& view) { return dynamic_cast<const ImageView*>(view.get()) && view->alpha() == 0.8; });
        EXPECT_EQ(arrows, 1);
        EXPECT_NEAR(host.inWindow(*callout->arrowView()).midX(), anchor.x + c.dx, 1e-9);
    }
}

TEST_F(ImageCalloutViewTest, ChevronBandOrNoTouchesAtAll)
{
    const auto list = products({"Salsa", "Chips", "Guacamole", "Lime"});
    for (const bool fullyClickable : {true, false}) {
        SCOPED_TRACE(fullyClickable);
        delegate->events.clear();
        // The fifth argument set to true asks for the chevron, and the last chooses between the
        // full band and the strip.
        Host host(ImageCalloutView::calloutViewWithImage(image, "Fiesta Foods", list, 1, true, delegate, fullyClickable));
        ASSERT_TRUE(host.callout->disclosureButton());
        const double bubble = bubbleFrame(*host.callout).height();
        // At width 300 the strip form spans x 285 to 300.
        const Rect band = chevronBand(300, bubble, fullyClickable);
        EXPECT_EQ(host.callout->disclosureButton()->frame(), band);
        const auto miss = firstMismatch(*host.callout, [&](Point p) { return band.contains(p); });
        EXPECT_FALSE(miss) << miss->x << ", " << miss->y;
        host.tapCallout({band.maxX() - 1, band.midY()});
        host.tapCallout({band.minX() + 1, band.minY() + 1});
        EXPECT_EQ(delegate->events, (std::vector<std::string> {"chevron", "chevron"}));
        // x 150, 2 points above the bubble bottom, lies below the band. Each iteration has its own
        // Host, so the map counts exactly one began.
        host.tapCallout({150, bubble - 2}); // below the band
        EXPECT_EQ(host.map->began, 1);
    }

    // Without a chevron, no point in or around the sponsored callout takes touches.
    Host plain(ImageCalloutView::calloutViewWithImage(image, "Fiesta Foods", list, 0, false, delegate, true));
    EXPECT_FALSE(plain.callout->disclosureButton());
    const auto miss = firstMismatch(*plain.callout, [](Point) { return false; });
    EXPECT_FALSE(miss) << miss->x << ", " << miss->y;
}

} // namespace
} // namespace plexa
