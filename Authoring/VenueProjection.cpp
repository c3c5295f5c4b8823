/*
 * Builds one projection from a venue's bounding box. The box's centre and the degree lengths at
 * its latitude drive the conversion between degrees and metres, and the margin-padded frame and
 * the scale fix the plan's pixel size. `metres` and `degrees` undo each other, `pixels` maps frame
 * metres onto a y-down plan, and `corners` maps the plan's whole-pixel edges back into degrees.
 */
#include "VenueProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plexa::authoring {
namespace {

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

} // namespace

VenueProjection::VenueProjection(const ImdfVenue& venue, double pixelsPerMetre, int maxSide)
{
    // Nothing with an outline: a point's worth of plan.
    const ImdfVenue::Bounds box = venue.bounds().value_or(ImdfVenue::Bounds {});
    const double west = box.west, east = box.east, south = box.south, north = box.north;

    centre_ = {(west + east) / 2, (south + north) / 2};
    // The ellipsoid's lengths of a degree at the centre's latitude (WGS 84 series).
    const double phi = radians(centre_.y());
    metresPerDegreeNorth_ = 111132.92 - 559.82 * std::cos(2 * phi) + 1.175 * std::cos(4 * phi)
        - 0.0023 * std::cos(6 * phi);
    metresPerDegreeEast_ = 111412.84 * std::cos(phi) - 93.5 * std::cos(3 * phi) + 0.118 * std::cos(5 * phi);

    const Point low = metres({west, south});
    const Point high = metres({east, north});
    frame_ = {{low.x - kMarginMetres, low.y - kMarginMetres},
        {high.x - low.x + 2 * kMarginMetres, high.y - low.y + 2 * kMarginMetres}};
    const double longer = std::max(frame_.width(), frame_.height());
    // Example: a 400 m by 100 m frame with maxSide 8192 gives 8192 / 400 = 20.48, capped at 20
    // pixels per metre.
    pixelsPerMetre_ = pixelsPerMetre > 0 ? pixelsPerMetre : std::min(kMaxPixelsPerMetre, std::max(1, maxSide) / longer);
    // Rounding up lets the pixels cover the whole frame, and never fewer than one pixel even for
    // an empty venue.
    width_ = std::max(1, int(std::ceil(frame_.width() * pixelsPerMetre_)));
    height_ = std::max(1, int(std::ceil(frame_.height() * pixelsPerMetre_)));
}

Point VenueProjection::metres(const ImdfVenue::LonLat& position) const
{
    return {(position.x() - centre_.x()) * metresPerDegreeEast_, (position.y() - centre_.y()) * metresPerDegreeNorth_};
}

ImdfVenue::LonLat VenueProjection::degrees(Point metres) const
{
    // Divides by the same degree lengths that metres() multiplies by.
    return {centre_.x() + metres.x / metresPerDegreeEast_, centre_.y() + metres.y / metresPerDegreeNorth_};
}

Point VenueProjection::pixels(Point metres) const
{
    // The frame's top edge (maxY) lands on pixel row 0.
    return {(metres.x - frame_.minX()) * pixelsPerMetre_, (frame_.maxY() - metres.y) * pixelsPerMetre_};
}

std::array<VenueProjection::Corner, 4> VenueProjection::corners() const
{
    // The plan's whole pixels, which may reach a little past the frame.
    const double right = frame_.minX() + width_ / pixelsPerMetre_;
    const double bottom = frame_.maxY() - height_ / pixelsPerMetre_;
    const auto corner = [&](double x, double y) {
        const auto at = degrees({x, y});
        // Latitude is the LonLat's y.
        return Corner {at.y(), at.x()};
    };
    return {corner(frame_.minX(), frame_.maxY()), corner(right, frame_.maxY()), corner(frame_.minX(), bottom),
        corner(right, bottom)};
}

} // namespace plexa::authoring
