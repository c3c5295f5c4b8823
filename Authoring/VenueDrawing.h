#pragma once

#include "FloorPicture.h"

#include <string>
#include <vector>

namespace plexa::authoring {

// Draws one floor of an imported venue as a floor plan a visitor reads without a legend:
// the ground around the building, the level's outline, units filled by what they are,
// walls along the outlines of enclosed units with gaps and jambs at the doors, fixtures,
// stair treads, lift crosses, and the names of units inside them (any script the fonts
// cover). Everything is given in pixels of the plan at zoom level 1.
class VenueDrawing : public FloorPicture {
public:
    enum class Kind {
        Walkway,   // walkways, lobbies, ramps, platforms: open floor, no walls drawn
        Room,      // rooms, offices, classrooms and every other enclosed space
        Shop,      // a unit an occupant occupies
        Food,      // food service, kitchens
        Restroom,
        Stairs,
        Elevator,
        Escalator,
        Structure, // walls, columns, shafts
        Private,   // non-public, storage, utility
        OpenToBelow,
        Outdoor,   // terraces, vegetation
        Fixture,
        Water,
    };

    // One or more polygons, each an outer ring followed by its holes.
    struct Shape {
        std::vector<std::vector<Point>> rings;
        Rect box;
    };
    struct Area {
        Shape shape;
        Kind kind = Kind::Room;
    };
    struct Door {
        std::vector<Point> line;
    };
    // A name centred on `at`, shrunk to fit `room` (the width and height it may take).
    struct Label {
        std::string text;
        Point at;
        Size room;
    };

    // The kind a unit of an IMDF `category` is drawn as; `occupied` makes a room a shop.
    static Kind unitKind(const std::string& category, bool occupied);
    static Kind fixtureKind(const std::string& category);
    static Color fill(Kind kind);
    static const Color kGround;
    static const Color kLevel;
    static const Color kWall;
    static const Color kDoorway;

    VenueDrawing(Size size, double pixelsPerMetre);

    void addLevel(Shape shape);
    // Drawn in the order added: all units, then their walls, then all fixtures.
    void addUnit(Area unit);
    void addFixture(Area fixture);
    void addDoor(Door door);
    void addLabel(Label label);

    Size size() const { return size_; }
    double wallWidth() const { return pixelsPerMetre_ * kWallMetres; }

    void draw(Context& context, const Rect& area) const override;

private:
    static constexpr double kWallMetres = 0.2;

    void fillArea(Context& context, const Area& area) const;
    void drawWalls(Context& context, const Area& area) const;
    void drawLabel(Context& context, const Label& label) const;

    Size size_;
    double pixelsPerMetre_;
    std::vector<Shape> levels_;
    std::vector<Area> units_;
    std::vector<Area> fixtures_;
    std::vector<Door> doors_;
    std::vector<Label> labels_;
};

} // namespace plexa::authoring
