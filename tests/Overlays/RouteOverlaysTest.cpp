/*
 * Checks how shopping-list routes, plain paths and tapped routes appear on the map that
 * test::StoreTest builds, whose stack gives the controller, map view, content and window. Each
 * test adds an overlay to the controller and then reads back what the tiled view carries (route
 * line, route points, marks, user control points) or what a window snapshot shows. It also checks
 * that removing the overlay clears all of it. Floors are switched through the controller, and the
 * tests call redrawOverlay after changing an overlay's settings before reading it again. MapTaps
 * is set as the controller's delegate so the tests can count taps that still reach the host while
 * an overlay handles them.
 */
#include "../MapController/MapStack.h"
#include "MapController/ControlPoint.h"
#include "Overlays/CustomPathOverlay.h"
#include "Overlays/OverlaySponsoredItem.h"
#include "Overlays/PathOverlay.h"
#include "Overlays/ShoppingListRouteOverlay.h"
#include "ProductFile.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <set>

namespace plexa {
namespace {

// Delegate that only counts the taps the controller passes on; loading callbacks are ignored.
class MapTaps : public MapControllerDelegate {
public:
    void mapControllerDidFinishLoading(MapController&) override {}
    void mapTappedAtPoint(Point) override { ++taps; }
    int taps = 0;
};

// The generated store with a shopping list of a dozen of its products, from both floors.
class RouteOverlaysTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The first test expects this list to need both floors, so a different choice of products
        // can break its floor check.
        list = listOfEvery(5, 12);
        host = std::make_shared<MapTaps>();
        // Set in SetUp, so each test's tap count starts at zero.
        stack->controller->setMapControllerDelegate(host);
    }

    // The colour of the window where a map point (fractions of the floor) shows.
    Color pixelAt(const Image& shot, Point relative) const
    {
        // Fractions of the floor become content coordinates by scaling with the tiled view's size
        // at the current zoom; for example, (0.5, 0.25) on a 2000×1000 view is (1000, 250).
        const Size size = stack->mapView->tiledView()->sizeForCurrentScale();
        const Point content {relative.x * size.width, relative.y * size.height};
        const Point at = stack->content->convertPointToView(content, nullptr);
        // The window point is truncated to whole pixels before sampling.
        return shot.colorAt(int(at.x), int(at.y));
    }

    std::shared_ptr<FMShoppingList> list;
    std::shared_ptr<MapTaps> host;
};

