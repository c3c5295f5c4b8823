#!/usr/bin/env python3
"""Writes a large, deterministic project.xml for the parser benchmark.

Usage: make_large_project.py OUT

The map has the shape of a big department store: four floors of 5,000 control
points each, linked to their neighbours, with stairs joining adjacent floors,
sub-location entrances and outlines, mall entrances on the ground floor and the
four geolocation corners. The same seed always gives the same bytes, so figures
from different runs read the same input.
"""

import os
import random
import sys

FLOORS = 4
POINTS_PER_FLOOR = 5000
SUBLOC_ENTRANCES = 300  # over the whole map
POLYGONS = 300  # over the whole map
STAIRS_PER_FLOOR = 40
MALL_ENTRANCES = 6  # ground floor only
SEED = 20240517

# Points sit on a grid so that neighbours (the sibling candidates) are close by.
GRID_COLUMNS = 100


def point_id(floor, index):
    """Ids are unique across the map: floor f owns f*10000+1 .. f*10000+5000."""
    return (floor + 1) * 10000 + index + 1


def id_list(rng, low, high):
    return ",".join(str(rng.randint(low, high)) for _ in range(rng.randint(1, 3)))


def grid_neighbours(index):
    row, col = divmod(index, GRID_COLUMNS)
    rows = POINTS_PER_FLOOR // GRID_COLUMNS
    out = []
    for dr, dc in ((0, 1), (1, 0), (0, -1), (-1, 0), (1, 1), (-1, -1)):
        r, c = row + dr, col + dc
        if 0 <= r < rows and 0 <= c < GRID_COLUMNS:
            out.append(r * GRID_COLUMNS + c)
    return out


def write_floor(out, rng, floor, stairs, entrances):
    level = floor + 1
    width, height = rng.choice([(4096, 3072), (8192, 6144), (6000, 4000)])
    out.append(f'    <floor level="{level}" name="Level {level}">')
    out.append(f'      <background-image width="{width}" height="{height}">level_{level}.png</background-image>')
    out.append(f"      <north-orientation>{rng.uniform(0, 360):.2f}</north-orientation>")

    for _ in range(POLYGONS // FLOORS):
        cx, cy = rng.uniform(0.05, 0.95), rng.uniform(0.05, 0.95)
        out.append('      <polygon type="sub-location">')
        out.append(f"        <locid>{id_list(rng, 1, 2000)}</locid>")
        out.append(f"        <sublocid>{id_list(rng, 1, 9000)}</sublocid>")
        for _ in range(rng.randint(4, 8)):
            x = min(1.0, max(0.0, cx + rng.uniform(-0.04, 0.04)))
            y = min(1.0, max(0.0, cy + rng.uniform(-0.04, 0.04)))
            out.append(f'        <point x="{x:.5f}" y="{y:.5f}"/>')
        out.append("      </polygon>")

    out.append("      <control-points>")
    rows = POINTS_PER_FLOOR // GRID_COLUMNS
    for index in range(POINTS_PER_FLOOR):
        row, col = divmod(index, GRID_COLUMNS)
        x = (col + 0.5 + rng.uniform(-0.3, 0.3)) / GRID_COLUMNS
        y = (row + 0.5 + rng.uniform(-0.3, 0.3)) / rows
        ident = point_id(floor, index)
        attrs = f'id="{ident}" x="{x:.5f}" y="{y:.5f}"'
        counterparts = []
        if index in stairs:
            attrs += ' type="stairs"'
            counterparts = [point_id(f, index) for f in (floor - 1, floor + 1) if 0 <= f < FLOORS]
        elif index in entrances:
            attrs += (f' type="sub-loc-entrance" locid="{id_list(rng, 1, 2000)}"'
                      f' sublocid="{id_list(rng, 1, 9000)}" mapid="{id_list(rng, 1, 500)}"')
        elif floor == 0 and index < MALL_ENTRANCES:
            attrs += ' type="mall-entrance" ' + ('entrance="true"' if index % 2 == 0 else 'exit="true"')
        elif rng.random() < 0.15:
            attrs += ' type="mid-point"'
        else:
            attrs += ' type="normal"'

        neighbours = grid_neighbours(index)
        rng.shuffle(neighbours)
        siblings = neighbours[: rng.randint(2, 4)]
        out.append(f"        <point {attrs}>")
        out.append("          <siblings>")
        for s in siblings:
            out.append(f'            <sibling id="{point_id(floor, s)}"/>')
        out.append("          </siblings>")
        if counterparts:
            out.append("          <counterparts>")
            for c in counterparts:
                out.append(f'            <counterpart id="{c}"/>')
            out.append("          </counterparts>")
        out.append("        </point>")
    out.append("      </control-points>")
    out.append("    </floor>")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_large_project.py OUT")
    path = sys.argv[1]
    rng = random.Random(SEED)

    # Stairs stand at the same grid index on every floor, so each has a partner
    # directly above and below.
    stairs = set(rng.sample(range(MALL_ENTRANCES, POINTS_PER_FLOOR), STAIRS_PER_FLOOR))

    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<map-metadata version="2.0">',
           "  <storeid>4711</storeid>",
           "  <geolocation>"]
    for position, lat, lng in (("lt", 48.137500, 11.575000), ("rt", 48.137500, 11.577400),
                               ("lb", 48.136100, 11.575000), ("rb", 48.136100, 11.577400)):
        out.append(f'    <coordinate position="{position}" lat="{lat:.6f}" lng="{lng:.6f}"/>')
    out.append("  </geolocation>")
    out.append("  <floors>")
    free = [i for i in range(MALL_ENTRANCES, POINTS_PER_FLOOR) if i not in stairs]
    for floor in range(FLOORS):
        entrances = set(rng.sample(free, SUBLOC_ENTRANCES // FLOORS))
        write_floor(out, rng, floor, stairs, entrances)
    out.append("  </floors>")
    out.append("</map-metadata>")

    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out))
        f.write("\n")
    size = os.path.getsize(path)
    print(f"{path}: {size} bytes ({size / 1e6:.1f} MB)")


if __name__ == "__main__":
    main()
