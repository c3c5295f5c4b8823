/*
 * Checks product pins and their callouts: where pins go, how taps select them and open callouts or
 * the information bar, and how the chevron and check boxes report back. It also checks which
 * location ids tie sections to entrances for each map version, how ads fill free slots, and which
 * state, image and visibility a pin takes. Tests built on the StoreTest fixture load the generated
 * store's products.json at zoom 2 with a recording Host. Others build a one-entrance bundle in
 * code and call calculateControlPointsForMapBundle directly, without any map view.
 */
#include "../MapController/MapStack.h"
#include "MapData/MapBundleParser.h"
#include "Overlays/CalloutMessageOverlayTest.h"
#include "Overlays/OverlaySponsoredItem.h"
#include "Overlays/ProductCalloutOverlay.h"
#include "Platform/Foundation/MainLoop.h"
#include "ProductFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

namespace plexa {
namespace {

// What a host hears from the map and from the product overlay.
class Host : public MapControllerDelegate, public ProductCalloutOverlayDelegate, public CalloutOverlayDelegate {
public:
    void mapControllerDidFinishLoading(MapController&) override {}
    void mapTappedAtPoint(Point) override { ++mapTaps; }
    // The title is the first section's title of the pin's first product. Items that are not
    // product pins, or that have no products, get nullopt.
    std::optional<std::string> titleForItem(const std::shared_ptr<OverlayItem>& item) override
    {
        const auto* pin = dynamic_cast<const ProductOverlayItem*>(item.get());
        return pin && !pin->products().empty() ? std::optional(pin->products()[0]->sections()[0]->title()) : std::nullopt;
    }
    // Besides recording the tick, marks the product checked, so the next state query reports it
    // ticked and a second tap on the box unticks it.
    void checkedOptionAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item) override
    {
        ticks.push_back({index, item});
        if (const auto* pin = dynamic_cast<const ProductOverlayItem*>(item.get()))
            pin->products()[index]->setChecked(true);
    }
    void uncheckedOptionAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item) override
    {
        unticks.push_back({index, item});
    }
    // Items that are not product pins read as unchecked.
    std::optional<bool> optionCheckedStateAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item) override
    {
        const auto* pin = dynamic_cast<const ProductOverlayItem*>(item.get());
        return pin && pin->products()[index]->checked();
    }
    void chevronClickedForItem(const std::shared_ptr<OverlayItem>& item) override { chevrons.push_back(item); }
    void calloutOverlayDidItemSelected(CalloutOverlay&, const std::shared_ptr<OverlayItem>& item) override
    {
        events.push_back("selected " + item->title());
    }
    void calloutOverlayDidItemReselected(CalloutOverlay&, const std::shared_ptr<OverlayItem>& previous,
        const std::shared_ptr<OverlayItem>& item) override
    {
        events.push_back("reselected " + previous->title() + " -> " + item->title());
    }
    void calloutOverlayDidItemDeselected(CalloutOverlay&, const std::shared_ptr<OverlayItem>& previous) override
    {
        events.push_back("deselected " + previous->title());
    }

    int mapTaps = 0;
    std::vector<std::pair<size_t, std::shared_ptr<OverlayItem>>> ticks, unticks;
    std::vector<std::shared_ptr<OverlayItem>> chevrons;
    std::vector<std::string> events;
};

