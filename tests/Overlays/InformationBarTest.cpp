/*
 * Exercises InformationBar, the sliding bar shown over a map view, by driving it with a virtual
 * main-loop clock and synthetic touches on a window. A Section data source and a Listener delegate
 * record what the bar asks for and reports, so the tests can check event order against slide
 * timing. Stage builds a 320 × 480 window, a full-size map, and a bar wired to that data and
 * delegate. Each test shows the bar, acts on it, then advances the clock past the slide's end. It
 * then checks frames, the opened state, label text, table rows or snapshot pixels.
 */
#include "Overlays/InformationBar.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/UI/Window.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace plexa {
namespace {

using Events = std::vector<std::string>;

// A section as a host's product overlay describes it; every optional operation answers.
class Section : public InformationBarDataSource {
public:
    // Read through fixedForItem; a reload after changing it makes bar.fixed() follow it.
    bool isFixed = false;
    std::string keyword = "milk";
    std::string collapsed = "Pull up for 3 products";
    std::string expanded = "Push down to go back";
    std::string location = "Dairy & Eggs";
    // Gives both the row count and each cell's text, so clearing it empties the table on the next
    // read.
    std::vector<std::string> rows {"Whole milk", "Butter", "Cheddar"};

    std::optional<bool> fixedForItem(InformationBar&, OverlayItem&) override { return isFixed; }
    std::optional<std::string> keywordForItem(InformationBar&, OverlayItem&) override { return keyword; }
    std::optional<std::string> collapsedInstructionsForItem(InformationBar&, OverlayItem&) override { return collapsed; }
    std::optional<std::string> expandedInstructionsForItem(InformationBar&, OverlayItem&) override { return expanded; }
    std::optional<std::string> locationForItem(InformationBar&, OverlayItem&) override { return location; }
    int numberOfRowsForItem(InformationBar&, OverlayItem&) override { return int(rows.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndex(InformationBar& bar, int index, OverlayItem&) override
    {
        // Reuses a queued cell when the table has one and builds a "product" cell only when it
        // does not.
        auto cell = bar.dequeueReusableCellWithIdentifier("product");
        if (!cell)
            cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "product");
        cell->textLabel()->setText(rows[size_t(index)]);
        return cell;
    }
};

// Only what a data source must implement.
class RowsOnly : public InformationBarDataSource {
public:
    // Always two rows and blank cells; every optional operation is left to the base class, so the
    // bar falls back to its defaults.
    int numberOfRowsForItem(InformationBar&, OverlayItem&) override { return 2; }
    std::shared_ptr<TableViewCell> cellForRowAtIndex(InformationBar&, int, OverlayItem&) override
    {
        return std::make_shared<TableViewCell>();
    }
};

// Writes down every event, in order; row heights only where set.
class Listener : public InformationBarDelegate {
public:
    Events events;
    // Row index to height; an index left out answers nullopt, which the table tests show becomes
    // the default 44 points.
    std::map<int, double> heights;
    // Kept as a raw pointer only to compare with item.get(); it is never dereferenced.
    const OverlayItem* selectedItem = nullptr;

    void informationBarWillShowTable(InformationBar&) override { events.push_back("willShow"); }
    void informationBarDidShowTable(InformationBar&) override { events.push_back("didShow"); }
    void informationBarWillHideTable(InformationBar&) override { events.push_back("willHide"); }
    void informationBarDidHideTable(InformationBar&) override { events.push_back("didHide"); }
    std::optional<double> heightForRowAtIndex(InformationBar&, int index, OverlayItem&) override
    {
        const auto found = heights.find(index);
        return found == heights.end() ? std::nullopt : std::optional(found->second);
    }
    void didSelectRowAtIndex(InformationBar&, int index, OverlayItem& item) override
    {
        // Recorded in the same list as the show/hide events, so a test can see it comes before the
        // bar's own tap handler.
        events.push_back("select " + std::to_string(index));
        selectedItem = &item;
    }
};

// Pixels of this colour in a snapshot mean the map, not the bar or its shadow, is visible there.
const Color kMapColor = Color::rgba(0.6, 0.8, 1.0);

// A 320 × 480 window whose map view fills it, and a bar for that map with a section's
// data and a listener.
struct Stage {
    // Window and map share one rect, so map coordinates equal window coordinates for every touch
    // below.
    std::shared_ptr<Window> window = std::make_shared<Window>(makeRect(0, 0, 320, 480));
    std::shared_ptr<View> map = std::make_shared<View>(makeRect(0, 0, 320, 480));
    std::shared_ptr<Section> section = std::make_shared<Section>();
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<OverlayItem> item = std::make_shared<OverlayItem>();
    std::shared_ptr<InformationBar> bar = std::make_shared<InformationBar>();

