#pragma once

#include "MapController/GraphProcessor/IRouterHelper.h"
#include "MapData/CMControlPoint.h"
#include "MapData/CMapMetaData.h"
#include "MapData/MapTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace plexa {

// One vertex of the routing graph, copied by value into route lists.
struct _CVertex {
    float x = 0;
    float y = 0;
    // Level of the floor the point lies on; 0 on sub graphs and on graphs built from a
    // plain point list.
    int32_t floorLevel = 0;
    int32_t id = 0;
    MPointType pointType = MPointTypeNormal;
    // 0 in the vertex table; 1 on the route copy that begins a leg.
    int32_t isStop = 0;
    // Always empty.
    std::vector<int32_t> links;
    // The graph vertex that stands for this id (informational).
    uint64_t vertexIndex = 0;
};

// One point of a plain route: an id, and 1 in isStop on the last point of each leg.
struct _CPPoint {
    int32_t id = 0;
    int32_t isStop = 0;
};

// The routing engine: a weighted directed graph whose vertices are a map's routable
// control points and whose edges are the walkable links between them, with shortest
// routes, the condensed graph over a set of route points and the visiting order over
// it. Built once (constructor, then CreateGraph) and then queried.
//
// Vertices are addressed by control point id everywhere. Ids are not trusted: each id
// gets a dense graph index when it first becomes a vertex or an edge end, so memory
// follows the number of points, never the size of the ids. An id that is neither
// (never added, negative or huge and unused) has no graph vertex and counts as
// unreachable: distance = the largest finite double, empty legs, a float infinity as
// the length.
//
// A graph vertex is not always in the vertex table: an edge added by AddEdge or by the
// stair-shaft pass may name an id that is no vertex record (a stairs point with id 0).
// Such an id is walked through, and distance queries answer for it, but it is never
// reported as a vertex (not in vertices(), an all-zero GetVertexForID, no record in a
// vertex route).
//
// Reachability everywhere: a distance narrowed to float is less than float infinity.
// Every query writes members (the last search, the routes), so one processor is used
// from one thread at a time. Nothing here throws on any input.
class CGraphProcessor {
public:
    // `vertexCount` is how many vertices the graph is expected to hold (a capacity
    // hint, capped); the graph starts empty, with no search done, currentSource 0,
    // builtFromMetadata 0, and no default entrance or exit.
    explicit CGraphProcessor(int vertexCount);
    ~CGraphProcessor();
    CGraphProcessor(const CGraphProcessor&) = delete;
    CGraphProcessor& operator=(const CGraphProcessor&) = delete;

    // ---- Building ----

    // Adds a vertex record for `id`; id 0, or an id already in the table, changes
    // nothing (the first point added with an id wins).
    void AddVertex(float x, float y, int id, int floorLevel, MPointType type);
    // One directed edge, the weight widened to double. The ends need not be vertex
    // records. A weight that is negative or not finite is left out.
    void AddEdge(int fromId, int toId, float weight);
    // A single-floor graph from a flat list (null entries skipped): every point but
    // sub-location entrances becomes a vertex with floor level 0 and type 0; siblings
    // between vertices become edges weighted by the single-precision distance in map
    // fractions. builtFromMetadata is left as it is.
    void CreateGraph(const std::vector<std::shared_ptr<CMControlPoint>>& points);
    // The multi-floor graph: vertices for every point but sub-location entrances
    // (floors and points in file order, the first point with an id wins), counterpart
    // edges of weight 100, sibling edges weighted in units of the floor's shorter side
    // with the coordinates stretched by the floor's proportions (plain map fractions
    // on a floor whose size gives no usable ratio), then AddExtraMultifloorEdges.
    // Sets builtFromMetadata to 1. Edges are directed; parallel edges stay.
    void CreateGraph(const CMapMetaData& metadata);
    // From each stairs point, an edge of weight 100 to every stairs point up and down
    // its chain of counterparts (found by the two functions below).
    void AddExtraMultifloorEdges(const CMapMetaData& metadata);
    // The first stairs point, in the order of point's counterparts and then of floors
    // and stairs, that `point` names as a counterpart and lies on a floor above
    // (below) `level`; on success `level` becomes that floor's level. Null otherwise.
    static std::shared_ptr<CMControlPoint> GetUpstairCounterpart(
        const CMControlPoint& point, const CMapMetaData& metadata, int& level);
    static std::shared_ptr<CMControlPoint> GetDownstairCounterpart(
        const CMControlPoint& point, const CMapMetaData& metadata, int& level);

    // ---- Shortest routes ----

