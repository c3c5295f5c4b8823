#include "SampleStoreLayout.h"

#include "MapData/MapTypes.h"
#include "SampleStoreRandom.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace plexa::authoring {
namespace {

using Catalog = SampleStoreCatalog;
using Floor = SampleStoreLayout::Floor;
using Section = SampleStoreLayout::Section;
using ControlPoint = SampleStoreLayout::ControlPoint;
using Side = SampleStoreLayout::Side;

// Streams of the seed, one per purpose.
enum Stream : uint64_t { kStreamStore = 1, kStreamCategories = 2, kStreamFloor = 100 };

// The shorter side up to which floors keep their plan (the default store's).
constexpr double kLargestFineSide = 3072;
// The longest stretch of walkway between two control points, in floor units (5 metres
// at the default size).
constexpr double kLongestStretch = 6.5;

// How many equal parts of about `pitch` fit in `length`, within 1…limit.
int partsOf(double length, double pitch, int limit)
{
    return std::clamp(int(std::lround(length / pitch)), 1, limit);
}

// Hands out section categories: first the goods kept along the walls, then the rest,
// each group in a shuffled order, then everything again, so that the walls of the
// ground floor get the fresh counters and a large store repeats categories rather than
// running out.
class CategoryDealer {
public:
    explicit CategoryDealer(SampleStoreRandom random)
        : random_(random)
    {
        std::vector<size_t> walls, aisles;
        const auto& categories = Catalog::categories();
        for (size_t i = 0; i < categories.size(); ++i)
            (categories[i].alongWalls ? walls : aisles).push_back(i);
        random_.shuffle(walls);
        random_.shuffle(aisles);
        wallQueue_ = walls;
        queue_ = aisles;
    }

    size_t next(bool alongWall)
    {
        auto& first = alongWall ? wallQueue_ : queue_;
        auto& second = alongWall ? queue_ : wallQueue_;
        if (first.empty() && second.empty())
            refill();
        auto& from = first.empty() ? second : first;
        const size_t category = from.front();
        from.erase(from.begin());
        return category;
    }

private:
    void refill()
    {
        const auto& categories = Catalog::categories();
        for (size_t i = 0; i < categories.size(); ++i) {
            if (!categories[i].products.empty())
                (categories[i].alongWalls ? wallQueue_ : queue_).push_back(i);
        }
        random_.shuffle(wallQueue_);
        random_.shuffle(queue_);
    }

    SampleStoreRandom random_;
    std::vector<size_t> wallQueue_;
    std::vector<size_t> queue_;
};

// A walkway centre line along an aisle, and the places on it where control points stand.
struct Line {
    bool vertical = false;
    double at = 0;   // x of a vertical line, y of a horizontal one
    double from = 0; // its extent along the other axis
    double to = 0;
    std::vector<double> stops;

    Point pointAt(double along) const { return vertical ? Point{at, along} : Point{along, at}; }
};

// Where a section's entrance goes: on its edge, beside a stop on a walkway line.
struct Doorway {
    size_t section = 0;
    Side side = Side::Left;
    Point onEdge;
    Point onLine;
};

// Builds one floor: sections, then the walkway along the aisles, then the points that
// hang off it (doors, stairs, section entrances).
class FloorBuilder {
public:
    FloorBuilder(Floor& floor, SampleStoreRandom random, CategoryDealer& dealer, int32_t& nextId)
        : floor_(floor)
        , random_(random)
        , dealer_(dealer)
        , nextId_(nextId)
    {
    }

    void addSection(const Rect& rect, bool alongWall)
    {
        Section section;
        section.rect = rect;
        section.alongWall = alongWall;
        section.category = dealer_.next(alongWall);
        const auto& category = Catalog::categories()[section.category];
        section.name = category.name;
        section.color = shade(Catalog::departmentColor(category.department));
        floor_.sections.push_back(std::move(section));
    }

    void addLine(bool vertical, double at, double from, double to)
    {
        lines_.push_back({vertical, at, std::min(from, to), std::max(from, to), {}});
    }