    Stage()
    {
        map->setBackgroundColor(kMapColor);
        window->addSubview(map);
        bar->setDataSource(section);
        bar->setDelegate(listener);
        // Writes into the listener's list through a pointer, so the handler's "tap" lands after
        // any delegate event in one ordered record.
        bar->setOnTapInformatinoBarItem([events = &listener->events] { events->push_back("tap"); });
    }

    // Shown, with the slide in over; closed.
    void show()
    {
        bar->showInView(map);
        // The slide-in takes 0.2 s; only after it does the bar join the map, as the show test
        // checks.
        MainLoop::main().advance(0.2);
    }
    // Shown and slid open, with no events left over.
    void showOpen()
    {
        show();
        // Slides open with no touch; the clock is then moved by exactly the slide's length.
        bar->slideUp(0.25);
        MainLoop::main().advance(0.25);
        // Drops didShow, so each test sees only the events it causes itself.
        listener->events.clear();
    }
    void show(bool open)
    {
        if (open)
            showOpen();
        else
            show();
    }
    // One finger put down at `y`, moved through `moves` and lifted, at the middle.
    void drag(double y, const std::vector<double>& moves)
    {
        // Each move is a separate event, so the difference between the last two positions is what
        // the bar takes as the release velocity.
        window->touchDown(1, {160, y});
        for (double to : moves)
            window->touchMove(1, {160, to});
        window->touchUp(1);
    }
    void tap(Point p)
    {
        window->touchDown(1, p);
        window->touchUp(1);
    }
    Rect closedFrame() const
    {
        const Size s = map->bounds().size;
        // Top edge sits one header height above the map's bottom; with the 85-point header on 320
        // × 480 that is (0, 395, 320, 480), most of it below the view.
        return makeRect(0, s.height - InformationBarHeaderHeight, s.width, s.height);
    }
    Rect openFrame() const { return map->bounds(); }
};

// The virtual clock runs the slides; each test lets its own end before the next begins.
class InformationBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Slides finish only when a test advances this clock, which makes every timing check
        // exact.
        MainLoop::main().useVirtualClock();
        // Drains work left queued before the test so it cannot fire inside it.
        MainLoop::main().runUntilIdle();
    }
    // Five seconds outlasts every slide used here, so none carries into the next test.
    void TearDown() override { MainLoop::main().advance(5); }
};

using InformationBarShow = InformationBarTest;
using InformationBarTouches = InformationBarTest;
using InformationBarHide = InformationBarTest;
using InformationBarContent = InformationBarTest;
using InformationBarTable = InformationBarTest;
using InformationBarLayout = InformationBarTest;
using InformationBarLook = InformationBarTest;
using InformationBarLifetime = InformationBarTest;

bool near(const Color& a, const Color& b)
{
    // About 2.5 steps of an 8-bit channel, enough for rounding in a snapshot's pixels.
    constexpr double kTolerance = 2.5 / 255;
    return std::abs(a.red - b.red) <= kTolerance && std::abs(a.green - b.green) <= kTolerance
        && std::abs(a.blue - b.blue) <= kTolerance && std::abs(a.alpha - b.alpha) <= kTolerance;
}

std::string describe(const Color& c)
{
    // Colour channels are scaled back to 0–255 for reading, while alpha stays a fraction.
    return "rgba(" + std::to_string(c.red * 255) + ", " + std::to_string(c.green * 255) + ", "
        + std::to_string(c.blue * 255) + ", " + std::to_string(c.alpha) + ")";
}

std::string describe(const Rect& r)
{
    return "(" + std::to_string(r.minX()) + ", " + std::to_string(r.minY()) + ", " + std::to_string(r.width()) + ", "
        + std::to_string(r.height()) + ")";
}

// Frames set through a centre come back within rounding of what was asked.
::testing::AssertionResult sameRect(const char* actualText, const char* expectedText, const Rect& actual, const Rect& expected)
{
    // Frames are compared with a tolerance because they are stored through a centre and may lose a
    // tiny amount in the halving.
    constexpr double kTolerance = 1e-9;
    if (std::abs(actual.minX() - expected.minX()) <= kTolerance && std::abs(actual.minY() - expected.minY()) <= kTolerance
        && std::abs(actual.width() - expected.width()) <= kTolerance
        && std::abs(actual.height() - expected.height()) <= kTolerance)
        return ::testing::AssertionSuccess();
    // EXPECT_PRED_FORMAT2 passes in the source text of both arguments, so a failure names the
    // expressions and prints both rects.
    return ::testing::AssertionFailure() << actualText << " is " << describe(actual) << ", not " << expectedText << " "
                                         << describe(expected);
}