    // One Dijkstra search from `source`; its distances and predecessors become the
    // ones DistanceTo / PredecessorOf answer, and currentSource() becomes `source`.
    void CalcRouteFromPoint(int source);
    // DistanceTo(id) of the last search narrowed to float.
    float GetWeightToPointFromCurrent(int id) const;
    // The last search's path to `id` backwards, without `id`: the point before it, ...,
    // currentSource(). Empty when `id` is the source or unreached.
    std::vector<int> GetRouteToPointFromCurrent(int id) const;
    // The leg from `from` towards `to`: appends the records of `from` (isStop 1) and of
    // every point after it, but not `to`. Returns the distance narrowed to float: 0 when
    // the two are the same vertex (nothing appended), float infinity when `to` cannot
    // be reached (nothing appended). Leaves every member unchanged.
    float GetRoute(int from, int to, std::vector<_CVertex>& out);
    // The same leg as ids, appended from the point before `to` back to `from`, all with
    // isStop 0.
    float GetRoute(int from, int to, std::vector<_CPPoint>& out);
    // Appends to superRoute (not emptied first, see ClearRoute) the legs between
    // consecutive ids of `order`, then the record of the last id with isStop 0 (when
    // it is a vertex: nothing is appended, nor added to the table, for an id that is
    // not). A stop whose leg is empty (next stop unreachable or equal) is absent.
    std::vector<_CVertex>& GetFullSuperPath(const std::vector<int>& order);
    // Appends to route the first id of `order`, then for each consecutive pair (a, b)
    // the leg searched from b back to a, marking the last point appended as a stop.
    // With two-way links the result runs a, ..., b, ..., c. An empty `order` appends
    // nothing. route is never emptied.
    std::vector<_CPPoint>& GetFullPath(const std::vector<int>& order);
    // The condensed graph over `candidates` (builtFromMetadata 1): each candidate that
    // is a vertex record and from which defaultExitId() can be reached, once, with its
    // x and y, floor level 0 and type 0; an edge a -> b for every ordered pair whose
    // shortest distance here is finite, weighing that distance narrowed to float. When
    // there is no default exit, or its id is no graph vertex, every candidate that is a
    // vertex record is kept. Afterwards the last search is the one from the
    // largest kept id (from the last candidate that is a vertex when none is kept;
    // unchanged when no candidate is a vertex).
    std::unique_ptr<CGraphProcessor> GetSubGraph(const std::vector<int>& candidates);
    // A copy of the record of `id`, or a record of zeros when it is not in the table.
    _CVertex GetVertexForID(int id) const;
    std::vector<_CPPoint>& shlRoute() { return route_; }
    std::vector<_CVertex>& shlSuperRoute() { return superRoute_; }
    // Empties superRoute only.
    void ClearRoute() { superRoute_.clear(); }
    // True when a record of superRoute with this id is a stop, a mall entrance or a
    // stairs point.
    bool isRoutablePoint(int id) const;

    // ---- Multi-stop ordering ----

    // On a sub graph: the greedy nearest-neighbour visiting order, beginning with
    // `start` (appended without asking the helper). From the current point the next is
    // the unvisited vertex with the lightest out-edge (weights narrowed to float, ties
    // to the smaller id); the helper, when given, decides whether it joins the order,
    // and the walk goes on from it either way. When no unvisited vertex can be reached
    // the walk jumps, without appending it, to the first unvisited one (ascending ids,
    // `start` first when it is a vertex). `end` is not used: the caller appends it.
    // Empty when the graph has no vertices.
    std::vector<int> GetHamiltonianPath(int start, int end, IRouterHelper* helper) const;
    // The order GetSubGraph(candidates)->GetHamiltonianPath(start, end, helper) gives,
    // found without building the sub graph: each step searches the full graph only as
    // far as the nearest point still to visit. Leaves the members as GetSubGraph would.
    std::vector<int> GetNearestNeighbourOrder(
        const std::vector<int>& candidates, int start, int end, IRouterHelper* helper);
    // On the full graph: searches from the last id of `route` (the search stays as the
    // last one) and appends the id of the nearest reachable exit, the earlier one on a
    // tie. An empty route, or no reachable exit, changes nothing. Null entries skipped.
    void GoToExit(std::vector<int>& route, const std::vector<std::shared_ptr<CMControlPoint>>& exits);

    // ---- State ----

    // The vertex table, by ascending id.
    const std::map<int, _CVertex>& vertices() const { return vertices_; }
    // The number of graph vertices: vertex records plus edge ends that are none.
    int vertexCount() const;
    // Distance of `id` in the last search; the largest finite double when it was not
    // reached, has no graph vertex, or before any search.
    double DistanceTo(int id) const;
    // Predecessor of `id` in the last search; `id` itself when it is the source, was not
    // reached, has no graph vertex, or before any search.
    int PredecessorOf(int id) const;
    int currentSource() const { return currentSource_; }
    int builtFromMetadata() const { return builtFromMetadata_; }
    void setBuiltFromMetadata(int built) { builtFromMetadata_ = built; }
    // The map's first entrance and exit. Any id is a real point's, -1 included, so
    // whether there is one is asked apart: the ids read -1 while there is none.
    bool hasDefaultEntrance() const { return defaultEntranceId_.has_value(); }
    int defaultEntranceId() const { return defaultEntranceId_.value_or(-1); }
    void setDefaultEntranceId(std::optional<int> id) { defaultEntranceId_ = id; }
    bool hasDefaultExit() const { return defaultExitId_.has_value(); }
    int defaultExitId() const { return defaultExitId_.value_or(-1); }
    void setDefaultExitId(std::optional<int> id) { defaultExitId_ = id; }

private:
    // The candidates GetSubGraph keeps (vertices from which the exit can be reached, or
    // every vertex when there is no exit), ascending; and the last candidate that is a
    // vertex, whose search a literal filter would have left in the members.
    std::vector<int> keptCandidates(const std::vector<int>& candidates, std::optional<int>& lastVertexCandidate);
    struct Impl;

    std::map<int, _CVertex> vertices_;
    std::unique_ptr<Impl> impl_; // the graph, its id index and the last search
    int currentSource_ = 0;
    std::vector<_CPPoint> route_;
    std::vector<_CVertex> superRoute_;
    int builtFromMetadata_ = 0;
    std::optional<int> defaultEntranceId_;
    std::optional<int> defaultExitId_;
};

} // namespace plexa
