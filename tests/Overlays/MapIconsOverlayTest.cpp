/*
 * Checks how map icons show and hide with the map zoom level, fade in, take taps, follow floors
 * and stack beneath other pins. The fixture loads the generated two-floor store at zoom scale 2
 * and installs a Host that records delegate calls. iconAt builds a magenta icon at the control
 * point nearest a window point, and addOverlay wires the icons to the host before handing the
 * overlay to the controller, which is when icons are first evaluated. Time moves only through
 * MainLoop::main().advance, so fade checks read the layer's presentation value at explicit times
 * instead of waiting.
 */
#include "../MapController/MapStack.h"
#include "Overlays/CalloutView.h"
#include "Overlays/CustomOverlay.h"
#include "Overlays/MapIconOverlayItem.h"
#include "Overlays/MapIconsOverlay.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace plexa {
namespace {

// Ranges are closed at both ends and an icon with no ranges shows at any level. With {2,3} and
// {5,6}, level 4 falls in the gap and 1.999 lies just below the first range, so both are hidden.
TEST(MapIconOverlayItem, VisibleWithinAnyRangeBothEndsIncluded)
{
    const std::vector<ZOOM> none;
    const std::vector<ZOOM> two {{2, 3}, {5, 6}};
    // The rows hold references to `none` and `two`, which outlive the loop that reads them.
    const struct {
        const std::vector<ZOOM>& ranges;
        double level;
        bool visible;
    } cases[] = {
        {none, 0.5, true},
        {none, 1, true},
        {none, 1e6, true},
        {two, 2, true},
        {two, 2.5, true},
        {two, 3, true},
        {two, 5, true},
        {two, 6, true},
        {two, 1.999, false},
        {two, 4, false},
        {two, 7, false},
    };
    for (const auto& c : cases) {
        MapIconOverlayItem icon;
        icon.setZoomLevels(c.ranges);
        // The message prints the range count and the level so that a failing row can be told apart
        // from the others.
        EXPECT_EQ(icon.visibleAtZoomLevel(c.level), c.visible) << c.ranges.size() << " ranges, level " << c.level;
    }
}

// With no image set, neither fade call may create an image view.
TEST(MapIconOverlayItem, WithoutAnImageFadingDoesNothing)
{
    MapIconOverlayItem icon;
    icon.fadeIn();
    icon.fadeOut();
    EXPECT_FALSE(icon.imageView());
}

// A host that, as hosts of callout overlays do, asks for the selected item's callout,
// and hears of taps no overlay took.
class Host : public MapControllerDelegate, public CalloutOverlayDelegate {
public:
    void mapControllerDidFinishLoading(MapController&) override {}
    void mapTappedAtPoint(Point) override { ++mapTaps; }
    // Each selection first records the event, then asks for the selected item's callout the way a
    // callout host would.
    void calloutOverlayDidItemSelected(CalloutOverlay& overlay, const std::shared_ptr<OverlayItem>& item) override
    {
        events.push_back("selected " + item->title());
        askForCallout(overlay, item);
    }
    void calloutOverlayDidItemReselected(CalloutOverlay& overlay, const std::shared_ptr<OverlayItem>& previous,
        const std::shared_ptr<OverlayItem>& item) override
    {
        events.push_back("reselected " + previous->title() + " -> " + item->title());
        askForCallout(overlay, item);
    }
    void calloutOverlayDidItemDeselected(CalloutOverlay&, const std::shared_ptr<OverlayItem>& previous) override
    {
        events.push_back("deselected " + previous->title());
    }

    // Calls both overloads of showCalloutForItem but counts one request, so the tests can check
    // that an icon overlay turns every such request down without a callout view.
    void askForCallout(CalloutOverlay& overlay, const std::shared_ptr<OverlayItem>& item)
    {
        const auto map = overlay.mapView();
        overlay.showCalloutForItem(item, map, map->tiledView());
        overlay.showCalloutForItem(item, map, map->tiledView(), false);
        ++calloutRequests;
    }

    int mapTaps = 0;
    int calloutRequests = 0;
    std::vector<std::string> events;
};

// The generated two-floor store (map zoom level = 2 / zoom scale) with a host.
class MapIconsOverlayTest : public test::StoreTest {
protected:
    // The overlay's host must be the map delegate before any test taps. Zoom scale 2 gives map
    // zoom level 2 / 2 = 1.
    void SetUp() override
    {
        StoreTest::SetUp();
        host = std::make_shared<Host>();
        stack->controller->setMapControllerDelegate(host);
        stack->content->setZoomScale(2);
    }