// ---- Show ----

TEST_F(InformationBarShow, SlidesInOverTheViewAndCountsAsClosed)
{
    Stage s;
    // The frame is set to the closed position at once, but the bar is added to the map only when
    // the 0.2 s slide-in ends.
    s.bar->showInView(s.map);
    // From just below the view to its header position; it joins the view at the end.
    EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), s.closedFrame());
    // With no reload yet, the instructions show the default closed text.
    EXPECT_EQ(s.bar->instructionsLabel()->text(), "Slide up for items in this section");
    // At 0.19 s the bar is still not in the view; at 0.21 s it is.
    MainLoop::main().advance(0.19);
    EXPECT_EQ(s.bar->superview(), nullptr);
    MainLoop::main().advance(0.02);
    EXPECT_EQ(s.bar->superview(), s.map);
    EXPECT_FALSE(s.bar->isOpened());
    ASSERT_TRUE(s.bar->backgroundColor());
    // showInView supplies white only because nothing had set a background before; the look test
    // shows a new bar has none.
    EXPECT_EQ(*s.bar->backgroundColor(), Color::white());
    // Showing reports no show/hide events to the delegate.
    EXPECT_TRUE(s.listener->events.empty());

    // Shown again over a view that got another subview since: in front of it, and a
    // background the host chose stays.
    const Color chosen = Color::rgba(0.9, 0.9, 0.8);
    s.bar->setBackgroundColor(chosen);
    s.map->addSubview(std::make_shared<View>(makeRect(0, 0, 50, 50)));
    s.bar->showInView(s.map);
    MainLoop::main().advance(0.21);
    // Two subviews means the bar was not added twice, and being last puts it in front of the newer
    // view.
    EXPECT_EQ(s.map->subviews().back(), s.bar);
    EXPECT_EQ(s.map->subviews().size(), 2u);
    EXPECT_EQ(*s.bar->backgroundColor(), chosen);
    EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), s.closedFrame());
}

// ---- Touches ----

TEST_F(InformationBarTouches, TapTogglesAndDidEventsComeOnceAfterTheSlide)
{
    Stage s;
    s.show();
    s.tap({160, 420}); // on the closed header
    // The will event is sent on the tap and the frame is already the open target; only the opened
    // state waits for the slide.
    EXPECT_EQ(s.listener->events, (Events {"willShow"}));
    EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), s.openFrame());
    EXPECT_EQ(s.bar->instructionsLabel()->text(), "Slide down to close");
    // The tap slide lasts 0.25 s: still closed at 0.24, opened at 0.26.
    MainLoop::main().advance(0.24);
    EXPECT_FALSE(s.bar->isOpened());
    EXPECT_EQ(s.listener->events, (Events {"willShow"}));
    MainLoop::main().advance(0.02);
    EXPECT_TRUE(s.bar->isOpened());
    MainLoop::main().advance(1);
    EXPECT_EQ(s.listener->events, (Events {"willShow", "didShow"}));

    s.listener->events.clear();
    // Open, the header occupies the top 85 points, so y 40 is on it.
    s.tap({160, 40}); // on the open bar's header
    EXPECT_EQ(s.listener->events, (Events {"willHide"}));
    // Same pattern in reverse: willHide at once, closed frame target at once, state flips after
    // 0.25 s.
    EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), s.closedFrame());
    MainLoop::main().advance(0.24);
    EXPECT_TRUE(s.bar->isOpened());
    MainLoop::main().advance(0.02);
    EXPECT_FALSE(s.bar->isOpened());
    MainLoop::main().advance(1);
    EXPECT_EQ(s.listener->events, (Events {"willHide", "didHide"}));
}

