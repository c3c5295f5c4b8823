#include "MapController/MapView.h"
#include "MapData/CMCoordinate.h"
#include "MapData/MapTypes.h"
#include "VenueProjection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plexa::authoring {
namespace {

// A unit whose outline is the box between two corners, in degrees.
ImdfVenue::Unit box(double west, double south, double east, double north)
{
    ImdfVenue::Unit unit;
    ImdfVenue::Polygon polygon;
    polygon.outer() = {{west, south}, {east, south}, {east, north}, {west, north}, {west, south}};
    unit.outline.push_back(polygon);
    return unit;
}

// About 300 x 150 m in Helsinki, far enough north for a degree east to be half a degree north.
ImdfVenue helsinki()
{
    ImdfVenue venue;
    venue.units = {box(24.9300, 60.1690, 24.9350, 60.1700), box(24.9320, 60.1680, 24.9354, 60.1693)};
    return venue;
}

TEST(VenueProjection, MetresEastAndNorthOfTheCentreOnANorthUpPlan)
{
    const VenueProjection projection(helsinki());
    // The centre is the middle of the extent; a degree east is cos(latitude) of one north.
    const Point centre = projection.metres({24.9327, 60.1690});
    EXPECT_NEAR(centre.x, 0, 1e-9);
    EXPECT_NEAR(centre.y, 0, 1e-9);
    const Point east = projection.metres({24.9337, 60.1690});
    const Point north = projection.metres({24.9327, 60.1700});
    EXPECT_NEAR(east.x, 55.5, 0.5); // 0.001 degree of longitude at 60.17 north
    EXPECT_NEAR(north.y, 111.4, 0.5);
    const auto back = projection.degrees(east);
    EXPECT_NEAR(back.x(), 24.9337, 1e-12);
    EXPECT_NEAR(back.y(), 60.1690, 1e-12);

    // North is up, the frame has its margin, and the larger side fits 8192 pixels at most
    // 20 a metre: here the cap decides.
    const Point topLeft = projection.pixels(ImdfVenue::LonLat {24.9300, 60.1700});
    EXPECT_NEAR(topLeft.x, VenueProjection::kMarginMetres * 20, 1e-6);
    EXPECT_NEAR(topLeft.y, VenueProjection::kMarginMetres * 20, 1e-6);
    EXPECT_LT(projection.pixels(ImdfVenue::LonLat {24.9300, 60.1680}).y, projection.height());
    EXPECT_EQ(projection.pixelsPerMetre(), 20);

    // A finer limit on the side, or a scale asked for, wins.
    EXPECT_NEAR(std::max(VenueProjection(helsinki(), 0, 1024).width(), VenueProjection(helsinki(), 0, 1024).height()),
        1024, 1);
    EXPECT_EQ(VenueProjection(helsinki(), 2.5).pixelsPerMetre(), 2.5);
}

// The map view turns a latitude and longitude into a place on the plan from the four
// corners alone: that place must be where the plan draws it, within half a metre.
TEST(VenueProjection, TheMapViewsGeographicPositionsLandWhereThePlanDrawsThem)
{
    for (const double pixelsPerMetre : {20.0, 3.0, 0.7}) {
        SCOPED_TRACE(pixelsPerMetre);
        const VenueProjection projection(helsinki(), pixelsPerMetre);
        std::vector<std::shared_ptr<CMCoordinate>> corners;
        const MCoordinatePosition positions[] = {MCoordinatePositionTopLeft, MCoordinatePositionTopRight,
            MCoordinatePositionBottomLeft, MCoordinatePositionBottomRight};
        for (size_t i = 0; i < 4; ++i)
            corners.push_back(std::make_shared<CMCoordinate>(
                positions[i], projection.corners()[i].latitude, projection.corners()[i].longitude));
        for (int i = 0; i <= 10; ++i) {
            const ImdfVenue::LonLat place {24.9300 + 0.0054 * i / 10, 60.1680 + 0.0020 * ((i * 7) % 11) / 10};
            const auto relative = MapView::pointWithLatitude(place.y(), place.x(), corners);
            const Point drawn = projection.pixels(place);
            const double offMetres = std::hypot(relative->x() * projection.width() - drawn.x,
                                         relative->y() * projection.height() - drawn.y)
                / projection.pixelsPerMetre();
            EXPECT_LT(offMetres, 0.5) << "place " << i;
        }
    }
}

} // namespace
} // namespace plexa::authoring