    // The walkway: control points at every crossing and end of a line and beside every
    // section entrance, each joined both ways to its neighbours along the line.
    void buildWalkway(double aisleWidth)
    {
        std::vector<Doorway> doorways;
        for (size_t i = 0; i < floor_.sections.size(); ++i)
            doorways.push_back(findDoorway(i, aisleWidth));
        addCrossings();
        for (Line& line : lines_) {
            line.stops.push_back(line.from);
            line.stops.push_back(line.to);
            std::sort(line.stops.begin(), line.stops.end());
            line.stops.erase(std::unique(line.stops.begin(), line.stops.end(),
                                 [](double a, double b) { return std::fabs(a - b) < 1e-6; }),
                line.stops.end());
            fillLongStretches(line);
            int32_t previous = 0;
            for (double along : line.stops) {
                const int32_t id = walkwayPoint(line.pointAt(along));
                if (previous)
                    link(previous, id);
                previous = id;
            }
        }
        doorways_ = std::move(doorways);
    }

    void markDoor(Point position, bool entrance)
    {
        ControlPoint& point = pointWithId(walkwayPoint(position));
        point.type = MPointTypeMallEntrance;
        (entrance ? point.entrance : point.exit) = true;
    }

    // A stairs point off the walkway, joined both ways to the walkway point `beside`.
    int32_t addStairsPoint(Point position, Point beside)
    {
        const int32_t walkway = walkwayPoint(beside);
        ControlPoint stairs;
        stairs.id = nextId_++;
        stairs.position = position;
        stairs.type = MPointTypeStairs;
        floor_.controlPoints.push_back(stairs);
        link(walkway, stairs.id);
        return stairs.id;
    }

    // Sub-location entrances; the walkway point beside each lists it, as the routing
    // graph leaves an entrance's own links out.
    void addSectionEntrances(int32_t& nextSectionNumber)
    {
        for (const Doorway& doorway : doorways_) {
            Section& section = floor_.sections[doorway.section];
            // Sections number far fewer than 10000 within the size and floor limits, so
            // the three kinds of id never meet.
            const int32_t number = nextSectionNumber++;
            section.locationId = number;
            section.subLocationId = 10000 + number;
            section.mapLocationId = 20000 + number;
            section.entranceSide = doorway.side;
            ControlPoint entrance;
            entrance.id = nextId_++;
            entrance.position = doorway.onEdge;
            entrance.type = MPointTypeSubLocEntrance;
            entrance.section = int(doorway.section);
            const int32_t walkway = walkwayPoint(doorway.onLine);
            floor_.controlPoints.push_back(entrance);
            pointWithId(walkway).siblings.push_back(entrance.id);
        }
    }

private:
    // A lighter or darker take on the department colour, so neighbouring sections of
    // one department stay apart.
    unsigned shade(unsigned rgb)
    {
        const double factor = random_.uniform(0.9, 1.06);
        unsigned result = 0;
        for (int shift : {16, 8, 0}) {
            const double channel = double((rgb >> shift) & 0xff) * factor;
            result |= unsigned(std::clamp(std::lround(channel), 0l, 255l)) << shift;
        }
        return result;
    }

    // A map author puts a point every few metres along an aisle, not only where it meets
    // another: the shopper's nearest point and the route's legs stay short.
    void fillLongStretches(Line& line) const
    {
        const double longest = kLongestStretch * floor_.unit;
        std::vector<double> stops;
        for (size_t i = 0; i < line.stops.size(); ++i) {
            if (i > 0) {
                const double gap = line.stops[i] - line.stops[i - 1];
                const int parts = int(std::ceil(gap / longest - 1e-9));
                for (int part = 1; part < parts; ++part)
                    stops.push_back(line.stops[i - 1] + gap * part / parts);
            }
            stops.push_back(line.stops[i]);
        }
        line.stops = std::move(stops);
    }

