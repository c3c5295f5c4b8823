#include "MapController/GraphProcessor/GraphProcessor.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <boost/graph/filtered_graph.hpp>
#include <boost/property_map/property_map.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace plexa {

namespace {

// Out-edges and vertices in vectors, directed, the global edge list a list; the vertex
// distance property is part of the graph's shape but no operation uses it.
using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS,
    boost::property<boost::vertex_distance_t, double>, boost::property<boost::edge_weight_t, double>,
    boost::no_property, boost::listS>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;
// Only ever searched, never changed: compact, and built in a few allocations.
using ReversedGraph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property,
    boost::property<boost::edge_weight_t, double>, boost::no_property, Vertex, Vertex>;

constexpr double kUnreached = std::numeric_limits<double>::max();
constexpr float kFloatInfinity = std::numeric_limits<float>::infinity();
constexpr int kMaxReservedVertices = 1 << 16;

bool reachable(double distance)
{
    return static_cast<float>(distance) < kFloatInfinity;
}

// Boost's search runs until its queue is empty. A visitor that has what it needs raises
// its stop flag; from then on the search sees no edges, so the rest of the queue drains
// without reaching or changing anything and what was settled stays as a full search
// leaves it. (Throwing out of the search would cost more than the search on a small store.)
struct EdgesUntilStop {
    const bool* stop = nullptr;
    bool operator()(const Graph::edge_descriptor&) const { return !*stop; }
};

// Dijkstra from `source` into `predecessors` and `distances`, one entry per vertex of
// `graph` (the processor's graph or its reverse).
template <class G, class Visitor>
void runDijkstra(const G& graph, Vertex source, std::vector<Vertex>& predecessors, std::vector<double>& distances,
    Visitor visitor)
{
    const auto count = boost::num_vertices(graph);
    predecessors.assign(count, 0);
    distances.assign(count, 0.0);
    const auto index = boost::get(boost::vertex_index, graph);
    boost::dijkstra_shortest_paths(graph, source,
        boost::predecessor_map(boost::make_iterator_property_map(predecessors.begin(), index))
            .distance_map(boost::make_iterator_property_map(distances.begin(), index))
            .weight_map(boost::get(boost::edge_weight, graph))
            .vertex_index_map(index)
            .distance_compare(std::less<double>())
            .distance_combine(boost::closed_plus<double>(kUnreached))
            .distance_inf(kUnreached)
            .distance_zero(0.0)
            .visitor(visitor));
}

// A search that `visitor` may stop by raising `*visitor.stop`.
template <class Visitor>
void runStoppableDijkstra(const Graph& graph, Vertex source, std::vector<Vertex>& predecessors,
    std::vector<double>& distances, Visitor visitor)
{
    runDijkstra(boost::filtered_graph<Graph, EdgesUntilStop>(graph, EdgesUntilStop {visitor.stop}), source,
        predecessors, distances, visitor);
}

// Stops a search once every wanted vertex has left the queue: their distances are final
// then, and the rest of the graph does not matter to the caller.
struct StopWhenSettled : boost::default_dijkstra_visitor {
    const std::vector<char>* wanted;
    size_t* left;
    bool* stop;

    template <class G>
    void examine_vertex(Vertex v, const G&)
    {
        if (!*stop && (*wanted)[v] && --*left == 0)
            *stop = true;
    }
};

// Stops a search once `target` has left the queue: its distance and the predecessors on
// its path are final then, exactly as a full search would leave them.
struct StopAtVertex : boost::default_dijkstra_visitor {
    Vertex target;
    bool* stop;

    template <class G>
    void examine_vertex(Vertex v, const G&)
    {
        if (v == target)
            *stop = true;
    }
};

} // namespace