TEST_F(InformationBarTouches, ReleaseGoesByVelocityThenByPosition)
{
    // The closed header's top is at 395: a finger at 420 holds it 25 points down. The open
    // bar is held at 40. The last move gives the velocity.
    struct Case {
        const char* name;
        bool startsOpen;
        double down;
        std::vector<double> moves;
        bool endsOpen;
        // Length of the slide the release starts, for checking that the state flips between
        // duration − 0.01 and duration + 0.01.
        double duration;
    };
    // Open bars are grabbed at 40, their top at 0, so top = finger − 40; closed ones at 420, top =
    // finger − 25. Without a flick the bar opens when its top is at or above 240, half the
    // 480-point map: 265 gives top 240 and opens, 304 gives 279 and closes, 294 from open gives
    // 254 and closes. For flicks down the durations match 0.75 / sqrt(v), e.g. v = 9 gives 0.25
    // and v = 25 gives 0.15.
    const Case cases[] = {
        {"flick up, v = -16", false, 420, {410, 394}, true, 0.25},
        {"quicker flick up, v = -25", false, 420, {400, 375}, true, 0.2},
        {"flick down, v = 9", true, 40, {50, 59}, false, 0.25},
        {"quicker flick down, v = 25", true, 40, {60, 85}, false, 0.15},
        {"v = -10 is no flick; released high", false, 420, {210, 200}, true, 0.25},
        {"v = 5 is no flick; released low", true, 40, {300, 305}, false, 0.25},
        {"slow drag up released above half", false, 420, {300, 250, 246}, true, 0.25},
        {"slow drag up released exactly half way", false, 420, {270, 265}, true, 0.25},
        {"slow drag up released below half", false, 420, {300, 304}, false, 0.25},
        {"slow drag down released below half", true, 40, {200, 290, 294}, false, 0.25},
        {"slow drag down released above half", true, 40, {200, 196}, true, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        s.show(c.startsOpen);
        // Touching the bar sends the will event for the opposite state, whatever the release then
        // chooses.
        s.drag(c.down, c.moves);
        EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), c.endsOpen ? s.openFrame() : s.closedFrame());
        Events expected {c.startsOpen ? "willHide" : "willShow"};
        // When the release returns the bar to where it began, no did event is expected and the
        // state never changes.
        if (c.startsOpen != c.endsOpen) {
            // The state and the "did" event change when the slide's time is over.
            MainLoop::main().advance(c.duration - 0.01);
            EXPECT_EQ(s.bar->isOpened(), c.startsOpen);
            EXPECT_EQ(s.listener->events, expected);
            expected.push_back(c.endsOpen ? "didShow" : "didHide");
        }
        // Either way the final state must be in place 0.01 s after the slide's length.
        MainLoop::main().advance(0.02);
        EXPECT_EQ(s.bar->isOpened(), c.endsOpen);
        MainLoop::main().advance(1);
        EXPECT_EQ(s.listener->events, expected);
    }
}

TEST_F(InformationBarTouches, DragFollowsTheFingerBetweenOpenAndClosed)
{
    Stage s;
    s.show();
    // Grabbed at 420 on a closed top of 395, so the finger holds the bar 25 points from its top.
    s.window->touchDown(1, {160, 420});
    // The header's top stays 25 points above the finger, no lower than closed and no
    // higher than open.
    const struct {
        double finger;
        double top;
    } steps[] = {{430, 395}, {300, 275}, {100, 75}, {-200, 0}, {500, 395}, {200, 175}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.finger);
        s.window->touchMove(1, {160, step.finger});
        EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), makeRect(0, step.top, 320, 480));
    }
    // A layout while the finger is down leaves the bar under it.
    s.bar->setNeedsLayout();
    // Layout must not snap the bar back to closed or open while a finger holds it.
    s.window->layoutIfNeeded();
    EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), makeRect(0, 175, 320, 480));
    // The last move went from 500 to 200, a velocity of −300, which is a flick up, so the bar
    // opens.
    s.window->touchUp(1);
    EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), s.openFrame());
}

TEST_F(InformationBarTouches, CancelTakesTheBarBackWithoutDidEvents)
{
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        Stage s;
        s.show(open);
        // Each bar is grabbed on its header: y 40 when open, y 420 when closed.
        s.window->touchDown(1, {160, open ? 40.0 : 420.0});
        s.window->touchMove(1, {160, 250});
        // The will event from the touch stays in the record, but a cancel never produces a did
        // event, and the frame goes back to where it began.
        s.window->touchCancel(1);
        EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), open ? s.openFrame() : s.closedFrame());
        MainLoop::main().advance(1);
        EXPECT_EQ(s.bar->isOpened(), open);
        EXPECT_EQ(s.listener->events, (Events {open ? "willHide" : "willShow"}));
    }
}

TEST_F(InformationBarTouches, FixedBarIgnoresTouchesUntilTheDataSourceFreesIt)
{
    Stage s;
    s.show();
    s.section->isFixed = true;
    // Fixed is read only on a reload, so setting the field alone changes nothing.
    s.bar->reloadDataForItem(s.item);
    EXPECT_TRUE(s.bar->fixed());

    // A tap, a full drag and a cancelled drag all leave no event and no movement.
    s.tap({160, 420});
    s.drag(420, {300, 200, 150});
    s.window->touchDown(1, {160, 420});
    s.window->touchMove(1, {160, 100});
    s.window->touchCancel(1);
    EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), s.closedFrame());
    MainLoop::main().advance(1);
    EXPECT_FALSE(s.bar->isOpened());
    EXPECT_TRUE(s.listener->events.empty());

    // Only touches are shut out: the host may still open it, and the open bar stays.
    s.bar->slideUp(0.25);
    MainLoop::main().advance(0.25);
    s.listener->events.clear();
    s.tap({160, 40});
    // Dragging the open fixed bar down past half way would close it if touches counted; it stays
    // open.
    s.drag(40, {300, 320});
    MainLoop::main().advance(1);
    EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), s.openFrame());
    EXPECT_TRUE(s.bar->isOpened());
    EXPECT_TRUE(s.listener->events.empty());

    s.section->isFixed = false;
    // The reload clears fixed, so the same tap on the open header now closes the bar.
    s.bar->reloadDataForItem(s.item);
    s.tap({160, 40});
    MainLoop::main().advance(1);
    EXPECT_FALSE(s.bar->isOpened());
    EXPECT_EQ(s.listener->events, (Events {"willHide", "didHide"}));
}

