#include "WalkwayGraph.h"

#include <boost/geometry/algorithms/buffer.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/distance.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/geometry/strategies/strategies.hpp>

#include <algorithm>
#include <cmath>
#include <queue>
#include <system_error>
#include <thread>
#include <tuple>

namespace plexa::authoring {
namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using XY = WalkwayGraph::XY;
using Segment = bg::model::segment<XY>;
using Box = bg::model::box<XY>;

// Every edge of every ring, the closing one included.
std::vector<Segment> edgesOf(const WalkwayGraph::MultiPolygon& shape)
{
    std::vector<Segment> edges;
    auto add = [&](const auto& ring) {
        for (size_t i = 0; i + 1 < ring.size(); ++i)
            edges.emplace_back(ring[i], ring[i + 1]);
    };
    for (const auto& polygon : shape) {
        add(polygon.outer());
        for (const auto& hole : polygon.inners())
            add(hole);
    }
    return edges;
}

double cross(XY a, XY b)
{
    return a.x() * b.y() - a.y() * b.x();
}

XY minus(XY a, XY b)
{
    return {a.x() - b.x(), a.y() - b.y()};
}

// The unit normal on the right of the direction from a to b: the space's side, as its
// rings are wound (outer rings clockwise, holes counter-clockwise).
XY rightNormal(XY a, XY b)
{
    const XY d = minus(b, a);
    const double length = std::hypot(d.x(), d.y());
    return length > 0 ? XY{d.y() / length, -d.x() / length} : XY{0, 0};
}

// Whether two segments meet, touching included: plain orientation tests, as every point
// a segment is tested from lies inside the space.
bool meet(XY p1, XY p2, XY q1, XY q2)
{
    const double o1 = cross(minus(p2, p1), minus(q1, p1)), o2 = cross(minus(p2, p1), minus(q2, p1));
    const double o3 = cross(minus(q2, q1), minus(p1, q1)), o4 = cross(minus(q2, q1), minus(p2, q1));
    if (o1 == 0 && o2 == 0) {
        // On one line: whether their extents overlap.
        const auto overlap = [](double a1, double a2, double b1, double b2) {
            return std::max(std::min(a1, a2), std::min(b1, b2)) <= std::min(std::max(a1, a2), std::max(b1, b2));
        };
        return overlap(p1.x(), p2.x(), q1.x(), q2.x()) && overlap(p1.y(), p2.y(), q1.y(), q2.y());
    }
    return (o1 <= 0 || o2 <= 0) && (o1 >= 0 || o2 >= 0) && (o3 <= 0 || o4 <= 0) && (o3 >= 0 || o4 >= 0);
}

// The edges of a space, found by their boxes.
class Walls {
public:
    Walls() = default;
    explicit Walls(std::vector<Segment> edges)
        : edges_(std::move(edges))
    {
        std::vector<std::pair<Box, size_t>> boxes;
        for (size_t i = 0; i < edges_.size(); ++i) {
            const XY a = edges_[i].first, b = edges_[i].second;
            boxes.emplace_back(Box({std::min(a.x(), b.x()), std::min(a.y(), b.y())},
                                   {std::max(a.x(), b.x()), std::max(a.y(), b.y())}),
                i);
        }
        boxes_ = decltype(boxes_)(boxes);
    }

    bool crosses(XY a, XY b) const
    {
        for (auto it = boxes_.qbegin(bgi::intersects(Segment(a, b))); it != boxes_.qend(); ++it) {
            const Segment& edge = edges_[it->second];
            if (meet(a, b, edge.first, edge.second))
                return true;
        }
        return false;
    }