struct CGraphProcessor::Impl {
    Graph graph;
    // Ids to dense graph indices and back, and the vertex record of each index (null for
    // an edge end that is none; records live in the processor's map, which keeps them
    // in place).
    std::unordered_map<int, Vertex> indexOf;
    std::vector<int> idOf;
    std::vector<const _CVertex*> recordOf;
    // The last CalcRouteFromPoint; empty before the first.
    std::vector<Vertex> predecessors;
    std::vector<double> distances;
    // The same edges reversed, made when first needed and dropped when the graph grows.
    std::optional<ReversedGraph> reversed;
    // The legs of the last nearest-neighbour walk, by (from, to): the searches that chose
    // each next point already settled the path to it.
    struct Leg {
        std::vector<int> collected;
        double distance;
    };
    std::map<std::pair<Vertex, Vertex>, Leg> walkLegs;
    // Kept between searches that leave nothing behind, so that a walk allocates once.
    mutable std::vector<Vertex> searchPredecessors;
    mutable std::vector<double> searchDistances;

    std::optional<Vertex> find(int id) const
    {
        const auto it = indexOf.find(id);
        if (it == indexOf.end())
            return std::nullopt;
        return it->second;
    }

    void graphChanged()
    {
        reversed.reset();
        walkLegs.clear();
    }

    Vertex ensure(int id)
    {
        if (const auto found = find(id))
            return *found;
        const Vertex v = boost::add_vertex(graph);
        graphChanged();
        indexOf.emplace(id, v);
        idOf.push_back(id);
        recordOf.push_back(nullptr);
        return v;
    }

    // The graph index of `id` when it is a vertex record.
    std::optional<Vertex> findRecord(int id) const
    {
        const auto v = find(id);
        if (!v || recordOf[*v] == nullptr)
            return std::nullopt;
        return v;
    }

    // Dijkstra only ever sees finite, non-negative weights.
    void addEdge(Vertex from, Vertex to, double weight)
    {
        if (!std::isfinite(weight) || weight < 0)
            return;
        boost::add_edge(from, to, weight, graph);
        graphChanged();
    }
    void addEdge(int from, int to, double weight) { addEdge(ensure(from), ensure(to), weight); }

    const ReversedGraph& reversedGraph()
    {
        if (!reversed) {
            std::vector<std::pair<Vertex, Vertex>> ends;
            std::vector<double> weights;
            ends.reserve(boost::num_edges(graph));
            weights.reserve(boost::num_edges(graph));
            for (const auto& edge : boost::make_iterator_range(boost::edges(graph))) {
                ends.emplace_back(boost::target(edge, graph), boost::source(edge, graph));
                weights.push_back(boost::get(boost::edge_weight, graph, edge));
            }
            reversed.emplace(boost::edges_are_unsorted_multi_pass, ends.begin(), ends.end(), weights.begin(),
                boost::num_vertices(graph));
        }
        return *reversed;
    }

    // The ids p(target), p(p(target)), ..., `source` of a search from `source` into
    // `collected`.
    void collectPath(const std::vector<Vertex>& predecessors, Vertex source, Vertex target,
        std::vector<int>& collected) const
    {
        for (Vertex v = target; v != source;) {
            const Vertex p = predecessors[v];
            if (p == v)
                break;
            collected.push_back(idOf[p]);
            v = p;
        }
    }

    // The leg from `from` to `to`, as a search from `from` settles it: its path into
    // `collected` (see collectPath); returns the distance of `to`.
    double leg(int from, int to, std::vector<int>& collected) const
    {
        const auto source = find(from);
        const auto target = find(to);
        if (!source || !target)
            return kUnreached;
        if (const auto known = walkLegs.find({*source, *target}); known != walkLegs.end()) {
            collected.insert(collected.end(), known->second.collected.begin(), known->second.collected.end());
            return known->second.distance;
        }
        bool stop = false;
        runStoppableDijkstra(graph, *source, searchPredecessors, searchDistances, StopAtVertex {{}, *target, &stop});
        collectPath(searchPredecessors, *source, *target, collected);
        return searchDistances[*target];
    }
};

CGraphProcessor::CGraphProcessor(int vertexCount)
    : impl_(std::make_unique<Impl>())
{
    const int reserved = std::clamp(vertexCount, 0, kMaxReservedVertices);
    impl_->indexOf.reserve(static_cast<size_t>(reserved));
    impl_->idOf.reserve(static_cast<size_t>(reserved));
}