// The generated store with its products, shown at zoom 2.
class ProductCalloutOverlayTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        std::string error;
        // An empty error string means the file was read.
        products = tool::readProductFile(storeFolder() + "/products.json", error);
        ASSERT_EQ(error, "");
        host = std::make_shared<Host>();
        stack->controller->setMapControllerDelegate(host);
        stack->content->setZoomScale(2);
    }

    // The information-bar variant comes from its own factory. Both delegates and the products are
    // set before the controller receives the overlay, which is what places the pins.
    std::shared_ptr<ProductCalloutOverlay> addOverlay(bool informationBar = false)
    {
        auto overlay = informationBar ? ProductCalloutOverlay::createWithInformationBarSupport()
                                      : ProductCalloutOverlay::create();
        overlay->setProductCalloutDelegate(host);
        overlay->setDelegate(host);
        overlay->setProducts(products);
        stack->controller->addOverlay(overlay);
        return overlay;
    }
    // Where a pin's head is on screen: 37 points above its foot on an unrotated map.
    Point headOnScreen(const OverlayItem& item) const
    {
        const Point foot = item.imageView()->superview()->convertPointToView(item.imageView()->center(), nullptr);
        return {foot.x, foot.y - 37};
    }
    // A pin of the floor shown whose head is well inside the window, clear of the buttons.
    std::shared_ptr<OverlayItem> visiblePin(const ProductCalloutOverlay& overlay) const
    {
        // Keeps pins that are attached and not hidden, with the head inside x 40 to 260 and y 60
        // to 420 of the 320 × 480 window. Returns null if no pin qualifies.
        for (const auto& item : overlay.items())
            if (item->imageView() && item->imageView()->superview() && !item->imageView()->isHidden()) {
                const Point head = headOnScreen(*item);
                if (head.x > 40 && head.x < 260 && head.y > 60 && head.y < 420)
                    return item;
            }
        return nullptr;
    }

    std::vector<std::shared_ptr<FMProduct>> products;
    std::shared_ptr<Host> host;
};

TEST_F(ProductCalloutOverlayTest, PinsStandAtTheEntrancesOfTheSectionsThatStockTheProducts)
{
    const auto overlay = addOverlay();
    ASSERT_FALSE(overlay->items().empty());
    std::set<int32_t> entrances;
    size_t placed = 0;
    for (const auto& item : overlay->items()) {
        const auto* pin = dynamic_cast<const ProductOverlayItem*>(item.get());
        ASSERT_TRUE(pin);
        // The set insert fails on a repeated ident, so two pins at one entrance fail here.
        EXPECT_TRUE(entrances.insert(pin->point()->ident()).second) << "one pin per entrance";
        EXPECT_EQ(pin->point()->pointType(), MPointTypeSubLocEntrance);
        // Every product on a pin must have at least one section whose maplocation is among the
        // entrance's map location ids.
        for (const auto& product : pin->products()) {
            const auto& ids = pin->point()->mapLocIDs();
            EXPECT_TRUE(std::ranges::any_of(product->sections(), [&](const auto& section) {
                return std::ranges::find(ids, section->maplocation()) != ids.end();
            })) << product->name();
        }
        placed += pin->products().size();
        EXPECT_EQ(pin->title(), pin->products()[0]->sections()[0]->title());
        // Only the shown floor's pins are on the map.
        const bool shown = item->imageView()->superview() == stack->mapView->tiledView();
        EXPECT_EQ(shown, pin->point()->floorLevel() == 1);
    }
    // Products stocked at several entrances are counted once per pin, so the total may exceed the
    // product count.
    EXPECT_GE(placed, products.size()) << "every product stocked somewhere has its pin";
    // One entry per floor of the two-floor store. The shown floor, level 1, comes first, and
    // together they count every pin.
    const auto counts = overlay->itemCountAndCurrentFloorNumber();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].level, 1);
    EXPECT_EQ(counts[0].count + counts[1].count, overlay->items().size());
}