TEST_F(InformationBarTouches, SlidesTakeBadDurationsAsNone)
{
    // Negative, NaN and infinite durations are each tried in a fresh stage.
    for (const double duration : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(duration);
        Stage s;
        s.show();
        s.bar->slideUp(duration);
        // Advancing by zero only runs what is due now, so the state flips at once, as for a
        // zero-length slide.
        MainLoop::main().advance(0);
        EXPECT_TRUE(s.bar->isOpened());
        s.bar->slideDown(duration);
        MainLoop::main().advance(0);
        EXPECT_FALSE(s.bar->isOpened());
        // Programmatic slides report only the did events; no will events are sent for them.
        EXPECT_EQ(s.listener->events, (Events {"didShow", "didHide"}));
    }
}

TEST_F(InformationBarTouches, OvertakenSlideChangesNothingWhenItsTimeIsUp)
{
    // A slow flick down (v = 6: 0.75 / sqrt(6), about 0.31 s) is flicked back up
    // (v = -16: 0.25 s) 0.05 s later: the second slide ends first, and the first one's
    // end must not mark the open bar closed.
    Stage s;
    // Starts open, top at 0, with the did event already cleared.
    s.showOpen();
    s.drag(40, {100, 106});
    MainLoop::main().advance(0.05);
    // The second drag starts at 420, on the bar, which is still counted as open, so it too reports
    // willHide.
    s.drag(420, {410, 394});
    MainLoop::main().advance(1);
    EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), s.openFrame());
    EXPECT_TRUE(s.bar->isOpened());
    // The bar never got to be closed, so there was nothing to show again.
    EXPECT_EQ(s.listener->events, (Events {"willHide", "willHide"}));
}

// ---- Hide ----

TEST_F(InformationBarHide, LeavesTheViewAndReportsOnlyForAnOpenBar)
{
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        Stage s;
        s.show(open);
        // Gives the bar a current item, so hide can be seen to drop it.
        s.bar->reloadDataForItem(s.item);
        s.bar->hide();
        EXPECT_EQ(s.bar->currentItem(), nullptr);
        // The hide target is just below the view, y 480 on a 480-point map, set at once.
        EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), makeRect(0, 480, 320, 480));
        const Events will = open ? Events {"willHide"} : Events {};
        EXPECT_EQ(s.listener->events, will);
        // Hiding takes 0.2 s: an open bar reads opened until then, and willHide is the only event
        // before it ends.
        MainLoop::main().advance(0.19);
        EXPECT_EQ(s.bar->isOpened(), open);
        EXPECT_EQ(s.listener->events, will);
        MainLoop::main().advance(0.02);
        EXPECT_FALSE(s.bar->isOpened());
        MainLoop::main().advance(1);
        // A closed bar hides silently; only an open one reports willHide and then didHide.
        EXPECT_EQ(s.listener->events, open ? (Events {"willHide", "didHide"}) : Events {});

        // A later layout keeps it out of view, and nothing of it shows over the map.
        s.bar->setNeedsLayout();
        const auto image = s.window->snapshot(1);
        ASSERT_TRUE(image);
        EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), makeRect(0, 480, 320, 480));
        // Rows near the bottom edge check that neither the header nor its shadow shows over the
        // map.
        for (const int y : {100, 400, 470, 476})
            EXPECT_TRUE(near(image->colorAt(3, y), kMapColor)) << y << ": " << describe(image->colorAt(3, y));

        // Shown again, it comes back closed.
        s.show();
        // Showing again uses the closed frame even if the bar was open when hidden.
        EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), s.closedFrame());
        EXPECT_FALSE(s.bar->isOpened());
    }
}

// ---- Content ----