CGraphProcessor::~CGraphProcessor() = default;

// ---- Building ----

void CGraphProcessor::AddVertex(float x, float y, int id, int floorLevel, MPointType type)
{
    if (id == 0 || vertices_.count(id) != 0)
        return;
    _CVertex record;
    record.x = x;
    record.y = y;
    record.floorLevel = floorLevel;
    record.id = id;
    record.pointType = type;
    const Vertex v = impl_->ensure(id);
    record.vertexIndex = v;
    impl_->recordOf[v] = &vertices_.emplace(id, std::move(record)).first->second;
}

void CGraphProcessor::AddEdge(int fromId, int toId, float weight)
{
    impl_->addEdge(fromId, toId, static_cast<double>(weight));
}

void CGraphProcessor::CreateGraph(const std::vector<std::shared_ptr<CMControlPoint>>& points)
{
    for (const auto& point : points) {
        if (point && point->pointType() != MPointTypeSubLocEntrance)
            AddVertex(point->x(), point->y(), point->ident(), 0, MPointTypeNormal);
    }
    for (const auto& point : points) {
        if (!point || point->pointType() == MPointTypeSubLocEntrance)
            continue;
        const auto a = impl_->findRecord(point->ident());
        if (!a)
            continue;
        for (const int sibling : point->siblings()) {
            const auto b = impl_->findRecord(sibling);
            if (!b)
                continue;
            const float dx = impl_->recordOf[*a]->x - impl_->recordOf[*b]->x;
            const float dy = impl_->recordOf[*a]->y - impl_->recordOf[*b]->y;
            const float weight = std::sqrt(dx * dx + dy * dy);
            impl_->addEdge(*a, *b, static_cast<double>(weight));
        }
    }
}

void CGraphProcessor::CreateGraph(const CMapMetaData& metadata)
{
    builtFromMetadata_ = 1;
    size_t pointCount = 0;
    for (const auto& floor : metadata.floors())
        pointCount += floor->controlPoints().size();
    impl_->indexOf.reserve(impl_->indexOf.size() + pointCount);
    for (const auto& floor : metadata.floors()) {
        for (const auto& point : floor->controlPoints()) {
            if (point->pointType() != MPointTypeSubLocEntrance)
                AddVertex(point->x(), point->y(), point->ident(), floor->level(),
                    static_cast<MPointType>(point->pointType()));
        }
    }

    for (const auto& floor : metadata.floors()) {
        const double width = floor->mapSize().width;
        const double height = floor->mapSize().height;
        const double shorter = width < height ? width : height;
        double scaleX = width / shorter;
        double scaleY = height / shorter;
        // A floor without a usable size (a side of 0, negative, or so small that the
        // ratio overflows) is measured in plain map fractions.
        if (!(shorter > 0) || !std::isfinite(scaleX) || !std::isfinite(scaleY)) {
            scaleX = 1;
            scaleY = 1;
        }
        for (const auto& point : floor->controlPoints()) {
            if (point->pointType() == MPointTypeSubLocEntrance)
                continue;
            // The record may be that of an earlier point with the same id: its links
            // still count, measured between the records.
            const auto a = impl_->findRecord(point->ident());
            if (!a)
                continue;
            for (const int counterpart : point->counterParts()) {
                if (const auto b = impl_->findRecord(counterpart))
                    impl_->addEdge(*a, *b, 100.0);
            }
            for (const int sibling : point->siblings()) {
                const auto b = impl_->findRecord(sibling);
                if (!b)
                    continue;
                const _CVertex& from = *impl_->recordOf[*a];
                const _CVertex& to = *impl_->recordOf[*b];
                const double dx = static_cast<double>(from.x - to.x) * scaleX;
                const double dy = static_cast<double>(from.y - to.y) * scaleY;
                const float weight = static_cast<float>(std::sqrt(dx * dx + dy * dy));
                impl_->addEdge(*a, *b, static_cast<double>(weight));
            }
        }
    }

    AddExtraMultifloorEdges(metadata);
}