TEST_F(RouteOverlaysTest, ShoppingListRouteRunsFromEntranceToExitAndKeepsOnlyVisitedPins)
{
    auto overlay = ShoppingListRouteOverlay::create();
    overlay->setShoppingList(list);
    stack->controller->addOverlay(overlay);
    // The path overlay exists only while the route is shown; the checks below find it null once
    // the route is turned off.
    ASSERT_TRUE(overlay->pathOverlay());
    const auto& route = overlay->pathOverlay()->route();
    ASSERT_GE(route.size(), 2u);
    const auto ground = bundle->getFloor(1);
    // Floor 1 holds both the entrance and the exit, so the route starts and ends on the ground
    // floor.
    EXPECT_EQ(route.front()->ident(), ground->entrance());
    EXPECT_EQ(route.back()->ident(), ground->exit());
    std::set<int32_t> floors;
    for (const auto& point : route)
        floors.insert(point->floorLevel());
    EXPECT_EQ(floors, (std::set<int32_t> {1, 2})) << "the list needs both floors";

    // The route layer of floor 1 carries the line, the route and both marks (it starts
    // and ends there).
    const auto& tiled = *stack->mapView->tiledView();
    EXPECT_TRUE(tiled.slAheadRoutePath());
    // The tiled view holds every point of the route, including those on floor 2, not only the
    // points of the current floor.
    EXPECT_EQ(tiled.routePoints().size(), route.size());
    // Two static objects: the start mark and the end mark, both on floor 1 for this route.
    EXPECT_EQ(tiled.staticObjects().size(), 2u);

    // The pins left stand at section entrances beside the route (a route point links to
    // each), and between them carry every product of the list.
    ASSERT_FALSE(overlay->routedSublocations().empty());
    // Collects the ids of every point linked to a route point; pins must stand on one of these.
    std::set<int32_t> besideRoute;
    for (const auto& point : route)
        besideRoute.insert(point->siblings().begin(), point->siblings().end());
    // Products are compared by pointer, so a product carried by two pins is counted once; the size
    // check then means every product of the list is on some pin.
    std::set<const FMProduct*> carried;
    for (const auto& pin : overlay->items()) {
        EXPECT_TRUE(besideRoute.contains(pin->point()->ident())) << pin->title();
        for (const auto& product : std::dynamic_pointer_cast<ProductOverlayItem>(pin)->products())
            carried.insert(product.get());
    }
    EXPECT_EQ(carried.size(), list->products().size());
    // Kept to compare with the pin count once the route is hidden and shown again.
    const size_t pinsWithRoute = overlay->items().size();

    // On floor 2 the line of that floor, no marks.
    stack->controller->setFloor(2);
    ASSERT_TRUE(overlay->pathOverlay());
    EXPECT_TRUE(stack->mapView->tiledView()->slAheadRoutePath());
    // The route neither starts nor ends on floor 2, so no marks are drawn there.
    EXPECT_TRUE(stack->mapView->tiledView()->staticObjects().empty());

    // Without the route every pin of the list comes back, and no route stays drawn.
    stack->controller->setFloor(1);
    overlay->setShowRoute(false);
    stack->controller->redrawOverlay(overlay);
    EXPECT_FALSE(overlay->pathOverlay());
    EXPECT_FALSE(stack->mapView->tiledView()->slAheadRoutePath());
    EXPECT_TRUE(stack->mapView->tiledView()->staticObjects().empty());
    // With the route hidden, pins at places off the route come back, so there are more pins than
    // before.
    EXPECT_GT(overlay->items().size(), pinsWithRoute);
    overlay->setShowRoute(true);
    stack->controller->redrawOverlay(overlay);
    // Showing the route again returns exactly to the route's pin set.
    EXPECT_EQ(overlay->items().size(), pinsWithRoute);

    // Removed, it leaves nothing behind.
    stack->controller->removeOverlay(overlay);
    EXPECT_FALSE(stack->mapView->tiledView()->slAheadRoutePath());
    EXPECT_TRUE(stack->mapView->tiledView()->staticObjects().empty());
    // Each pin's image view is detached from the map view as well.
    for (const auto& pin : overlay->items())
        EXPECT_FALSE(pin->imageView()->superview());
}

// While the route shows, sponsored pins leave the centre of a visited place to its
// product pin: two of three ads stay there (left, right); elsewhere all three stay.
TEST_F(RouteOverlaysTest, SponsoredPinsMoveAsideAtVisitedPlaces)
{
    auto overlay = ShoppingListRouteOverlay::create();
    overlay->setShoppingList(list);
    stack->controller->addOverlay(overlay);
    ASSERT_FALSE(overlay->items().empty());
    // A place that already holds a product pin, and so lies on the route.
    const auto visited = overlay->items().front()->point();
    std::shared_ptr<CMControlPoint> elsewhere;
    std::set<int32_t> pinned;
    for (const auto& pin : overlay->items())
        pinned.insert(pin->point()->ident());
    // Picks the last floor-1 section entrance that has no pin and at least one map location; the
    // ads below need that location for their section.
    for (const auto& point : bundle->getFloor(1)->controlPoints())
        if (point->pointType() == MPointTypeSubLocEntrance && !pinned.contains(point->ident())
            && !point->mapLocIDs().empty())
            elsewhere = point;
    ASSERT_TRUE(elsewhere);
    // Three ads go to each place, so the visited place can be seen dropping its centre slot.
    for (const auto& place : {visited, elsewhere})
        for (int i = 0; i < 3; ++i) {
            auto ad = std::make_shared<FMSponsoredPin>();
            auto section = std::make_shared<FMSection>(0, 0);
            // Each ad finds its place through its section's map location, here the place's first
            // one.
            section->setMaplocation(place->mapLocIDs().front());
            ad->setSection(section);
            ad->setName("ad " + std::to_string(place->ident()) + "/" + std::to_string(i));
            overlay->addAd(ad);
        }
    stack->controller->redrawOverlay(overlay);
    // Maps place id to the drawing positions of its ads; a multiset keeps repeated positions
    // visible.
    std::map<int32_t, std::multiset<int32_t>> slots;
    for (const auto& item : overlay->items())
        if (const auto* ad = dynamic_cast<const OverlaySponsoredItem*>(item.get()))
            slots[ad->point()->ident()].insert(ad->drawingPosition());
    // Position 0 is left to the product pin, so only two of the three ads are drawn at the visited
    // place.
    EXPECT_EQ(slots[visited->ident()], (std::multiset<int32_t> {1, 2}));
    EXPECT_EQ(slots[elsewhere->ident()], (std::multiset<int32_t> {0, 1, 2}));
}