    // An opaque square whose side × side pixels all hold the one ARGB value; the default side of
    // 12 gives 144 pixels.
    static std::shared_ptr<Image> solidImage(uint32_t argb, int side = 12)
    {
        return Image::imageWithPixels(side, side, std::vector<uint32_t>(size_t(side) * side, argb));
    }

    // An icon at the control point of `level` nearest to where `screen` (a window
    // point) shows the map now.
    std::shared_ptr<MapIconOverlayItem> iconAt(const std::string& title, int32_t level, std::vector<ZOOM> ranges,
        Point screen = {160, 240})
    {
        // Converts the window point into the tiled view, then into map fractions that can be
        // compared with control point x and y.
        const auto& tiled = stack->mapView->tiledView();
        const Point here = tiled->convertPointFromView(screen, nullptr);
        const Size size = tiled->sizeForCurrentScale();
        const double zoom = stack->content->zoomScale();
        const double fx = here.x * zoom / size.width, fy = here.y * zoom / size.height;
        // Straight-line search over every control point on floors of `level`; the strict `<` keeps
        // the first of two equally near points.
        std::shared_ptr<CMControlPoint> nearest;
        double best = std::numeric_limits<double>::infinity();
        for (const auto& floor : bundle->mapMetadata()->floors())
            if (floor->level() == level)
                for (const auto& point : floor->controlPoints())
                    if (const double d = std::hypot(point->x() - fx, point->y() - fy); d < best) {
                        best = d;
                        nearest = point;
                    }
        // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT.
        EXPECT_TRUE(nearest) << "floor " << level;
        auto icon = std::make_shared<MapIconOverlayItem>();
        icon->setTitle(title);
        icon->setPoint(nearest);
        icon->setZoomLevels(std::move(ranges));
        // Opaque magenta, whose red 1, green 0 and blue 1 the snapshot test reads back.
        icon->setImage(solidImage(0xFFFF00FF));
        return icon;
    }

    // Delegate and items are set before the controller receives the overlay. The tests rely on
    // adding the overlay to set each icon's alpha for the current zoom.
    std::shared_ptr<MapIconsOverlay> addOverlay(const std::vector<std::shared_ptr<MapIconOverlayItem>>& icons)
    {
        auto overlay = std::make_shared<MapIconsOverlay>();
        overlay->setDelegate(host);
        for (const auto& icon : icons)
            overlay->addItem(icon);
        stack->controller->addOverlay(overlay);
        return overlay;
    }

    static double now() { return MainLoop::main().now(); }
    // What the screen shows of the icon's alpha at `time`.
    static double shownAlpha(const OverlayItem& icon, double time)
    {
        // The opacity the layer shows at `time`; when no animation runs, this is the model alpha
        // passed as the fallback.
        return icon.imageView()->layer()->presentationValue("opacity", icon.imageView()->alpha(), time);
    }
    static bool fading(const OverlayItem& icon)
    {
        // A fade counts as running while its keyed animation is still attached to the layer.
        return icon.imageView()->layer()->animationForKey(MapIconOverlayItem::kFadeAnimationKey) != nullptr;
    }
    Point onScreen(const OverlayItem& icon) const
    {
        // The icon's centre in window coordinates, which is where the tests tap and sample.
        return icon.imageView()->superview()->convertPointToView(icon.imageView()->center(), nullptr);
    }