void CGraphProcessor::AddExtraMultifloorEdges(const CMapMetaData& metadata)
{
    // The ends are not looked up in the vertex table: a stairs point that is no vertex
    // record (id 0, or typed as a sub-location entrance) still gets a graph vertex, so
    // that the shortest distances between the stairs that are vertices stay the ones
    // this shaft gives.
    for (const auto& floor : metadata.floors()) {
        for (const auto& stair : floor->stairs()) {
            int level = floor->level();
            for (auto current = GetUpstairCounterpart(*stair, metadata, level); current;
                 current = GetUpstairCounterpart(*current, metadata, level))
                impl_->addEdge(stair->ident(), current->ident(), 100.0);
            level = floor->level();
            for (auto current = GetDownstairCounterpart(*stair, metadata, level); current;
                 current = GetDownstairCounterpart(*current, metadata, level))
                impl_->addEdge(stair->ident(), current->ident(), 100.0);
        }
    }
}

namespace {

template <class Beyond>
std::shared_ptr<CMControlPoint> stairsCounterpart(
    const CMControlPoint& point, const CMapMetaData& metadata, int& level, Beyond beyond)
{
    for (const int counterpart : point.counterParts()) {
        for (const auto& floor : metadata.floors()) {
            if (!beyond(floor->level(), level))
                continue;
            for (const auto& stair : floor->stairs()) {
                if (stair->ident() == counterpart) {
                    level = floor->level();
                    return stair;
                }
            }
        }
    }
    return nullptr;
}

} // namespace

std::shared_ptr<CMControlPoint> CGraphProcessor::GetUpstairCounterpart(
    const CMControlPoint& point, const CMapMetaData& metadata, int& level)
{
    return stairsCounterpart(point, metadata, level, std::greater<int>());
}

std::shared_ptr<CMControlPoint> CGraphProcessor::GetDownstairCounterpart(
    const CMControlPoint& point, const CMapMetaData& metadata, int& level)
{
    return stairsCounterpart(point, metadata, level, std::less<int>());
}

// ---- Shortest routes ----

void CGraphProcessor::CalcRouteFromPoint(int source)
{
    currentSource_ = source;
    if (const auto v = impl_->find(source)) {
        runDijkstra(impl_->graph, *v, impl_->predecessors, impl_->distances, boost::default_dijkstra_visitor());
        return;
    }
    // No graph vertex: nothing is reached, as after a search from an isolated vertex.
    const auto count = boost::num_vertices(impl_->graph);
    impl_->predecessors.resize(count);
    for (Vertex v = 0; v < count; ++v)
        impl_->predecessors[v] = v;
    impl_->distances.assign(count, kUnreached);
}

double CGraphProcessor::DistanceTo(int id) const
{
    const auto v = impl_->find(id);
    if (!v || *v >= impl_->distances.size())
        return kUnreached;
    return impl_->distances[*v];
}

int CGraphProcessor::PredecessorOf(int id) const
{
    const auto v = impl_->find(id);
    if (!v || *v >= impl_->predecessors.size())
        return id;
    return impl_->idOf[impl_->predecessors[*v]];
}

float CGraphProcessor::GetWeightToPointFromCurrent(int id) const
{
    return static_cast<float>(DistanceTo(id));
}

std::vector<int> CGraphProcessor::GetRouteToPointFromCurrent(int id) const
{
    std::vector<int> result;
    for (int v = id; v != currentSource_;) {
        const int p = PredecessorOf(v);
        if (p == v)
            break;
        result.push_back(p);
        v = p;
    }
    return result;
}

float CGraphProcessor::GetRoute(int from, int to, std::vector<_CVertex>& out)
{
    std::vector<int> collected;
    const double distance = impl_->leg(from, to, collected);
    for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
        // A graph vertex without a record (a stair-shaft end) is walked through but
        // leaves nothing in a route of records.
        const auto record = vertices_.find(*it);
        if (record == vertices_.end())
            continue;
        out.push_back(record->second);
        if (it == collected.rbegin())
            out.back().isStop = 1;
    }
    return static_cast<float>(distance);
}

