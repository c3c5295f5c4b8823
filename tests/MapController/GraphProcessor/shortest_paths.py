#!/usr/bin/python3
"""Reference answers for GraphProcessorNetworkxTest, computed with networkx.

Reads a store map written by the test (floors with their size, control points with
siblings and counterparts, stairs), builds the routing graph from it with the store's
rules, and answers with networkx's Dijkstra:

  usage: shortest_paths.py MAP.json OUT.json

OUT.json: {"distances": {source: {id: distance}},   (reached ids only)
           "routes": [{"length": length of the given path, null when it is no
                       walk of the graph, "distance": shortest distance or null}],
           "kept": [id, ...],                       (candidates that reach the exit)
           "pairs": {a: {b: distance}}}             (between kept ids, reached only)
"""

import json
import math
import struct
import sys

import networkx as nx

SUB_LOCATION_ENTRANCE = 5


def f32(value):
    """The value narrowed to single precision (and widened back)."""
    return struct.unpack("f", struct.pack("f", value))[0]


def stairs_counterpart(point, floors, level, beyond):
    for counterpart in point["counterparts"]:
        for floor in floors:
            if not beyond(floor["level"], level):
                continue
            for stair in floor["stairs"]:
                if stair["id"] == counterpart:
                    return stair, floor["level"]
    return None, level


def build(store):
    floors = store["floors"]
    by_id = {}
    for floor in floors:
        floor["stairs"] = [p for p in floor["points"] if p["type"] == 4]
    graph = nx.MultiDiGraph()
    for floor in floors:
        for p in floor["points"]:
            if p["type"] != SUB_LOCATION_ENTRANCE and p["id"] != 0 and p["id"] not in by_id:
                by_id[p["id"]] = p
                graph.add_node(p["id"])

    for floor in floors:
        width, height = floor["width"], floor["height"]
        shorter = width if width < height else height
        sx, sy = (width / shorter, height / shorter) if shorter > 0 else (1.0, 1.0)
        # A stairs point stands twice in a floor's point list, so its links count twice.
        listed = floor["points"] + floor["stairs"]
        for p in listed:
            if p["type"] == SUB_LOCATION_ENTRANCE or p["id"] not in by_id:
                continue
            a = by_id[p["id"]]
            for c in p["counterparts"]:
                if c in by_id:
                    graph.add_edge(p["id"], c, weight=100.0)
            for s in p["siblings"]:
                if s not in by_id:
                    continue
                b = by_id[s]
                dx = f32(a["x"] - b["x"]) * sx
                dy = f32(a["y"] - b["y"]) * sy
                graph.add_edge(p["id"], s, weight=f32(math.sqrt(dx * dx + dy * dy)))

    for floor in floors:
        for stair in floor["stairs"]:
            for beyond in (lambda f, l: f > l, lambda f, l: f < l):
                level, current = floor["level"], stair
                while True:
                    current, level = stairs_counterpart(current, floors, level, beyond)
                    if current is None:
                        break
                    graph.add_edge(stair["id"], current["id"], weight=100.0)
    return graph, by_id


def lightest(graph, a, b):
    return min(data["weight"] for data in graph.get_edge_data(a, b).values())


def main():
    with open(sys.argv[1]) as f:
        store = json.load(f)
    graph, by_id = build(store)

    distances = {}
    for source in store["sources"]:
        reached = nx.single_source_dijkstra_path_length(graph, source) if source in graph else {}
        distances[str(source)] = {str(k): v for k, v in reached.items()}

    routes = []
    for route in store["routes"]:
        # The ids run from the point before `to` back to `from`.
        walk = list(reversed(route["path"])) + [route["to"]]
        length = 0.0
        for a, b in zip(walk, walk[1:]):
            if not graph.has_edge(a, b):
                length = None
                break
            length += lightest(graph, a, b)
        try:
            distance = nx.dijkstra_path_length(graph, route["from"], route["to"])
        except (nx.NetworkXNoPath, nx.NodeNotFound):
            distance = None
        routes.append({"length": length, "distance": distance})

    exit_id = store["exit"]
    reaches_exit = set(nx.ancestors(graph, exit_id)) | {exit_id}
    kept = sorted({c for c in store["candidates"] if c in by_id and c in reaches_exit})
    pairs = {}
    for a in kept:
        reached = nx.single_source_dijkstra_path_length(graph, a)
        pairs[str(a)] = {str(b): reached[b] for b in kept if b != a and b in reached}

    with open(sys.argv[2], "w") as f:
        json.dump({"distances": distances, "routes": routes, "kept": kept, "pairs": pairs}, f)


if __name__ == "__main__":
    main()