TEST_F(InformationBarContent, ReloadFillsTheLabelsFromWhatTheDataSourceImplements)
{
    struct Case {
        const char* name;
        std::shared_ptr<InformationBarDataSource> source;
        std::string location, keyword, closedText, openText;
        int rows;
    };
    // One source implements every optional operation; the other falls back to the bar's default
    // texts and empty labels.
    const Case cases[] = {
        {"every operation", std::make_shared<Section>(), "Dairy & Eggs", "milk", "Pull up for 3 products",
            "Push down to go back", 3},
        {"required operations only", std::make_shared<RowsOnly>(), "", "", "Slide up for items in this section",
            "Slide down to close", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        // Replaces the Stage's Section; the bar then asks only this source.
        s.bar->setDataSource(c.source);
        s.show();
        // The reload must overwrite this, including with an empty string when the source gives no
        // keyword.
        s.bar->setKeyWordLabelText("stale");
        s.bar->reloadDataForItem(s.item);
        EXPECT_EQ(s.bar->currentItem(), s.item);
        EXPECT_FALSE(s.bar->fixed());
        EXPECT_EQ(s.bar->locationLabel()->text(), c.location);
        EXPECT_EQ(s.bar->keywordLabel()->text(), c.keyword);
        EXPECT_EQ(s.bar->instructionsLabel()->text(), c.closedText);
        // The instructions switch to the open text as the slide starts, without a clock advance.
        s.bar->slideUp(0.25);
        EXPECT_EQ(s.bar->instructionsLabel()->text(), c.openText);
        // A reload of the open bar keeps the open bar's line.
        s.bar->reloadDataForItem(s.item);
        EXPECT_EQ(s.bar->instructionsLabel()->text(), c.openText);
        s.bar->slideDown(0.25);
        EXPECT_EQ(s.bar->instructionsLabel()->text(), c.closedText);
        // The row count is the source's own count, read again on the reload.
        EXPECT_EQ(s.bar->table()->numberOfRowsInSection(0), c.rows);
    }
}

TEST_F(InformationBarContent, NoItemOrNoDataSourceLeavesTheBarEmpty)
{
    Stage s;
    s.show();
    // Shared checks for a bar with nothing read: not fixed, empty labels, default closed text, no
    // rows.
    const auto expectEmpty = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(s.bar->fixed());
        EXPECT_EQ(s.bar->locationLabel()->text(), "");
        EXPECT_EQ(s.bar->keywordLabel()->text(), "");
        EXPECT_EQ(s.bar->instructionsLabel()->text(), "Slide up for items in this section");
        EXPECT_EQ(s.bar->table()->numberOfRowsInSection(0), 0);
    };
    // Fixed and three rows first, so each case below must reset them, not just leave them alone.
    s.section->isFixed = true;
    s.bar->reloadDataForItem(s.item);
    ASSERT_EQ(s.bar->table()->numberOfRowsInSection(0), 3);

    // A null item clears the current item and everything read for it.
    s.bar->reloadDataForItem(nullptr);
    EXPECT_EQ(s.bar->currentItem(), nullptr);
    expectEmpty("no item");

    s.bar->reloadDataForItem(s.item);
    s.bar->setDataSource(nullptr);
    // The item is kept, but with no source every value falls back.
    s.bar->reloadDataForItem(s.item);
    EXPECT_EQ(s.bar->currentItem(), s.item);
    expectEmpty("no data source");

    // A data source that is gone counts as none.
    s.bar->setDataSource(s.section);
    s.bar->reloadDataForItem(s.item);
    // The Stage's pointer was the test's last one to this Section, so the next reload finds no
    // source.
    s.section.reset();
    s.bar->reloadDataForItem(s.item);
    expectEmpty("data source gone");

    // clear keeps the item but drops what was read for it, and asks the table again.
    s.section = std::make_shared<Section>();
    s.section->isFixed = true;
    s.bar->setDataSource(s.section);
    s.bar->reloadDataForItem(s.item);
    ASSERT_TRUE(s.bar->fixed());
    // The rows are emptied before clear, so the table's refreshed count can only be zero if clear
    // asked again.
    s.section->rows.clear();
    // Keeps the current item; fixed, labels and rows go back to empty.
    s.bar->clear();
    EXPECT_EQ(s.bar->currentItem(), s.item);
    expectEmpty("cleared");
}

// ---- Table ----

TEST_F(InformationBarTable, RowsAndHeightsComeFromTheDataSourceAndDelegate)
{
    Stage s;
    s.showOpen();
    // Only row 1 gets a height; rows 0 and 2 fall back to 44.
    s.listener->heights[1] = 60;
    s.bar->reloadDataForItem(s.item);
    s.window->layoutIfNeeded();
    const auto table = s.bar->table();
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    // Rows stack with no gap: 0 to 44, then 60 points to 104, then 104 to 148.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), makeRect(0, 0, 320, 44));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), makeRect(0, 44, 320, 60));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), makeRect(0, 104, 320, 44));
    for (int row = 0; row < 3; ++row) {
        const auto cell = table->cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->textLabel()->text(), s.section->rows[size_t(row)]);
    }

    // Without a delegate every row takes 44 points.
    s.bar->setDelegate(nullptr);
    s.bar->reloadDataForItem(s.item);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), makeRect(0, 44, 320, 44));

    // Without a current item there are no rows.
    s.bar->hide();
    // The table asks the bar again, which has no item after hide, so it reports zero rows.
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
}