float CGraphProcessor::GetRoute(int from, int to, std::vector<_CPPoint>& out)
{
    std::vector<int> collected;
    const double distance = impl_->leg(from, to, collected);
    for (const int id : collected)
        out.push_back(_CPPoint {id, 0});
    return static_cast<float>(distance);
}

std::vector<_CVertex>& CGraphProcessor::GetFullSuperPath(const std::vector<int>& order)
{
    for (size_t i = 1; i < order.size(); ++i)
        GetRoute(order[i - 1], order[i], superRoute_);
    // The last stop closes the route when it is a vertex; an id that is not one adds
    // no made-up record (and the table stays as it is).
    if (!order.empty()) {
        const auto last = vertices_.find(order.back());
        if (last != vertices_.end()) {
            superRoute_.push_back(last->second);
            superRoute_.back().isStop = 0;
        }
    }
    return superRoute_;
}

std::vector<_CPPoint>& CGraphProcessor::GetFullPath(const std::vector<int>& order)
{
    if (order.empty())
        return route_;
    route_.push_back(_CPPoint {order.front(), 0});
    for (size_t i = 1; i < order.size(); ++i) {
        GetRoute(order[i], order[i - 1], route_);
        if (!route_.empty())
            route_.back().isStop = 1;
    }
    return route_;
}

std::vector<int> CGraphProcessor::keptCandidates(
    const std::vector<int>& candidates, std::optional<int>& lastVertexCandidate)
{
    const Graph& graph = impl_->graph;
    // Whether the exit can be reached from each point, for all candidates at once: one
    // search from the exit over the reversed edges. A map without an exit (or whose exit
    // id is no graph vertex) has nothing to filter by, so every candidate stays.
    const auto exit = defaultExitId_ ? impl_->find(*defaultExitId_) : std::nullopt;
    std::vector<Vertex>& predecessors = impl_->searchPredecessors;
    std::vector<double>& distances = impl_->searchDistances;
    std::vector<double> toExit;
    if (exit)
        runDijkstra(impl_->reversedGraph(), *exit, predecessors, toExit, boost::default_dijkstra_visitor());
    const auto reachesExit = [&](Vertex v) {
        const double distance = toExit[v];
        if (distance == kUnreached)
            return false;
        if (distance < 1e38)
            return true;
        // Near float's limit the order in which a path's weights were added decides
        // the narrowing; only the forward sum answers as a search from the point would.
        runDijkstra(graph, v, predecessors, distances, boost::default_dijkstra_visitor());
        return reachable(distances[*exit]);
    };

    std::set<int> kept;
    lastVertexCandidate.reset();
    for (const int id : candidates) {
        if (vertices_.count(id) == 0)
            continue;
        lastVertexCandidate = id;
        if (!exit || reachesExit(*impl_->find(id)))
            kept.insert(id);
    }
    return {kept.begin(), kept.end()};
}