TEST_F(ProductCalloutOverlayTest, TapsSelectPinsShowCalloutsAndFallThroughElsewhere)
{
    const auto overlay = addOverlay();
    const auto pin = visiblePin(*overlay);
    ASSERT_TRUE(pin);
    tap(headOnScreen(*pin));
    EXPECT_EQ(overlay->selectedItem(), pin);
    ASSERT_TRUE(overlay->callout());
    EXPECT_EQ(overlay->callout()->superview(), stack->mapView->tiledView());
    EXPECT_EQ(host->mapTaps, 0) << "the overlay took the tap";
    EXPECT_EQ(host->events, std::vector<std::string> {"selected " + pin->title()});
    // The callout is upright and at its natural size, its centre on the pin's foot.
    const Point anchor = overlay->callout()->convertPointToView(
        {overlay->callout()->bounds().midX(), overlay->callout()->bounds().midY()}, nullptr);
    EXPECT_NEAR(anchor.x, headOnScreen(*pin).x, 0.5);
    EXPECT_NEAR(anchor.y, headOnScreen(*pin).y + 37, 0.5);

    // The whole bubble (the upper half of the callout's frame) is inside the map view,
    // and focusing it brings its anchor to the middle.
    const auto& callout = *overlay->callout();
    // The upper half of the callout's bounds in window coordinates must lie inside 320 × 480, with
    // half a point of slack.
    const Rect bubble = callout.convertRectToView(
        {callout.bounds().origin, {callout.bounds().width(), callout.bounds().height() / 2}}, nullptr);
    EXPECT_GE(bubble.minX(), -0.5);
    EXPECT_GE(bubble.minY(), -0.5);
    EXPECT_LE(bubble.maxX(), 320.5);
    EXPECT_LE(bubble.maxY(), 480.5);
    // Focusing moves the map so that the callout's centre lands at the window centre, (160, 240).
    overlay->focusCallout(callout, stack->mapView, stack->mapView->tiledView());
    const Point focused = callout.convertPointToView({callout.bounds().midX(), callout.bounds().midY()}, nullptr);
    EXPECT_NEAR(focused.x, 160, 0.5);
    EXPECT_NEAR(focused.y, 240, 0.5);

    // Tapping the selected pin again reselects it.
    tap(headOnScreen(*pin));
    EXPECT_EQ(host->events.back(), "reselected " + pin->title() + " -> " + pin->title());

    // Far from every pin: the callout goes and the map hears the tap.
    Point empty {20, 470};
    tap(empty);
    EXPECT_FALSE(overlay->selectedItem());
    EXPECT_FALSE(overlay->callout());
    EXPECT_EQ(host->events.back(), "deselected " + pin->title());
    EXPECT_EQ(host->mapTaps, 1);
}

TEST_F(ProductCalloutOverlayTest, CalloutBandReachesTheChevronAndCheckBoxesTick)
{
    const auto overlay = addOverlay();
    overlay->setOptionsCheckable(true);
    const auto pin = visiblePin(*overlay);
    ASSERT_TRUE(pin);
    tap(headOnScreen(*pin));
    ASSERT_TRUE(overlay->callout());
    const auto& chevron = overlay->callout()->disclosureButton();
    ASSERT_TRUE(chevron);
    // Anywhere across the band is the chevron: right of the check boxes (which lie over
    // it) and clear of the zoom buttons.
    const Rect band = overlay->callout()->convertRectToView(chevron->frame(), nullptr);
    // Starting 40 points in skips the check boxes that lie over the band, and stopping at 260
    // avoids the zoom buttons. At least 60 points must remain.
    const double left = band.minX() + 40, right = std::min(band.maxX(), 260.0);
    ASSERT_GT(right - left, 60);
    // Left edge, middle and right edge each count as a chevron click, giving three.
    for (const double across : {0.0, 0.5, 1.0})
        tap({left + (right - left) * across, band.midY()});
    ASSERT_EQ(host->chevrons.size(), 3u);
    EXPECT_EQ(host->chevrons[0], pin);
    EXPECT_EQ(host->mapTaps, 0);

    const auto& boxes = overlay->callout()->checkboxes();
    ASSERT_FALSE(boxes.empty());
    // The first box's centre, converted from callout coordinates to window coordinates.
    const Point box = overlay->callout()->convertPointToView(
        {boxes[0]->frame().midX(), boxes[0]->frame().midY()}, nullptr);
    tap(box);
    ASSERT_EQ(host->ticks.size(), 1u);
    EXPECT_EQ(host->ticks[0].first, 0u);
    EXPECT_EQ(host->ticks[0].second, pin);
    // The first tap set the product checked through the host, so this tap reads as checked and
    // unticks index 0.
    tap(box);
    ASSERT_EQ(host->unticks.size(), 1u);
    EXPECT_EQ(host->unticks[0].first, 0u);
    EXPECT_EQ(overlay->selectedItem(), pin) << "ticks keep the selection";
}

TEST_F(ProductCalloutOverlayTest, InformationBarSlidesInInsteadOfACallout)
{
    const auto overlay = addOverlay(true);
    const auto bar = overlay->informationBar();
    ASSERT_TRUE(bar);
    const auto pin = visiblePin(*overlay);
    ASSERT_TRUE(pin);
    tap(headOnScreen(*pin));
    EXPECT_FALSE(overlay->callout());
    EXPECT_EQ(bar->superview(), stack->mapView);
    EXPECT_EQ(bar->currentItem(), pin);
    // Only the bar's header shows: its top sits InformationBarHeaderHeight above the window's
    // bottom edge at 480.
    EXPECT_DOUBLE_EQ(bar->frame().minY(), 480 - InformationBarHeaderHeight);
    // A tap away from the pin, then a second for the bar to slide down out of view.
    tap({20, 100});
    MainLoop::main().advance(1);
    EXPECT_GE(bar->frame().minY(), 480) << "hidden below the map";
}

