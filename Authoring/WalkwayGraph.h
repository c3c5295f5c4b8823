#pragma once

#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace plexa::authoring {

// The walkway graph of one floor's walkable space, as a careful map author would draw
// it: a point off every corner the space turns around, kept `clearance` from both walls
// (less where the space is narrower), the points that must be in it (doors, stairs,
// entrances), and a two-way link between every two points that see each other inside
// the space and could lie on a shortest path: at a corner a link must pass the corner
// by, not run into it (the reduced visibility graph, which holds every shortest path
// among the points). A link between two points with full clearance also keeps most of
// that clearance from the walls. Of those links, shortest first, one is left out when
// the links kept already go round it by at most 2 % more (a greedy spanner): a link
// along which other points lie, and most of the many a point sees in an open hall or a
// grid of shelves. The links then grow with the points, and no way by more than 2 %.
//
// Coordinates are the plan's pixels; lengths (clearance) are in the same unit.
class WalkwayGraph {
public:
    using XY = boost::geometry::model::d2::point_xy<double>;
    using Polygon = boost::geometry::model::polygon<XY>;
    using MultiPolygon = boost::geometry::model::multi_polygon<Polygon>;

    WalkwayGraph(const MultiPolygon& space, double clearance);
    ~WalkwayGraph();

    // A point the graph must hold; a point outside the space, or too close to its edge,
    // is moved to the nearest place inside at a tenth of the clearance. Returns its index.
    size_t addPoint(XY point);

    // Adds the corner points and finds the links. Call once, after the fixed points.
    void build();

    const std::vector<XY>& points() const { return points_; }
    // Indices into points(), the smaller first, sorted.
    const std::vector<std::pair<size_t, size_t>>& links() const { return links_; }

private:
    struct Index;
    struct Corner {
        XY previous, at, next; // the space's vertex and its neighbours
    };

    // How much longer than a link the way round by others may be for it to be left out.
    static constexpr double kStretch = 0.02;

    struct Candidate {
        double length;
        size_t from, to;
    };

    void addCorners();
    void keepSpanner(std::vector<Candidate>& candidates);
    bool passesBy(size_t point, XY towards) const;

    std::unique_ptr<Index> index_;
    MultiPolygon space_;
    double clearance_;
    std::vector<XY> points_;
    std::vector<bool> fullClearance_;
    std::vector<std::optional<Corner>> corners_; // per point
    std::vector<std::pair<size_t, size_t>> links_;
};

} // namespace plexa::authoring