std::unique_ptr<CGraphProcessor> CGraphProcessor::GetSubGraph(const std::vector<int>& candidates)
{
    auto sub = std::make_unique<CGraphProcessor>(
        static_cast<int>(std::min<size_t>(candidates.size(), kMaxReservedVertices)));
    sub->builtFromMetadata_ = 1;
    const Graph& graph = impl_->graph;
    std::optional<int> lastVertexCandidate;
    for (const int id : keptCandidates(candidates, lastVertexCandidate)) {
        const _CVertex& record = vertices_.at(id);
        sub->AddVertex(record.x, record.y, id, 0, MPointTypeNormal);
    }

    const auto& kept = sub->vertices_;
    if (kept.empty()) {
        // The last search a per-candidate filter would have left behind.
        if (lastVertexCandidate)
            CalcRouteFromPoint(*lastVertexCandidate);
        return sub;
    }

    // One search per kept point, each ending once all kept points are settled; the last
    // one runs in full into the members, as the last search of this call.
    std::vector<char> wanted(boost::num_vertices(graph), 0);
    for (const auto& [id, record] : kept)
        wanted[*impl_->find(id)] = 1;
    for (auto a = kept.begin(); a != kept.end(); ++a) {
        const std::vector<double>* found = &impl_->searchDistances;
        if (std::next(a) == kept.end()) {
            CalcRouteFromPoint(a->first);
            found = &impl_->distances;
        } else {
            size_t left = kept.size();
            bool stop = false;
            runStoppableDijkstra(graph, *impl_->find(a->first), impl_->searchPredecessors, impl_->searchDistances,
                StopWhenSettled {{}, &wanted, &left, &stop});
        }
        for (const auto& [b, record] : kept) {
            if (b == a->first)
                continue;
            const float weight = static_cast<float>((*found)[*impl_->find(b)]);
            if (weight < kFloatInfinity)
                sub->AddEdge(a->first, b, weight);
        }
    }
    return sub;
}

_CVertex CGraphProcessor::GetVertexForID(int id) const
{
    const auto record = vertices_.find(id);
    return record == vertices_.end() ? _CVertex {} : record->second;
}

bool CGraphProcessor::isRoutablePoint(int id) const
{
    return std::any_of(superRoute_.begin(), superRoute_.end(), [id](const _CVertex& v) {
        return v.id == id
            && (v.isStop == 1 || v.pointType == MPointTypeMallEntrance || v.pointType == MPointTypeStairs);
    });
}

// ---- Multi-stop ordering ----

std::vector<int> CGraphProcessor::GetHamiltonianPath(int start, int /*end*/, IRouterHelper* helper) const
{
    std::vector<int> order;
    if (vertices_.empty())
        return order;
    order.push_back(start);

    // Unvisited ids: ascending, with `start` first when it is a vertex. A start that is
    // not a vertex still opens the order, and the walk begins at the smallest id.
    const Graph& graph = impl_->graph;
    std::vector<int> unvisited;
    unvisited.reserve(vertices_.size());
    if (vertices_.count(start) != 0)
        unvisited.push_back(start);
    for (const auto& [id, record] : vertices_) {
        if (id != start)
            unvisited.push_back(id);
    }
    std::vector<char> isUnvisited(boost::num_vertices(graph), 0);
    for (const int id : unvisited)
        isUnvisited[*impl_->find(id)] = 1;

    // Per step, the first out-edge to each target counts (as a lookup of the edge
    // between two vertices would find it); `seenInStep` marks the targets met.
    std::vector<size_t> seenInStep(boost::num_vertices(graph), 0);
    size_t step = 0;
    int current = unvisited.front();
    while (!unvisited.empty()) {
        ++step;
        const Vertex from = *impl_->find(current);
        bool found = false;
        int best = 0;
        float bestWeight = kFloatInfinity;
        for (const auto& edge : boost::make_iterator_range(boost::out_edges(from, graph))) {
            const Vertex to = boost::target(edge, graph);
            if (to == from || !isUnvisited[to] || seenInStep[to] == step)
                continue;
            seenInStep[to] = step;
            const int id = impl_->idOf[to];
            const float weight = static_cast<float>(boost::get(boost::edge_weight, graph, edge));
            // Strictly lighter wins; on equal weight the smaller id.
            if (weight < bestWeight || (found && weight == bestWeight && id < best)) {
                best = id;
                bestWeight = weight;
                found = true;
            }
        }
        if (found && (helper == nullptr || helper->includeToRoutePointWithID(best)))
            order.push_back(best);
        unvisited.erase(std::find(unvisited.begin(), unvisited.end(), current));
        isUnvisited[from] = 0;
        if (found)
            current = best; // also when the helper refused it
        else if (!unvisited.empty())
            current = unvisited.front();
    }
    return order;
}

