#pragma once

#include "BundlePlan.h"
#include "ImdfReader.h"
#include "ImdfVenue.h"
#include "VenueProjection.h"

#include <string>
#include <vector>

namespace plexa::authoring {

// A venue laid out as a bundle. One floor per distinct level ordinal, numbered 1…n from
// the lowest, all in the venue's frame. Every destination unit (a room, shop, restroom:
// not open floor, structure, stairs, lifts or private space) becomes a section with a
// sub-location entrance at each opening on its outline (at its display point when it has
// none); an occupant names the section of its unit. Beside project.xml it writes
// products.json, one place per named destination, and imdf-ids.json, which joins every
// IMDF id used to the bundle's floors, sections and control points.
//
// Everything is numbered in the order of the IMDF ids, so the same archive gives the
// same ids and the same bytes whatever order its files list the features in.
class VenuePlan {
public:
    // Within this distance of a unit's outline an opening is taken as one of its doors:
    // real data draws doors a few centimetres off the wall.
    static constexpr double kDoorReachMetres = 0.5;

    // Walkways keep this far from walls where the space is wide enough.
    static constexpr double kClearanceMetres = 0.5;

    struct Options {
        // The unit categories a visitor walks through; stairs, elevators and escalators
        // join them on every floor.
        std::vector<std::string> walkable = {"walkway", "lobby", "footbridge", "ramp", "platform", "movingwalkway",
            "unenclosedarea"};
        // Opening ids to take as the venue's entrances; none: its principal openings, else
        // the openings of the ground floor's outer wall.
        std::vector<std::string> entrances;
        // False leaves the walkway graph out (the entrances stand unlinked).
        bool walkways = true;
    };

    struct Summary {
        int floors = 0;
        int units = 0;
        int doors = 0;
        int sections = 0;
        int places = 0;
        int walkwayPoints = 0;
        int links = 0;
        int shafts = 0;   // links between floors
        int entrances = 0;
        std::vector<ImdfReader::Problem> skipped; // what was left out or placed by a guess
    };

    VenuePlan(const ImdfVenue& venue, const VenueProjection& projection, const Options& options);

    const BundlePlan& bundle() const { return bundle_; }
    const Summary& summary() const { return summary_; }

private:
    BundlePlan bundle_;
    Summary summary_;
};

} // namespace plexa::authoring