TEST_F(InformationBarTable, TapOnARowTellsTheDelegateThenRunsTheHandler)
{
    Stage s;
    s.showOpen();
    s.bar->reloadDataForItem(s.item);
    // Row 1 lies from 44 to 88 in the table, which starts 85 points down the open bar.
    s.tap({160, 85 + 44 + 30});
    // The delegate hears of the row first, then the bar's tap handler runs.
    EXPECT_EQ(s.listener->events, (Events {"select 1", "tap"}));
    EXPECT_EQ(s.listener->selectedItem, s.item.get());
    // The row is deselected once the tap is handled.
    EXPECT_EQ(s.bar->table()->indexPathForSelectedRow(), std::nullopt);
    // The tap was the table's, not the bar's: the bar stays open.
    MainLoop::main().advance(1);
    EXPECT_TRUE(s.bar->isOpened());
    EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), s.openFrame());
}

// ---- Layout ----

TEST_F(InformationBarLayout, FramesFollowTheViewTheBarIsIn)
{
    // Two labels split the 85-point header into thirds of about 28.33 points each.
    const double third = 85.0 / 3;
    for (const Size size : {Size {320, 480}, Size {400, 300}}) {
        SCOPED_TRACE(size.width);
        Stage s;
        s.show();
        // The map changes size under the shown bar, as on a rotation.
        s.map->setFrame(makeRect(0, 0, size.width, size.height));
        s.window->layoutIfNeeded();
        const double w = size.width, h = size.height;
        // For 400 × 300 the closed top is 300 − 85 = 215, and the bar stays the map's full height.
        EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), makeRect(0, h - 85, w, h));
        EXPECT_PRED_FORMAT2(sameRect, s.bar->locationLabel()->frame(), makeRect(0, 0, w, third));
        EXPECT_PRED_FORMAT2(sameRect, s.bar->keywordLabel()->frame(), makeRect(5, third, w - 10, third));
        // Instructions fill the bottom quarter of the header: 0.75 × 85 = 63.75 down, 21.25 high.
        EXPECT_PRED_FORMAT2(sameRect, s.bar->instructionsLabel()->frame(), makeRect(0, 63.75, w, 21.25));
        // The line is half the width, centred, and on the instructions' top edge.
        EXPECT_PRED_FORMAT2(sameRect, s.bar->line()->frame(), makeRect(w / 4, 63.75, w / 2, 1));
        // The table starts right under the header and fills the rest of the height.
        EXPECT_PRED_FORMAT2(sameRect, s.bar->table()->frame(), makeRect(0, 85, w, h - 85));

        s.bar->slideUp(0.25);
        s.bar->setNeedsLayout();
        s.window->layoutIfNeeded();
        // After the slide starts, a layout keeps the open frame, the map's full bounds.
        EXPECT_PRED_FORMAT2(sameRect, s.bar->frame(), makeRect(0, 0, w, h));
    }
}

// ---- Look ----

TEST_F(InformationBarLook, AsMade)
{
    // A fresh bar, never shown, so every value is its construction default.
    const InformationBar bar;
    EXPECT_EQ(bar.locationLabel()->backgroundColor(), Color::rgba(47 / 255.0, 136 / 255.0, 15 / 255.0));
    EXPECT_EQ(bar.locationLabel()->textColor(), Color::white());
    EXPECT_EQ(bar.locationLabel()->font(), Font::systemFontOfSize(17));
    EXPECT_EQ(bar.locationLabel()->numberOfLines(), 0);
    EXPECT_TRUE(bar.locationLabel()->adjustsFontSizeToFitWidth());
    EXPECT_EQ(bar.locationLabel()->minimumScaleFactor(), 0.7);
    EXPECT_EQ(bar.keywordLabel()->backgroundColor(), std::nullopt);
    EXPECT_EQ(bar.textColor(), Color::black());
    EXPECT_EQ(bar.instructionsLabel()->backgroundColor(), std::nullopt);
    EXPECT_EQ(bar.instructionsLabel()->textColor(), Color::rgba(0.15, 0.15, 0.15));
    EXPECT_EQ(bar.instructionsLabel()->font(), Font::systemFontOfSize(12));
    for (const auto& label : {bar.locationLabel(), bar.keywordLabel(), bar.instructionsLabel()})
        EXPECT_EQ(label->textAlignment(), Label::TextAlignment::Center);
    EXPECT_EQ(bar.line()->backgroundColor(), Color::rgba(0.85, 0.85, 0.85));
    // Flexible width, height and top margin keep it at the bottom of a view that resizes.
    EXPECT_EQ(bar.autoresizingMask(), unsigned(View::FlexibleWidth | View::FlexibleHeight | View::FlexibleTopMargin));
    // No clipping, so the shadow set below can draw outside the bar's bounds.
    EXPECT_FALSE(bar.clipsToBounds());
    EXPECT_EQ(bar.layer()->shadowOffset(), (Size {0, 0}));
    EXPECT_EQ(bar.layer()->shadowRadius(), 2);
    EXPECT_EQ(bar.layer()->shadowOpacity(), 0.5);
    // No background until showInView, which sets white when none was chosen.
    EXPECT_EQ(bar.backgroundColor(), std::nullopt);
}