    void addCrossings()
    {
        const double eps = 1e-6;
        for (Line& v : lines_) {
            if (!v.vertical)
                continue;
            for (Line& h : lines_) {
                if (h.vertical || h.at < v.from - eps || h.at > v.to + eps || v.at < h.from - eps
                    || v.at > h.to + eps)
                    continue;
                v.stops.push_back(h.at);
                h.stops.push_back(v.at);
            }
        }
    }

    // The side of the section that faces a walkway line, chosen at random among those
    // that do, and the spot on that side nearest its middle that the line passes.
    Doorway findDoorway(size_t index, double aisleWidth)
    {
        const Rect& r = floor_.sections[index].rect;
        const double inset = std::min(floor_.unit, std::min(r.width(), r.height()) / 4);
        struct Candidate {
            Side side;
            size_t line;
            double along;
        };
        std::vector<Candidate> candidates;
        for (Side side : {Side::Left, Side::Right, Side::Top, Side::Bottom}) {
            const bool vertical = side == Side::Left || side == Side::Right;
            const double edge = side == Side::Left ? r.minX()
                : side == Side::Right              ? r.maxX()
                : side == Side::Top                ? r.minY()
                                                   : r.maxY();
            const double outwards = (side == Side::Left || side == Side::Top) ? -1 : 1;
            const double lineAt = edge + outwards * aisleWidth / 2;
            const double lo = (vertical ? r.minY() : r.minX()) + inset;
            const double hi = (vertical ? r.maxY() : r.maxX()) - inset;
            for (size_t i = 0; i < lines_.size(); ++i) {
                const Line& line = lines_[i];
                if (line.vertical != vertical || std::fabs(line.at - lineAt) > 1e-6 * (1 + std::fabs(lineAt)))
                    continue;
                const double from = std::max(lo, line.from);
                const double to = std::min(hi, line.to);
                if (from > to)
                    continue;
                candidates.push_back({side, i, std::clamp((lo + hi) / 2, from, to)});
            }
        }
        // The frame is sized so that every section has an aisle along one side; should a
        // floor shape defeat that, the nearest line still keeps the map whole.
        if (candidates.empty())
            return nearestDoorway(index);
        Doorway doorway;
        doorway.section = index;
        const Candidate& chosen = candidates[random_.below(candidates.size())];
        Line& line = lines_[chosen.line];
        line.stops.push_back(chosen.along);
        doorway.side = chosen.side;
        doorway.onLine = line.pointAt(chosen.along);
        const double depth = floor_.unit / 2; // just inside the section
        switch (chosen.side) {
        case Side::Left: doorway.onEdge = {r.minX() + depth, chosen.along}; break;
        case Side::Right: doorway.onEdge = {r.maxX() - depth, chosen.along}; break;
        case Side::Top: doorway.onEdge = {chosen.along, r.minY() + depth}; break;
        case Side::Bottom: doorway.onEdge = {chosen.along, r.maxY() - depth}; break;
        }
        return doorway;
    }

    Doorway nearestDoorway(size_t index)
    {
        const Rect& r = floor_.sections[index].rect;
        const Point centre{r.midX(), r.midY()};
        size_t best = 0;
        double bestDistance = INFINITY;
        double bestAlong = 0;
        for (size_t i = 0; i < lines_.size(); ++i) {
            const Line& line = lines_[i];
            const double along = std::clamp(line.vertical ? centre.y : centre.x, line.from, line.to);
            const Point p = line.pointAt(along);
            const double distance = std::hypot(p.x - centre.x, p.y - centre.y);
            if (distance < bestDistance) {
                best = i;
                bestDistance = distance;
                bestAlong = along;
            }
        }
        lines_[best].stops.push_back(bestAlong);
        Doorway doorway;
        doorway.section = index;
        doorway.onLine = lines_[best].pointAt(bestAlong);
        doorway.onEdge = {std::clamp(doorway.onLine.x, r.minX(), r.maxX()),
            std::clamp(doorway.onLine.y, r.minY(), r.maxY())};
        doorway.side = lines_[best].vertical ? (doorway.onLine.x < centre.x ? Side::Left : Side::Right)
                                             : (doorway.onLine.y < centre.y ? Side::Top : Side::Bottom);
        return doorway;
    }