namespace {

// Follows a search from the current point of the walk and keeps the nearest point still
// to visit, by narrowed distance and then by smaller id; stops the search once the
// settled distances pass that one (or are no longer finite), as nothing later can win.
struct NearestUnvisited : boost::default_dijkstra_visitor {
    Vertex from;
    const std::vector<double>* distances;
    const std::vector<char>* unvisited;
    std::optional<std::pair<float, Vertex>>* best;
    const std::vector<int>* idOf;
    bool* stop;

    template <class G>
    void examine_vertex(Vertex v, const G&)
    {
        if (*stop)
            return;
        const float weight = static_cast<float>((*distances)[v]);
        if (!(weight < kFloatInfinity) || (*best && weight > (*best)->first)) {
            *stop = true;
            return;
        }
        if (v == from || !(*unvisited)[v])
            return;
        if (!*best || weight < (*best)->first || (weight == (*best)->first && (*idOf)[v] < (*idOf)[(*best)->second]))
            *best = std::pair(weight, v);
    }
};

} // namespace

std::vector<int> CGraphProcessor::GetNearestNeighbourOrder(
    const std::vector<int>& candidates, int start, int /*end*/, IRouterHelper* helper)
{
    impl_->walkLegs.clear();
    std::optional<int> lastVertexCandidate;
    const std::vector<int> kept = keptCandidates(candidates, lastVertexCandidate);
    std::vector<int> order;
    if (kept.empty()) {
        if (lastVertexCandidate)
            CalcRouteFromPoint(*lastVertexCandidate);
        return order;
    }
    order.push_back(start);

    // The walk of GetHamiltonianPath, over the same points in the same order.
    std::vector<int> unvisited;
    if (std::binary_search(kept.begin(), kept.end(), start))
        unvisited.push_back(start);
    for (const int id : kept) {
        if (id != start)
            unvisited.push_back(id);
    }
    const Graph& graph = impl_->graph;
    std::vector<char> isUnvisited(boost::num_vertices(graph), 0);
    for (const int id : kept)
        isUnvisited[*impl_->find(id)] = 1;
    std::vector<Vertex>& predecessors = impl_->searchPredecessors;
    std::vector<double>& distances = impl_->searchDistances;
    int current = unvisited.front();
    while (!unvisited.empty()) {
        const Vertex from = *impl_->find(current);
        std::optional<std::pair<float, Vertex>> best;
        if (unvisited.size() > 1) { // else no other point is left to find
            bool stop = false;
            runStoppableDijkstra(graph, from, predecessors, distances,
                NearestUnvisited {{}, from, &distances, &isUnvisited, &best, &impl_->idOf, &stop});
        }
        std::optional<int> next;
        if (best) {
            next = impl_->idOf[best->second];
            Impl::Leg& leg = impl_->walkLegs[{from, best->second}];
            impl_->collectPath(predecessors, from, best->second, leg.collected);
            leg.distance = distances[best->second];
        }
        if (next && (helper == nullptr || helper->includeToRoutePointWithID(*next)))
            order.push_back(*next);
        unvisited.erase(std::find(unvisited.begin(), unvisited.end(), current));
        isUnvisited[from] = 0;
        if (next)
            current = *next; // also when the helper refused it
        else if (!unvisited.empty())
            current = unvisited.front();
    }
    // GetSubGraph's last search was a full one from the largest kept point.
    CalcRouteFromPoint(kept.back());
    return order;
}

void CGraphProcessor::GoToExit(std::vector<int>& route, const std::vector<std::shared_ptr<CMControlPoint>>& exits)
{
    if (route.empty())
        return;
    CalcRouteFromPoint(route.back());
    std::optional<int> best;
    float bestWeight = kFloatInfinity;
    for (const auto& exit : exits) {
        if (!exit)
            continue;
        const float weight = static_cast<float>(DistanceTo(exit->ident()));
        if (weight < bestWeight) {
            bestWeight = weight;
            best = exit->ident();
        }
    }
    if (best)
        route.push_back(*best);
}

int CGraphProcessor::vertexCount() const
{
    return static_cast<int>(boost::num_vertices(impl_->graph));
}

} // namespace plexa
