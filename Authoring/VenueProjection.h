#pragma once

#include "ImdfVenue.h"
#include "Platform/Geometry.h"

#include <array>

// Where a venue's longitudes and latitudes land on its plan. One object turns degrees
// into metres east and north of the venue's centre (an equirectangular projection about
// it: at venue scale exact to centimetres) and metres into pixels of a north-up plan
// whose frame is the venue's extent plus a margin, the same on every floor.
//
// The plan's four corners, in degrees, are what project.xml's geolocation gives the
// map view: its projection from latitude and longitude is linear in degrees, as this
// one is, so a place lands where the plan draws it.

namespace plexa::authoring {

class VenueProjection {
public:
    static constexpr double kMarginMetres = 2;
    static constexpr double kMaxPixelsPerMetre = 20;
    static constexpr int kDefaultMaxSide = 8192;

    struct Corner {
        double latitude = 0;
        double longitude = 0;
    };

    // The frame around every outline of `venue` (units, levels and fixtures). The scale
    // is `pixelsPerMetre` when positive, else as fine as lets the larger side of the plan
    // fit `maxSide` pixels, at most kMaxPixelsPerMetre.
    VenueProjection(const ImdfVenue& venue, double pixelsPerMetre = 0, int maxSide = kDefaultMaxSide);

    // Metres east and north of the centre.
    Point metres(const ImdfVenue::LonLat& position) const;
    ImdfVenue::LonLat degrees(Point metres) const;
    // Pixels of the plan, x right and y down from its top left corner.
    Point pixels(Point metres) const;
    Point pixels(const ImdfVenue::LonLat& position) const { return pixels(metres(position)); }

    double pixelsPerMetre() const { return pixelsPerMetre_; }
    // The plan in whole pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    // Top left, top right, bottom left, bottom right.
    std::array<Corner, 4> corners() const;

private:
    ImdfVenue::LonLat centre_;
    double metresPerDegreeEast_ = 0;
    double metresPerDegreeNorth_ = 0;
    Rect frame_; // in metres, y north
    double pixelsPerMetre_ = 0;
    int width_ = 0;
    int height_ = 0;
};

} // namespace plexa::authoring