    // The walkway point at `position`, made when there is none yet.
    int32_t walkwayPoint(Point position)
    {
        const auto key = std::make_pair(std::llround(position.x * 16), std::llround(position.y * 16));
        const auto found = walkwayIds_.find(key);
        if (found != walkwayIds_.end())
            return found->second;
        ControlPoint point;
        point.id = nextId_++;
        point.position = position;
        floor_.controlPoints.push_back(point);
        walkwayIds_.emplace(key, point.id);
        return point.id;
    }

    ControlPoint& pointWithId(int32_t id)
    {
        return *std::find_if(floor_.controlPoints.begin(), floor_.controlPoints.end(),
            [id](const ControlPoint& point) { return point.id == id; });
    }

    void link(int32_t a, int32_t b)
    {
        if (a == b)
            return;
        auto& fromA = pointWithId(a).siblings;
        if (std::find(fromA.begin(), fromA.end(), b) == fromA.end())
            fromA.push_back(b);
        auto& fromB = pointWithId(b).siblings;
        if (std::find(fromB.begin(), fromB.end(), a) == fromB.end())
            fromB.push_back(a);
    }

    Floor& floor_;
    SampleStoreRandom random_;
    CategoryDealer& dealer_;
    int32_t& nextId_;
    std::vector<Line> lines_;
    std::vector<Doorway> doorways_;
    std::map<std::pair<long long, long long>, int32_t> walkwayIds_;
};

std::string floorName(int level)
{
    static const char* const names[] = {"Ground floor", "First floor", "Second floor", "Third floor",
        "Fourth floor", "Fifth floor"};
    if (level >= 1 && level <= 6)
        return names[level - 1];
    return "Floor " + std::to_string(level);
}

Floor buildFloor(int level, int floorCount, Size size, SampleStoreRandom random, CategoryDealer& dealer,
    int32_t& nextId, int32_t& nextSectionNumber, int32_t& stairsId)
{
    Floor floor;
    floor.level = level;
    floor.name = floorName(level);
    floor.size = size;
    // Up to the default store's size a larger floor is the same store drawn finer; beyond
    // it the store itself grows, with more aisles, blocks and sections, as a large map
    // of a real store would.
    const double u = std::min({size.width, size.height, kLargestFineSide}) / 100;
    floor.unit = u;
    const double margin = 2 * u;
    const double wall = 0.8 * u;
    floor.outerWall = makeRect(margin, margin, size.width - 2 * margin, size.height - 2 * margin);
    floor.interior = floor.outerWall.insetBy(wall, wall);

    const bool groundFloor = level == 1;
    const bool hasStairs = floorCount > 1;
    const double x0 = floor.interior.minX(), x1 = floor.interior.maxX();
    const double y0 = floor.interior.minY(), y1 = floor.interior.maxY();
    const double aisle = 4 * u;
    const double sideDepth = 9 * u;
    const double backDepth = 10 * u;
    const double frontDepth = (groundFloor ? 16 : 10) * u;

    const double backAisleTop = y0 + backDepth, backAisleBottom = backAisleTop + aisle;
    const double frontAisleBottom = y1 - frontDepth, frontAisleTop = frontAisleBottom - aisle;
    const double leftAisleLeft = x0 + sideDepth, leftAisleRight = leftAisleLeft + aisle;
    const double rightAisleRight = x1 - sideDepth, rightAisleLeft = rightAisleRight - aisle;
    const double backY = backAisleTop + aisle / 2, frontY = frontAisleTop + aisle / 2;
    const double leftX = leftAisleLeft + aisle / 2, rightX = rightAisleLeft + aisle / 2;

    FloorBuilder builder(floor, random.fork(1), dealer, nextId);

    // Along the walls first, so that the ground floor's walls get the fresh goods.
    const int backCount = partsOf(rightAisleRight - leftAisleLeft, 14 * u, 64);
    const double backWidth = (rightAisleRight - leftAisleLeft) / backCount;
    for (int i = 0; i < backCount; ++i)
        builder.addSection(makeRect(leftAisleLeft + i * backWidth, y0, backWidth, backDepth), true);
    const Rect leftCorner = makeRect(x0, y0, sideDepth, backAisleBottom - y0);
    const Rect rightCorner = makeRect(rightAisleRight, y0, x1 - rightAisleRight, backAisleBottom - y0);
    if (hasStairs)
        floor.stairs = leftCorner;
    else
        builder.addSection(leftCorner, true);
    builder.addSection(rightCorner, true);
    const int sideCount = partsOf(frontAisleTop - backAisleBottom, 14 * u, 64);
    const double sideHeight = (frontAisleTop - backAisleBottom) / sideCount;
    for (int i = 0; i < sideCount; ++i) {
        builder.addSection(makeRect(x0, backAisleBottom + i * sideHeight, sideDepth, sideHeight), true);
        builder.addSection(
            makeRect(rightAisleRight, backAisleBottom + i * sideHeight, x1 - rightAisleRight, sideHeight), true);
    }
    if (!groundFloor) {
        const int frontCount = partsOf(x1 - x0, 18 * u, 64);
        const double frontWidth = (x1 - x0) / frontCount;
        const double frontHeight = y1 - frontAisleBottom;
        for (int i = 0; i < frontCount; ++i)
            builder.addSection(makeRect(x0 + i * frontWidth, frontAisleBottom, frontWidth, frontHeight), true);
    }

    // Shelf blocks between the side aisles, in rows with cross aisles between them.
    const double middleWidth = rightAisleLeft - leftAisleRight;
    const double middleHeight = frontAisleTop - backAisleBottom;
    const int columns = partsOf(middleWidth + aisle, 13 * u, 64);
    const int rows = partsOf(middleHeight + aisle, 22 * u, 64);
    const double blockWidth = (middleWidth - (columns - 1) * aisle) / columns;
    const double blockHeight = (middleHeight - (rows - 1) * aisle) / rows;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            builder.addSection(makeRect(leftAisleRight + column * (blockWidth + aisle),
                                   backAisleBottom + row * (blockHeight + aisle), blockWidth, blockHeight),
                false);
        }
    }

    builder.addLine(false, backY, leftX, rightX);
    for (int row = 1; row < rows; ++row)
        builder.addLine(false, backAisleBottom + row * (blockHeight + aisle) - aisle / 2, leftX, rightX);
    builder.addLine(false, frontY, leftX, rightX);
    builder.addLine(true, leftX, backY, frontY);
    for (int column = 1; column < columns; ++column)
        builder.addLine(true, leftAisleRight + column * (blockWidth + aisle) - aisle / 2, backY, frontY);
    builder.addLine(true, rightX, backY, frontY);

    // The ground floor's front: in at the left, round the store, through a checkout
    // lane and out at the right.
    const double doorY = y1 - 1.5 * u;
    if (groundFloor) {
        const double checkoutLeft = leftAisleRight + aisle;
        const double checkoutRight = rightAisleLeft - aisle;
        const int lanes = partsOf(checkoutRight - checkoutLeft, 10 * u, 40);
        const double pitch = (checkoutRight - checkoutLeft) / lanes;
        const double counterTop = frontAisleBottom + 2 * u;
        const double afterY = frontAisleBottom + 12 * u;
        double firstLane = 0;
        for (int i = 0; i < lanes; ++i) {
            const double left = checkoutLeft + i * pitch;
            floor.checkouts.push_back({makeRect(left + 0.1 * pitch, counterTop, 0.45 * pitch, 7 * u), i + 1});
            const double laneX = left + 0.775 * pitch;
            if (i == 0)
                firstLane = laneX;
            builder.addLine(true, laneX, frontY, afterY);
        }
        builder.addLine(false, afterY, firstLane, rightX);
        builder.addLine(true, leftX, frontY, doorY);
        builder.addLine(true, rightX, frontY, doorY);
        floor.entranceDoor = makeRect(leftX - 3 * u, y1 - 0.1 * u, 6 * u, wall + 0.2 * u);
        floor.exitDoor = makeRect(rightX - 3 * u, y1 - 0.1 * u, 6 * u, wall + 0.2 * u);
        floor.cartBay = makeRect(x0 + u, frontAisleBottom + 3 * u, leftX - x0 - 5 * u, y1 - frontAisleBottom - 6 * u);
    }

    builder.buildWalkway(aisle);
    if (groundFloor) {
        builder.markDoor({leftX, doorY}, true);
        builder.markDoor({rightX, doorY}, false);
    }
    if (hasStairs)
        stairsId = builder.addStairsPoint({leftCorner.midX(), backY}, {leftX, backY});
    builder.addSectionEntrances(nextSectionNumber);
    return floor;
}