TEST_F(InformationBarLook, HeaderShowsAtTheBottomOfTheMap)
{
    Stage s;
    s.show();
    s.bar->reloadDataForItem(s.item);
    // The snapshot is taken right after the slide-in, with the header across the bottom 85 rows,
    // from 395 to 480.
    const auto image = s.window->snapshot(1);
    ASSERT_TRUE(image);
    const struct {
        int y;
        Color color;
    } samples[] = {
        {380, kMapColor},                                         // the map above the bar
        {400, Color::rgba(47 / 255.0, 136 / 255.0, 15 / 255.0)}, // the location label
        {477, Color::white()},                                    // the bar's own background
    };
    for (const auto& sample : samples) {
        const Color seen = image->colorAt(2, sample.y);
        // Each sample is taken at x 2, near the left edge, and must match within the rounding
        // tolerance.
        EXPECT_TRUE(near(seen, sample.color)) << sample.y << ": " << describe(seen);
    }
}

TEST_F(InformationBarLook, AppearanceSettersReachTheirViews)
{
    InformationBar bar;
    const Color red = Color::rgba(1, 0, 0), blue = Color::rgba(0, 0, 1), green = Color::rgba(0, 1, 0);
    // The bar's text colour goes to the keyword label and reads back from the bar.
    bar.setTextColor(red);
    bar.setLocationColor(blue);
    bar.setLocationLabelBackgroundColor(green);
    bar.setInstructionLabelColor(blue);
    bar.setInstructionLabelText("Swipe");
    bar.setKeyWordLabelText("bread");
    // Hiding sets only the view's hidden flag; passing false shows it again.
    bar.hideInstructionLabel(true);
    bar.hideInstructionLine(true);
    EXPECT_EQ(bar.keywordLabel()->textColor(), red);
    EXPECT_EQ(bar.textColor(), red);
    EXPECT_EQ(bar.locationLabel()->textColor(), blue);
    EXPECT_EQ(bar.locationLabel()->backgroundColor(), green);
    EXPECT_EQ(bar.instructionsLabel()->textColor(), blue);
    EXPECT_EQ(bar.instructionsLabel()->text(), "Swipe");
    EXPECT_EQ(bar.keywordLabel()->text(), "bread");
    EXPECT_TRUE(bar.instructionsLabel()->isHidden());
    EXPECT_TRUE(bar.line()->isHidden());
    bar.hideInstructionLabel(false);
    bar.hideInstructionLine(false);
    EXPECT_FALSE(bar.instructionsLabel()->isHidden());
    EXPECT_FALSE(bar.line()->isHidden());
}

// ---- Lifetime ----

TEST_F(InformationBarLifetime, SlidesEndQuietlyWhenTheBarOrItsListenerIsGone)
{
    Stage s;
    s.show();
    // The tap starts a slide open and sends willShow while the listener is still there.
    s.tap({160, 420});
    // With the test's listener gone, the slide's end has no one to tell but must still set the
    // opened state.
    s.listener.reset(); // the delegate goes while the slide runs
    MainLoop::main().advance(1);
    EXPECT_TRUE(s.bar->isOpened());

    // The bar goes while it slides; the host still holds its table.
    const auto table = s.bar->table();
    s.bar->slideDown(0.25);
    s.bar->removeFromSuperview();
    // The bar is destroyed with its slide down still pending; advancing the clock must then do
    // nothing to it.
    s.bar.reset();
    MainLoop::main().advance(1);
    // The table's data source now reads as null rather than pointing at the destroyed bar, and a
    // reload gives zero rows.
    EXPECT_EQ(table->dataSource(), nullptr);
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
}

} // namespace
} // namespace plexa