TEST_F(RouteOverlaysTest, ShoppingRouteShowsInThePicture)
{
    auto overlay = ShoppingListRouteOverlay::create();
    overlay->setShoppingList(list);
    stack->controller->addOverlay(overlay);
    stack->content->setZoomScale(2);
    const auto& route = overlay->pathOverlay()->route();
    // The longest stretch of the route on floor 1.
    Point from, to;
    double longest = 0;
    // Scans consecutive route points and keeps the longest stretch whose two ends both lie on
    // floor 1.
    for (size_t i = 1; i < route.size(); ++i) {
        const auto &a = *route[i - 1], &b = *route[i];
        if (a.floorLevel() != 1 || b.floorLevel() != 1)
            continue;
        const double length = std::hypot(a.x() - b.x(), a.y() - b.y());
        if (length > longest) {
            longest = length;
            from = {a.x(), a.y()};
            to = {b.x(), b.y()};
        }
    }
    // Fails here if the route has no stretch on floor 1, before any sampling.
    ASSERT_GT(longest, 0);
    // Centres the content on the stretch's midpoint, which is also the middle of the sampled
    // points.
    stack->content->setPosition({(from.x + to.x) / 2, (from.y + to.y) / 2});
    // Points along it, most of them beside the arrows drawn on the line.
    const auto bluePoints = [&] {
        const auto shot = stack->window->snapshot(1);
        int count = 0;
        // Samples at t = 0.1, 0.2 … 0.9 along the stretch: nine points, since the tenth step
        // passes 0.95.
        for (double t = 0.1; t < 0.95; t += 0.1) {
            const Color color = pixelAt(*shot, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            // A point counts as blue when its blue channel exceeds red by more than 0.15; the
            // comparison adds 1 or 0.
            count += color.blue - color.red > 0.15;
        }
        return count;
    };
    // Six of the nine samples must be blue, which leaves room for a few that fall beside the
    // arrows.
    EXPECT_GE(bluePoints(), 6) << "the route's blue over the floor";
    stack->controller->removeOverlay(overlay);
    // After the overlay is removed, no sample may still read as blue.
    EXPECT_EQ(bluePoints(), 0);
}

TEST_F(RouteOverlaysTest, PathMarksStandOnTheFloorsWhereTheRouteBeginsAndEnds)
{
    const auto& first = bundle->getFloor(1)->controlPoints();
    const auto& second = bundle->getFloor(2)->controlPoints();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    auto overlay = std::make_shared<PathOverlay>();
    // The route begins at the first point of floor 1 and ends at the last point of floor 2, so
    // each floor gets exactly one mark.
    overlay->setRoute({first.front(), first.back(), second.front(), second.back()});
    stack->controller->addOverlay(overlay);
    const auto marks = [&] { return stack->mapView->tiledView()->staticObjects(); };
    ASSERT_EQ(marks().size(), 1u);
    EXPECT_EQ(marks()[0]->origin(), (Point {first.front()->x(), first.front()->y()}));
    stack->controller->setFloor(2);
    ASSERT_EQ(marks().size(), 1u);
    // On floor 2 the single mark is the end of the route, not the start.
    EXPECT_EQ(marks()[0]->origin(), (Point {second.back()->x(), second.back()->y()}));
    stack->controller->removeOverlay(overlay);
    EXPECT_TRUE(marks().empty());
    EXPECT_FALSE(stack->mapView->tiledView()->slAheadRoutePath());

    // An empty route leaves the tiled view as it was.
    stack->mapView->tiledView()->setStaticObjects({std::make_shared<ImageItem>()});
    stack->controller->addOverlay(std::make_shared<PathOverlay>());
    // Still one object: the empty path neither adds marks nor clears the ones already there.
    EXPECT_EQ(marks().size(), 1u);
}

TEST_F(RouteOverlaysTest, TappedRouteStartsAtTheFirstTapAndEndsAtTheLast)
{
    auto overlay = std::make_shared<CustomPathOverlay>();
    stack->controller->addOverlay(overlay);
    stack->content->setZoomScale(1.25);
    const auto& tiled = *stack->mapView->tiledView();
    tap({100, 200});
    // While disabled, the overlay picks no point, but the host still receives the tap.
    EXPECT_FALSE(overlay->startRoutePoint()) << "disabled: taps change nothing";
    EXPECT_EQ(host->taps, 1);

    overlay->setEnabled(true);
    tap({100, 200});
    const auto start = overlay->startRoutePoint();
    ASSERT_TRUE(start);
    // Taps snap to walkable points, never to section entrances.
    EXPECT_NE(start->pointType(), MPointTypeSubLocEntrance);
    EXPECT_FALSE(overlay->endRoutePoint());
    ASSERT_EQ(tiled.userControlPoints().size(), 1u);
    // With only a start point, that point carries style 2; once there is an end, the start changes
    // to style 1 and the end carries style 2.
    EXPECT_EQ(tiled.userControlPoints()[0]->style(), 2);
    // No path is drawn until both ends exist.
    EXPECT_FALSE(tiled.userRoutePath());

    tap({220, 330});
    const auto end = overlay->endRoutePoint();
    ASSERT_TRUE(end);
    EXPECT_NE(end, start);
    EXPECT_TRUE(tiled.userRoutePath());
    EXPECT_TRUE(tiled.userRouteArrow());
    ASSERT_EQ(tiled.userControlPoints().size(), 2u);
    EXPECT_EQ(tiled.userControlPoints()[0]->style(), 1);
    EXPECT_EQ(tiled.userControlPoints()[1]->style(), 2);

    // The nearest walkable point to the tap, whatever lies nearer among the entrances.
    const auto relative = stack->mapView->scaledPoint(stack->content->convertPointFromView({60, 120}, nullptr));
    float best = FLT_MAX;
    std::shared_ptr<CMControlPoint> expected;
    for (const auto& point : bundle->getFloor(1)->controlPoints()) {
        const float d = std::hypot(relative->x() - point->x(), relative->y() - point->y());
        // Entrances are skipped even when they are nearer; a strict comparison keeps the first of
        // equally near points.
        if (point->pointType() != MPointTypeSubLocEntrance && d < best) {
            best = d;
            expected = point;
        }
    }
    tap({60, 120});
    EXPECT_EQ(overlay->startRoutePoint(), start) << "later taps move only the end";
    EXPECT_EQ(overlay->endRoutePoint(), expected);
    // Four taps in all, including the one made while the overlay was disabled.
    EXPECT_EQ(host->taps, 4) << "the taps still reach the host";

    stack->controller->removeOverlay(overlay);
    EXPECT_FALSE(tiled.userRoutePath());
    // Removing the overlay clears both the user path and its points from the tiled view.
    EXPECT_TRUE(tiled.userControlPoints().empty());
}

} // namespace
} // namespace plexa