    std::shared_ptr<Host> host;
};

TEST_F(MapIconsOverlayTest, MapZoomLevelDecidesWhichIconsShow)
{
    struct Icon {
        const char* name;
        std::vector<ZOOM> ranges;
    };
    // Scale 2 is level 1 (always, close), scale 1 is level 2 (two, split's first range), scale 0.8
    // is level 2.5 (split's second range), and the fitted scale is above 2.6 (far).
    const std::vector<Icon> kinds {
        {"always", {}},
        {"close", {{1, 1.5}}},
        {"two", {{2, 2}}},
        {"split", {{1.2, 2}, {2.5, 2.6}}},
        {"far", {{2.6, 9}}},
    };
    std::vector<std::shared_ptr<MapIconOverlayItem>> icons;
    // Each kind sits on both floors, and the expected alphas do not depend on the floor.
    for (const int32_t level : {1, 2})
        for (const auto& kind : kinds)
            icons.push_back(iconAt(kind.name, level, kind.ranges));
    // An icon with ranges but no image. The checks skip it, and it must still have no image view
    // at the end.
    auto imageless = std::make_shared<MapIconOverlayItem>();
    imageless->setPoint(icons[0]->point());
    imageless->setZoomLevels({{1, 1}});
    icons.push_back(imageless);
    for (const auto& icon : icons) {
        if (icon->imageView()) {
            // Before the overlay evaluates them, icons with images start at alpha 0.
            EXPECT_EQ(icon->imageView()->alpha(), 0) << icon->title() << ": invisible until evaluated";
        }
    }

    const auto overlay = addOverlay(icons);
    const double fit = stack->content->minimumZoomScale();
    // If the whole-map level did not pass 2.6, the "far" row would fail for a reason unrelated to
    // the overlay.
    ASSERT_GT(2 / fit, 2.6) << "the whole map shows beyond the split icon's last range";
    // Scales applied one after the other, as a user zooms; the expected names are the
    // icons shown (alpha 1) at that scale.
    const struct {
        const char* what;
        double scale;
        std::vector<std::string> shown;
    } steps[] = {
        {"added at scale 2, level 1", 0, {"always", "close"}},
        {"scale 1, level 2", 1, {"always", "two", "split"}},
        {"scale 0.8, level 2.5", 0.8, {"always", "split"}},
        {"whole map", fit, {"always", "far"}},
        {"scale 4 allowed by the host, level 0.5 counts as 1", 4, {"always", "close"}},
        {"back to scale 1", 1, {"always", "two", "split"}},
    };
    for (const auto& step : steps) {
        // The maximum zoom must be raised first, or setting scale 4 would not reach 4, as the
        // assertion below checks.
        if (step.scale == 4)
            stack->content->setMaximumZoomScale(4);
        // A scale of 0 marks the first row, which keeps the scale of 2 set in SetUp.
        if (step.scale > 0)
            stack->content->setZoomScale(step.scale);
        ASSERT_NEAR(stack->content->zoomScale(), step.scale > 0 ? step.scale : 2, 1e-9) << step.what;
        for (const auto& icon : icons) {
            if (!icon->imageView())
                continue;
            const bool shown = std::ranges::find(step.shown, icon->title()) != step.shown.end();
            // Model alpha switches at once, whatever the fade is still showing.
            EXPECT_EQ(icon->imageView()->alpha(), shown ? 1 : 0)
                << step.what << ": " << icon->title() << " of floor " << icon->point()->floorLevel();
        }
        // Two seconds is longer than any fade, so no step begins with an animation still running.
        MainLoop::main().advance(2);
    }
    EXPECT_FALSE(imageless->imageView());
    EXPECT_EQ(overlay->items().size(), icons.size());
}

TEST_F(MapIconsOverlayTest, IconsFadeInOverASecondAndGoAtOnce)
{
    // Range [1.5, 2.5]: scale 2 gives level 1 (out) and scale 1 gives level 2 (in).
    const auto icon = iconAt("toilets", 1, {{1.5, 2.5}});
    const auto overlay = addOverlay({icon});
    ASSERT_EQ(icon->imageView()->alpha(), 0) << "level 1 is out of range";

    // Into range: the model alpha at once, the screen over a second.
    stack->content->setZoomScale(1);
    double start = now();
    EXPECT_EQ(icon->imageView()->alpha(), 1);
    EXPECT_DOUBLE_EQ(shownAlpha(*icon, start), 0);
    // The fade is linear over one second, so 0.25 s in it shows 0.25.
    EXPECT_NEAR(shownAlpha(*icon, start + 0.25), 0.25, 1e-9);
    MainLoop::main().advance(0.5);
    // Zooming on within range neither restarts nor jumps the fade.
    stack->content->setZoomScale(1.1);
    // Scale 1.1 is level about 1.82, still in range, so the fade keeps its course and shows 0.5
    // after 0.5 s.
    EXPECT_NEAR(shownAlpha(*icon, now()), 0.5, 1e-9);
    // After 0.49 s more the fade still runs; at exactly 1 s in total it has ended.
    MainLoop::main().advance(0.49);
    EXPECT_TRUE(fading(*icon));
    MainLoop::main().advance(0.01);
    EXPECT_FALSE(fading(*icon)) << "done after the duration";
    EXPECT_EQ(shownAlpha(*icon, now()), 1);

    // Out of range: gone at once, model and screen.
    stack->content->setZoomScale(2);
    EXPECT_EQ(icon->imageView()->alpha(), 0);
    EXPECT_EQ(shownAlpha(*icon, now()), 0);
    EXPECT_FALSE(fading(*icon));

    // A fade cut short by a fade-out: a fade-in after it starts from nothing, and the
    // first fade's end does not end the second.
    stack->content->setZoomScale(1);
    // Starts a fade, cuts it off after 0.5 s, then starts another. The first fade would have ended
    // 0.5 s into the second, so the check at 0.6 s shows that its end did not stop the second.
    MainLoop::main().advance(0.5);
    stack->content->setZoomScale(2);
    EXPECT_EQ(shownAlpha(*icon, now()), 0);
    stack->content->setZoomScale(1);
    start = now();
    EXPECT_DOUBLE_EQ(shownAlpha(*icon, start), 0);
    MainLoop::main().advance(0.6);
    EXPECT_TRUE(fading(*icon));
    EXPECT_NEAR(shownAlpha(*icon, now()), 0.6, 1e-9);
    MainLoop::main().advance(0.4);
    EXPECT_FALSE(fading(*icon));
    EXPECT_EQ(shownAlpha(*icon, now()), 1);

    // A new image starts invisible again until the next evaluation.
    icon->setImage(solidImage(0xFF00FF00));
    EXPECT_EQ(icon->imageView()->alpha(), 0);
    EXPECT_EQ(shownAlpha(*icon, now()), 0);
    stack->controller->redrawOverlay(overlay);
    EXPECT_EQ(icon->imageView()->alpha(), 1);
    EXPECT_TRUE(fading(*icon));
}

TEST_F(MapIconsOverlayTest, TappedIconIsSelectedButShowsNoCallout)
{
    // The icon with no ranges shows at level 1. The other, limited to [9, 9], stays at alpha 0.
    const auto shown = iconAt("lift", 1, {}, {100, 200});
    const auto hidden = iconAt("atm", 1, {{9, 9}}, {220, 330});
    const auto overlay = addOverlay({shown, hidden});
    ASSERT_EQ(shown->imageView()->alpha(), 1);
    ASSERT_EQ(hidden->imageView()->alpha(), 0);
    // Taps aim at the pin head, which sits kPinHeadHeight above the foot where the view's centre
    // is.
    const auto head = [&](const OverlayItem& icon) {
        const Point foot = onScreen(icon);
        return Point {foot.x, foot.y - CalloutOverlay::kPinHeadHeight};
    };
    const auto noCallout = [&] {
        EXPECT_FALSE(overlay->callout());
        for (const auto& view : stack->mapView->tiledView()->subviews())
            EXPECT_FALSE(dynamic_cast<CalloutView*>(view.get()));
    };

    tap(head(*shown));
    EXPECT_EQ(overlay->selectedItem(), shown);
    EXPECT_EQ(host->events, std::vector<std::string>({"selected lift"}));
    // The host asked for a callout once, yet noCallout below finds none, either on the overlay or
    // among the tiled view's subviews.
    EXPECT_EQ(host->calloutRequests, 1);
    noCallout();
    EXPECT_EQ(host->mapTaps, 0) << "the overlay took the tap";

    // An icon out of its zoom range still takes taps.
    tap(head(*hidden));
    EXPECT_EQ(overlay->selectedItem(), hidden);
    EXPECT_EQ(host->events.back(), "reselected lift -> atm");
    noCallout();
    EXPECT_EQ(host->mapTaps, 0);

    // A tap away from every icon clears the selection and reaches the host.
    tap({300, 100});
    EXPECT_FALSE(overlay->selectedItem());
    EXPECT_EQ(host->events.back(), "deselected atm");
    EXPECT_EQ(host->mapTaps, 1);
}

TEST_F(MapIconsOverlayTest, IconsShowOnlyOnTheirFloorAtTheirPoints)
{
    // The same window points are used on both floors, so icons of different floors overlap in
    // position.
    const std::vector<std::shared_ptr<MapIconOverlayItem>> icons {
        iconAt("ground a", 1, {}, {100, 200}),
        iconAt("ground b", 1, {}, {220, 330}),
        iconAt("upper a", 2, {}, {100, 200}),
        iconAt("upper b", 2, {{1, 1}}, {220, 330}),
    };
    addOverlay(icons);
    // Going 1, 2 and back to 1 checks that leaving a floor detaches its icons and returning
    // attaches them again.
    for (const int32_t level : {1, 2, 1}) {
        stack->controller->setFloor(level);
        const auto& tiled = stack->mapView->tiledView();
        for (const auto& icon : icons) {
            const auto& view = icon->imageView();
            const bool here = icon->point()->floorLevel() == level;
            EXPECT_EQ(view->superview(), here ? tiled : nullptr) << "floor " << level << ", " << icon->title();
            if (!here)
                continue;
            // Attached icons are centred on the position the icon computes for the tiled view.
            const Point expected = *icon->tiledViewPosition(*stack->mapView);
            EXPECT_NEAR(view->center().x, expected.x, 1e-6) << icon->title();
            EXPECT_NEAR(view->center().y, expected.y, 1e-6) << icon->title();
            // The floor change re-evaluates the zoom: only the range [1, 1] icon is out
            // at the fitted scale.
            EXPECT_EQ(view->alpha(), icon->title() == "upper b" ? 0 : 1) << icon->title();
        }
    }
}

TEST_F(MapIconsOverlayTest, RedrawFollowUpPutsIconsBeneathPins)
{
    // A plain pin from a CustomOverlay, added before the icons, at the control point of one more
    // icon that is not itself added.
    auto pin = std::make_shared<OverlayItem>();
    pin->setPoint(iconAt("spot", 1, {})->point());
    pin->setImage(solidImage(0xFF0000FF));
    auto pins = std::make_shared<CustomOverlay>();
    pins->setItem(pin);
    stack->controller->addOverlay(pins);
    const auto icons = std::vector {iconAt("a", 1, {}, {100, 200}), iconAt("b", 1, {}, {220, 330})};
    const auto overlay = addOverlay(icons);

    const auto& tiled = stack->mapView->tiledView();
    // The index of the item's view among the tiled view's subviews; a view not found gives the
    // subview count.
    const auto position = [&](const OverlayItem& item) {
        const auto& views = tiled->subviews();
        return std::ranges::find_if(views, [&](const auto& view) { return view.get() == item.imageView().get(); })
            - views.begin();
    };
    // Later overlays' views are added after the pin's, so they start in front of it.
    ASSERT_GT(position(*icons[0]), position(*pin)) << "added later, drawn in front";
    stack->controller->redrawOverlay(overlay);
    // After a redraw, sendIconsToBack must keep every icon attached while moving it below the pin.
    overlay->sendIconsToBack();
    for (const auto& icon : icons) {
        EXPECT_EQ(icon->imageView()->superview(), tiled);
        EXPECT_LT(position(*icon), position(*pin)) << icon->title();
    }
}

TEST_F(MapIconsOverlayTest, SnapshotShowsTheIconFadingIn)
{
    // Range [2, 2]: hidden at scale 2 (level 1), shown at scale 1 (level 2).
    const auto icon = iconAt("info", 1, {{2, 2}});
    addOverlay({icon});
    // Samples the window snapshot at the floored window coordinates of the icon's centre.
    const auto pixel = [&] {
        const Point at = onScreen(*icon);
        const auto image = stack->window->snapshot(1);
        return image->colorAt(int(std::floor(at.x)), int(std::floor(at.y)));
    };
    // The fade starts from nothing on screen: the map under the icon shows.
    stack->content->setZoomScale(1);
    // Read right after the zoom, when the fade shows alpha 0, so this is the map's own colour.
    const Color map = pixel();
    MainLoop::main().advance(0.5);
    const Color half = pixel();
    MainLoop::main().advance(0.5);
    const Color full = pixel();

    EXPECT_NEAR(full.red, 1, 0.02);
    EXPECT_NEAR(full.green, 0, 0.02);
    EXPECT_NEAR(full.blue, 1, 0.02);
    // Halfway through, each channel is the average of the map colour and magenta: (map + 1) / 2
    // for red and blue, map / 2 for green.
    EXPECT_NEAR(half.red, (map.red + 1) / 2, 0.03);
    EXPECT_NEAR(half.green, map.green / 2, 0.03);
    EXPECT_NEAR(half.blue, (map.blue + 1) / 2, 0.03);
    // Without a clear difference in green, the halfway checks could pass even if the icon never
    // showed.
    EXPECT_GT(std::abs(map.green - full.green), 0.3) << "the map there is not the icon's colour";
}

} // namespace
} // namespace plexa