// Which store location id ties a section to an entrance, by the map's version.
TEST(ProductCalloutOverlayVersions, ChooseTheLocationIds)
{
    // The section carries three ids (11, 22 and maplocation 33), and the point carries sublocation
    // 1, location 2 and map location 3. Version 1.0 uses the first pair; 1.5 and 0.5 use the
    // second; 2.0, 3.0 and NaN use the map location ids.
    FMSection section(11, 22);
    section.setMaplocation(33);
    CMControlPoint point;
    point.addSublocation(1);
    point.addLocation(2);
    point.addMapLocation(3);
    struct Case {
        float version;
        int64_t sectionId;
        int64_t pointId;
    };
    for (const Case& c : {Case {1.0f, 11, 1}, Case {1.5f, 22, 2}, Case {0.5f, 22, 2}, Case {2.0f, 33, 3},
             Case {3.0f, 33, 3}, Case {NAN, 33, 3}}) {
        EXPECT_EQ(ProductCalloutOverlay::idForSection(section, c.version), c.sectionId) << c.version;
        EXPECT_EQ(ProductCalloutOverlay::idsForControlPoint(point, c.version), std::vector<int64_t> {c.pointId})
            << c.version;
    }
}

// One entrance (maplocation 500) on a map of version 2.0, made in code.
class EntranceFixture {
public:
    // A version 2.0 map with one 1024 × 768 floor and one entrance at its centre, map location
    // 500. The bundle path names no folder and the bundle is never drawn.
    EntranceFixture()
    {
        auto metadata = std::make_shared<CMapMetaData>();
        metadata->setVersion(2.0f);
        auto floor = std::make_shared<CMFloor>();
        floor->setLevel(1);
        floor->setMapSize({1024, 768});
        entrance = std::make_shared<CMControlPoint>();
        entrance->setIdent(7);
        entrance->setPointType(MPointTypeSubLocEntrance);
        entrance->setFloorLevel(1);
        entrance->setX(0.5f);
        entrance->setY(0.5f);
        entrance->addMapLocation(500);
        floor->addControlPoint(entrance);
        metadata->addFloor(floor);
        bundle = std::make_shared<MapBundle>(metadata, "/nonexistent", false);
    }
    // A product with one section at `maplocation`; the section's other two ids are 0.
    static std::shared_ptr<FMProduct> product(int64_t id, int64_t maplocation)
    {
        auto section = std::make_shared<FMSection>(0, 0);
        section->setMaplocation(maplocation);
        return std::make_shared<FMProduct>(id, "product " + std::to_string(id), FMProduct::Sections {section});
    }
    // Every ad points at maplocation 500, so all of them compete for the fixture's one entrance.
    static std::shared_ptr<FMSponsoredPin> ad(const std::string& name)
    {
        auto pin = std::make_shared<FMSponsoredPin>();
        auto section = std::make_shared<FMSection>(0, 0);
        section->setMaplocation(500);
        pin->setSection(section);
        pin->setName(name);
        return pin;
    }

    std::shared_ptr<CMControlPoint> entrance;
    std::shared_ptr<MapBundle> bundle;
};