// A few real towns to put the store in, so that the corners look like a place.
struct Town {
    double latitude;
    double longitude;
};
constexpr Town kTowns[] = {{52.5200, 13.4050}, {41.8781, -87.6298}, {-37.8136, 144.9631}, {43.6532, -79.3832},
    {45.7640, 4.8357}, {59.3293, 18.0686}, {47.6062, -122.3321}, {-33.9249, 18.4241}};

} // namespace

SampleStoreLayout::SampleStoreLayout(int floorCount, uint64_t seed, Size floorSize)
{
    const SampleStoreRandom root(seed);
    SampleStoreRandom store = root.fork(kStreamStore);
    storeId_ = int32_t(1000 + store.below(9000));
    northOrientation_ = float(store.below(360));

    // The floor plan's top edge runs along `right` and its left edge down along `down`,
    // both turned by the north orientation; the plan is drawn at 2.5 cm a pixel.
    const Town& town = kTowns[store.below(std::size(kTowns))];
    const double latitude = town.latitude + store.uniform(-0.02, 0.02);
    const double longitude = town.longitude + store.uniform(-0.02, 0.02);
    const double metresPerPixel = 0.025;
    const double radians = double(northOrientation_) * std::numbers::pi / 180;
    const double metresPerDegreeLat = 111320.0;
    const double metresPerDegreeLng = 111320.0 * std::cos(latitude * std::numbers::pi / 180);
    const double w = floorSize.width * metresPerPixel, h = floorSize.height * metresPerPixel;
    // East and north components, in metres, of the plan's right and down directions.
    const double rightEast = std::cos(radians), rightNorth = -std::sin(radians);
    const double downEast = -std::sin(radians), downNorth = -std::cos(radians);
    auto corner = [&](const char* position, double across, double downwards) {
        const double east = across * rightEast + downwards * downEast;
        const double north = across * rightNorth + downwards * downNorth;
        return Corner{position, latitude + north / metresPerDegreeLat, longitude + east / metresPerDegreeLng};
    };
    corners_ = {corner("lt", 0, 0), corner("rt", w, 0), corner("lb", 0, h), corner("rb", w, h)};

    CategoryDealer dealer(root.fork(kStreamCategories));
    int32_t nextId = 1;
    int32_t nextSectionNumber = 1;
    std::vector<int32_t> stairs(size_t(std::max(floorCount, 0)), 0);
    for (int level = 1; level <= floorCount; ++level) {
        floors_.push_back(buildFloor(level, floorCount, floorSize, root.fork(kStreamFloor + uint64_t(level)), dealer,
            nextId, nextSectionNumber, stairs[size_t(level - 1)]));
    }
    // Each flight of stairs leads to the same spot on the floors above and below.
    for (size_t i = 0; i < floors_.size(); ++i) {
        for (ControlPoint& point : floors_[i].controlPoints) {
            if (point.type != MPointTypeStairs)
                continue;
            if (i > 0)
                point.counterparts.push_back(stairs[i - 1]);
            if (i + 1 < floors_.size())
                point.counterparts.push_back(stairs[i + 1]);
        }
    }
}

} // namespace plexa::authoring