    // The distance to the nearest edge, and that edge; within `reach` of p, else none.
    std::pair<double, const Segment*> nearest(XY p, double reach = INFINITY) const
    {
        std::pair<double, const Segment*> best {INFINITY, nullptr};
        const auto consider = [&](size_t edge) {
            const double d = bg::distance(p, edges_[edge]);
            if (d < best.first)
                best = {d, &edges_[edge]};
        };
        if (std::isfinite(reach)) {
            const Box around({p.x() - reach, p.y() - reach}, {p.x() + reach, p.y() + reach});
            for (auto it = boxes_.qbegin(bgi::intersects(around)); it != boxes_.qend(); ++it)
                consider(it->second);
        } else {
            for (auto it = boxes_.qbegin(bgi::nearest(p, unsigned(edges_.size()))); it != boxes_.qend(); ++it) {
                if (bg::distance(p, it->first) > best.first)
                    break;
                consider(it->second);
            }
        }
        return best;
    }

private:
    std::vector<Segment> edges_;
    bgi::rtree<std::pair<Box, size_t>, bgi::quadratic<16>> boxes_;
};

} // namespace

struct WalkwayGraph::Index {
    Walls walls;   // the space's edges
    Walls margins; // the edges of the space shrunk by most of the clearance

    // Exact up to `reach`; farther walls count as infinitely far.
    double distanceToWall(XY p, double reach) const { return walls.nearest(p, reach).first; }
};

WalkwayGraph::WalkwayGraph(const MultiPolygon& space, double clearance)
    : index_(std::make_unique<Index>())
    , space_(space)
    , clearance_(clearance)
{
    bg::correct(space_);
    index_->walls = Walls(edgesOf(space_));
    MultiPolygon shrunk;
    bg::buffer(space_, shrunk, bg::strategy::buffer::distance_symmetric<double>(-0.9 * clearance),
        bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_round(16),
        bg::strategy::buffer::end_flat(), bg::strategy::buffer::point_circle(16));
    index_->margins = Walls(edgesOf(shrunk));
}

WalkwayGraph::~WalkwayGraph() = default;

size_t WalkwayGraph::addPoint(XY point)
{
    const double least = clearance_ / 10;
    if (!bg::covered_by(point, space_) || index_->distanceToWall(point, 2 * clearance_) < least) {
        // Onto the nearest wall, then a little way into the space.
        if (const Segment* nearest = index_->walls.nearest(point).second) {
            const XY a = nearest->first, b = nearest->second;
            const XY d = minus(b, a);
            const double length2 = d.x() * d.x() + d.y() * d.y();
            const double t = length2 > 0
                ? std::clamp(((point.x() - a.x()) * d.x() + (point.y() - a.y()) * d.y()) / length2, 0.05, 0.95)
                : 0;
            const XY n = rightNormal(a, b);
            point = {a.x() + t * d.x() + n.x() * least * 1.5, a.y() + t * d.y() + n.y() * least * 1.5};
        }
    }
    points_.push_back(point);
    fullClearance_.push_back(index_->distanceToWall(point, 2 * clearance_) >= clearance_ * 0.95);
    corners_.emplace_back();
    return points_.size() - 1;
}

void WalkwayGraph::addCorners()
{
    auto visit = [&](const auto& ring) {
        const size_t n = ring.size() > 0 ? ring.size() - 1 : 0; // the ring without its closing point
        for (size_t i = 0; i < n; ++i) {
            const XY previous = ring[(i + n - 1) % n], at = ring[i], next = ring[(i + 1) % n];
            const XY in = minus(at, previous), out = minus(next, at);
            // Only corners the space turns around (the walls' outer corners) need a point;
            // a turn of a few degrees is no corner.
            const double turn = cross(in, out) / (std::hypot(in.x(), in.y()) * std::hypot(out.x(), out.y()));
            if (!(turn > 0.08))
                continue;
            const XY n1 = rightNormal(previous, at), n2 = rightNormal(at, next);
            const double scale = 1 + n1.x() * n2.x() + n1.y() * n2.y();
            if (scale < 0.1)
                continue; // a spike
            for (const double reach : {clearance_, clearance_ / 2, clearance_ / 4}) {
                const XY point{at.x() + reach * (n1.x() + n2.x()) / scale, at.y() + reach * (n1.y() + n2.y()) / scale};
                if (!bg::covered_by(point, space_) || index_->distanceToWall(point, 2 * clearance_) < reach * 0.95)
                    continue;
                points_.push_back(point);
                fullClearance_.push_back(reach == clearance_);
                corners_.push_back(Corner{previous, at, next});
                break;
            }
        }
    };
    for (const auto& polygon : space_) {
        visit(polygon.outer());
        for (const auto& hole : polygon.inners())
            visit(hole);
    }
}