TEST(ProductCalloutOverlaySponsored, AdsTakeTheFreeSlotsOfTheirEntrance)
{
    struct Case {
        bool productPin;
        int ads;
        std::vector<std::pair<std::string, int32_t>> sponsored; // title, slot
    };
    // A product pin takes slot 0, so ads start at slot 1. At most three slots are filled: four ads
    // without a product place ads 1, 2 and 4, and three ads with a product place ads 1 and 3.
    const Case cases[] = {
        {true, 2, {{"ad 1", 1}, {"ad 2", 2}}},
        {false, 2, {{"ad 1", 0}, {"ad 2", 1}}},
        {false, 4, {{"ad 1", 0}, {"ad 2", 1}, {"ad 4", 2}}},
        {true, 3, {{"ad 1", 1}, {"ad 3", 2}}},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case's product flag and ad count.
        SCOPED_TRACE(std::to_string(c.productPin) + " " + std::to_string(c.ads));
        EntranceFixture store;
        const auto overlay = ProductCalloutOverlay::create();
        if (c.productPin)
            overlay->setProducts({EntranceFixture::product(1, 500)});
        for (int i = 1; i <= c.ads; ++i)
            overlay->addAd(EntranceFixture::ad("ad " + std::to_string(i)));
        overlay->calculateControlPointsForMapBundle(*store.bundle);
        std::vector<std::pair<std::string, int32_t>> sponsored;
        size_t productPins = 0;
        for (const auto& item : overlay->items()) {
            if (const auto* ad = dynamic_cast<const OverlaySponsoredItem*>(item.get()))
                sponsored.emplace_back(ad->title(), ad->drawingPosition());
            else
                ++productPins;
        }
        // Sorted by title, because the order of the overlay's items is not part of what is
        // checked.
        std::ranges::sort(sponsored);
        EXPECT_EQ(sponsored, c.sponsored);
        EXPECT_EQ(productPins, c.productPin ? 1u : 0u);
    }
    // Maps before version 2.0 have no sponsored pins.
    EntranceFixture old;
    old.bundle->mapMetadata()->setVersion(1.5f);
    const auto overlay = ProductCalloutOverlay::create();
    overlay->addAd(EntranceFixture::ad("ad"));
    overlay->calculateControlPointsForMapBundle(*old.bundle);
    EXPECT_TRUE(overlay->items().empty());
}

TEST(ProductCalloutOverlayPins, StateImageAndVisibilityFollowTheProducts)
{
    EntranceFixture store;
    const auto first = EntranceFixture::product(1, 500);
    const auto second = EntranceFixture::product(2, 500);
    const auto pinOf = [&](const ProductCalloutOverlay& overlay) {
        return std::dynamic_pointer_cast<ProductOverlayItem>(overlay.itemAtIndex(0));
    };
    const auto overlay = ProductCalloutOverlay::create();

    // The last product placed decides the highlight.
    overlay->setProducts({first, second});
    overlay->setSelectedProducts(ProductCalloutOverlay::Products {first});
    overlay->calculateControlPointsForMapBundle(*store.bundle);
    ASSERT_TRUE(pinOf(*overlay));
    EXPECT_EQ(pinOf(*overlay)->state(), 0);
    EXPECT_EQ(pinOf(*overlay)->imageView()->image(), overlay->image());
    overlay->setProducts({second, first});
    overlay->calculateControlPointsForMapBundle(*store.bundle);
    EXPECT_EQ(pinOf(*overlay)->state(), 1);
    EXPECT_EQ(pinOf(*overlay)->imageView()->image(), overlay->selectedImage());

    // Selected sections, even none, decide alone.
    overlay->setSelectedSections(ProductCalloutOverlay::Sections {});
    overlay->calculateControlPointsForMapBundle(*store.bundle);
    EXPECT_EQ(pinOf(*overlay)->state(), 0);

    // Bought products: no pin by default; a grey pin when they are kept.
    first->setChecked(true);
    second->setChecked(true);
    overlay->calculateControlPointsForMapBundle(*store.bundle);
    EXPECT_TRUE(overlay->items().empty());
    overlay->setHidePinsForBoughtProducts(false);
    overlay->calculateControlPointsForMapBundle(*store.bundle);
    ASSERT_TRUE(pinOf(*overlay));
    EXPECT_EQ(pinOf(*overlay)->imageView()->image(), overlay->checkedPinImage());
    // Returns true when a pin's visibility changed: here the kept grey pin becomes hidden and
    // disabled. A second call finds nothing to change.
    EXPECT_TRUE(overlay->updatePinsVisibility());
    EXPECT_TRUE(pinOf(*overlay)->imageView()->isHidden());
    EXPECT_TRUE(pinOf(*overlay)->disabled());
    EXPECT_FALSE(overlay->updatePinsVisibility()) << "nothing changed the second time";
}

