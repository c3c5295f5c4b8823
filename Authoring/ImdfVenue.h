#pragma once

#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <optional>
#include <string>
#include <vector>

// A venue as an IMDF archive describes it, reduced to what a map bundle is made from:
// plain records, read and checked by ImdfReader. Positions are longitude and latitude
// in degrees (WGS 84), as the archive gives them, x east and y north; outlines are closed
// and wound as GeoJSON writes them (outer rings counter-clockwise, holes clockwise).

namespace plexa::authoring {

class ImdfVenue {
public:
    using LonLat = boost::geometry::model::d2::point_xy<double>;
    using Polygon = boost::geometry::model::polygon<LonLat, false>;
    using MultiPolygon = boost::geometry::model::multi_polygon<Polygon>;
    using Line = boost::geometry::model::linestring<LonLat>;

    struct Level {
        std::string id;
        int ordinal = 0;
        std::string name;      // in the chosen language; may be empty
        std::string shortName; // in the chosen language; may be empty
        bool outdoor = false;
        MultiPolygon outline;  // may be empty
    };
    struct Unit {
        std::string id;
        std::string category; // a known unit category; "unspecified" for any other
        std::string name;     // may be empty
        std::string levelId;  // names a level of the venue
        MultiPolygon outline; // never empty
        std::optional<LonLat> displayPoint;
    };
    struct Opening {
        std::string id;
        std::string category;
        std::string name;
        std::string levelId;
        Line line; // two points or more
    };
    struct Fixture {
        std::string id;
        std::string category;
        std::string levelId;
        MultiPolygon outline;
    };
    struct Anchor {
        std::string id;
        std::string unitId;
        LonLat point;
    };
    struct Occupant {
        std::string id;
        std::string name;
        std::string category;
        std::string anchorId;
    };
    struct Reference {
        std::string id;
        std::string featureType;
    };
    struct Relationship {
        std::string id;
        std::string category;
        bool directed = false;
        std::optional<Reference> origin;
        std::vector<Reference> intermediary;
        std::optional<Reference> destination;
    };

    // The box around every outline (levels, units, fixtures), in degrees; none when
    // there is no outline.
    struct Bounds {
        double west = 0, south = 0, east = 0, north = 0;
    };
    std::optional<Bounds> bounds() const;

    std::string language; // the one names were picked in
    std::vector<Level> levels;
    std::vector<Unit> units;
    std::vector<Opening> openings;
    std::vector<Fixture> fixtures;
    std::vector<Anchor> anchors;
    std::vector<Occupant> occupants;
    std::vector<Relationship> relationships;
};

} // namespace plexa::authoring