bool WalkwayGraph::passesBy(size_t point, XY towards) const
{
    const auto& corner = corners_[point];
    if (!corner)
        return true;
    const XY direction = minus(towards, points_[point]);
    const double a = cross(direction, minus(corner->previous, corner->at));
    const double b = cross(direction, minus(corner->next, corner->at));
    return a * b >= 0;
}

void WalkwayGraph::build()
{
    addCorners();

    // Every pair that sees each other, on two threads: the slowest part of an import.
    constexpr size_t kThreads = 2;
    std::vector<Candidate> found[kThreads];
    auto search = [&](size_t thread) {
        for (size_t i = thread; i < points_.size(); i += kThreads) {
            for (size_t j = i + 1; j < points_.size(); ++j) {
                const XY a = points_[i], b = points_[j];
                if (!passesBy(i, b) || !passesBy(j, a))
                    continue;
                const bool full = fullClearance_[i] && fullClearance_[j];
                if (!(full ? index_->margins : index_->walls).crosses(a, b))
                    found[thread].push_back({std::hypot(a.x() - b.x(), a.y() - b.y()), i, j});
            }
        }
    };
    std::thread helper;
    try {
        helper = std::thread(search, 1);
    } catch (const std::system_error&) {
        search(1); // one thread only makes it slower
    }
    search(0);
    if (helper.joinable())
        helper.join();
    std::vector<Candidate> candidates = std::move(found[0]);
    candidates.insert(candidates.end(), found[1].begin(), found[1].end());
    keepSpanner(candidates);
}

void WalkwayGraph::keepSpanner(std::vector<Candidate>& candidates)
{
    // Shortest first, a link is kept only when the links kept so far make the way
    // between its ends more than kStretch longer than it: in open halls and grids of
    // shelves a point sees points without number, and all but a few of those links
    // would only repeat a way the graph has already.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.length, a.from, a.to) < std::tie(b.length, b.from, b.to);
    });
    std::vector<std::vector<std::pair<size_t, double>>> next(points_.size());
    std::vector<double> distance(points_.size(), INFINITY);
    std::vector<size_t> touched;
    using Entry = std::pair<double, size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (const Candidate& link : candidates) {
        // A* towards the far end: only points within the ellipse the limit draws count.
        const XY goal = points_[link.to];
        const auto estimate = [&](size_t at) {
            return std::hypot(points_[at].x() - goal.x(), points_[at].y() - goal.y());
        };
        const double limit = link.length * (1 + kStretch);
        distance[link.from] = 0;
        touched.push_back(link.from);
        queue.push({estimate(link.from), link.from});
        bool reached = false;
        while (!queue.empty() && !reached) {
            const auto [f, at] = queue.top();
            queue.pop();
            const double d = distance[at];
            if (f > d + estimate(at) + 1e-9)
                continue;
            reached = at == link.to;
            for (const auto& [n, length] : next[at]) {
                const double through = d + length;
                if (through < distance[n] && through + estimate(n) <= limit) {
                    if (distance[n] == INFINITY)
                        touched.push_back(n);
                    distance[n] = through;
                    queue.push({through + estimate(n), n});
                }
            }
        }
        for (size_t i : touched)
            distance[i] = INFINITY;
        touched.clear();
        queue = {};
        if (reached)
            continue;
        next[link.from].emplace_back(link.to, link.length);
        next[link.to].emplace_back(link.from, link.length);
        links_.emplace_back(link.from, link.to);
    }
    std::sort(links_.begin(), links_.end());
}

} // namespace plexa::authoring