TEST(ProductCalloutOverlayPins, LargeCircleImageShrinksToTheHead)
{
    auto item = std::make_shared<OverlaySponsoredItem>();
    item->setDrawingPosition(OverlaySponsoredItem::Left);
    // A 40 × 40 circle image must be fitted to 25 × 25 and placed 26 points left and 24 up from
    // the pin's centre for the Left position.
    item->setPinCircleImage(Image::imageWithPixels(40, 40, std::vector<uint32_t>(1600, 0xff00ff00)));
    const auto circle = std::dynamic_pointer_cast<ImageView>(item->imageView()->viewWithTag(OverlaySponsoredItem::kCircleTag));
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->bounds().size, (Size {25, 25}));
    EXPECT_EQ(circle->contentMode(), ImageView::ContentMode::ScaleAspectFit);
    const Size pin = item->imageView()->bounds().size;
    EXPECT_EQ(circle->center(), (Point {pin.width / 2 - 26, pin.height / 2 - 24}));
}

// Hit tests on pins placed by hand: reach, ties, disabled pins and a turned map.
TEST_F(ProductCalloutOverlayTest, NearestPinWithinReach)
{
    // An overlay whose callouts carry a fixed message, fed pins placed by hand.
    auto overlay = std::make_shared<CalloutMessageOverlayTest>();
    const auto pinAt = [&](float x, float y, const std::string& title) {
        auto item = std::make_shared<OverlayItem>();
        auto point = std::make_shared<CMControlPoint>();
        // Map pixels become fractions of the 1024 × 768 map.
        point->setX(x / 1024);
        point->setY(y / 768);
        point->setFloorLevel(1);
        item->setPoint(point);
        item->setTitle(title);
        overlay->addItem(item);
        return item;
    };
    // At zoom 2 the map spans 1024 x 768 content points: map pixels.
    const auto a = pinAt(400, 400, "a");
    const auto b = pinAt(480, 400, "b");
    const auto c = pinAt(440, 600, "c");
    stack->controller->addOverlay(overlay);
    // centerOfItem gives the head, 37 points above the foot: y is 400 - 37 = 363.
    EXPECT_NEAR(overlay->centerOfItem(*a).x, 400, 1e-3);
    EXPECT_NEAR(overlay->centerOfItem(*a).y, 363, 1e-3);
    struct Case {
        Point tap;
        std::shared_ptr<OverlayItem> expected;
    };
    // (440, 363) is 40 from both a and b, and a, added first, wins the tie. (460, 363) is nearer
    // b. Taps 422.9 and 423.01 lie about 60 below a's head and fall just inside and just outside
    // reach.
    for (const Case& t : {Case {{440, 363}, a}, Case {{460, 363}, b}, Case {{400, 423.01}, nullptr},
             Case {{400, 422.9}, a}, Case {{440, 563}, c}}) {
        EXPECT_EQ(overlay->findNearestItemForPoint(t.tap), t.expected) << t.tap.x << ", " << t.tap.y;
    }
    // A disabled pin in reach deselects, even with another a little further.
    overlay->selectItem(c);
    a->setDisabled(true);
    EXPECT_FALSE(overlay->processActionAtPoint({410, 363}));
    EXPECT_FALSE(overlay->selectedItem());
    // A quarter turn puts the head 37 points to the left of the foot.
    stack->content->setRotation(std::numbers::pi / 2);
    const Point head = overlay->centerOfItem(*b);
    EXPECT_NEAR(head.x, 480 - 37, 1e-3);
    EXPECT_NEAR(head.y, 400, 1e-3);
    // The test overlay's callouts carry its message.
    const auto callout = overlay->calloutViewForItem(b);
    ASSERT_TRUE(callout->messageLabel());
    EXPECT_EQ(callout->messageLabel()->text(), "TEST!!!");
}

TEST(CalloutOptionOverlay, TitleStopsBeforeNear)
{
    // Cuts at the first "near" in any case and keeps the space before it. "NEARBY" leaves nothing,
    // and a title with no "near" stays whole.
    EXPECT_EQ(CalloutOptionOverlay::titleBeforeNear("Milk Near Aisle 5"), "Milk ");
    EXPECT_EQ(CalloutOptionOverlay::titleBeforeNear("NEARBY"), "");
    EXPECT_EQ(CalloutOptionOverlay::titleBeforeNear("Bakery"), "Bakery");
    // Upper-cases the first letter of each word and lower-cases the rest, keeping the double space
    // and "2%" as they are.
    EXPECT_EQ(CalloutOptionOverlay::capitalized("whole MILK  2%"), "Whole Milk  2%");
}

} // namespace
} // namespace plexa
