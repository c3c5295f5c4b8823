/*
 * Counts, for each floor and zoom level, how many grid tiles a loaded bundle calls for and which
 * of their files exist on disk, then prints a table or a JSON report. The bundle's grid tile walk
 * fills LevelTiles tallies, and a second pass turns them into output and running totals. Missing
 * tiles never change the exit code; only reportLoadProblem decides it.
 */
#include "TilesCommand.h"

#include "JsonNumbers.h"
#include "MapLoading.h"
#include "Platform/Foundation/FileSystem.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>

namespace plexa::tool {
namespace {

// Tallies for one floor at one zoom. columns and rows grow to the largest x and y seen, plus one.
struct LevelTiles {
    int32_t columns = 0;
    int32_t rows = 0;
    size_t present = 0;
    std::vector<std::string> missing; // tile keys
};

} // namespace

int tilesCommand(const std::string& path, bool json)
{
    const LoadedMap map = loadMap(path);
    if (!map.metaData)
        return reportLoadProblem(map);

    // Ordered by floor (in file order) and zoom.
    std::vector<int32_t> floorOrder;
    // floors sorts levels by number, so floorOrder keeps the order in which the walk first met
    // each level. The inner map keeps zooms in ascending order.
    std::map<int32_t, std::map<float, LevelTiles>> floors;
    map.bundle->forEachGridTile([&](int32_t level, float zoom, int32_t x, int32_t y) {
        if (!floors.count(level))
            floorOrder.push_back(level);
        LevelTiles& tiles = floors[level][zoom];
        // Size comes from the highest index: tiles reaching x 3 and y 2 give 4 columns and 3 rows.
        tiles.columns = std::max(tiles.columns, x + 1);
        tiles.rows = std::max(tiles.rows, y + 1);
        if (FileSystem::isRegularFile(map.bundle->fullPathForFloor(level, zoom, x, y)))
            ++tiles.present;
        else
            tiles.missing.push_back(MapBundle::stringForFloor(level, zoom, x, y));
    });

    size_t needed = 0;
    size_t missing = 0;
    nlohmann::ordered_json out {{"file", map.file}, {"floors", nlohmann::ordered_json::array()}};
    for (int32_t level : floorOrder) {
        nlohmann::ordered_json levels = nlohmann::ordered_json::array();
        for (const auto& [zoom, tiles] : floors[level]) {
            // needed is the whole columns-by-rows rectangle (4 x 3 is 12), while present and
            // missing count only the tiles the walk visited.
            const size_t count = size_t(tiles.columns) * size_t(tiles.rows);
            needed += count;
            missing += tiles.missing.size();
            levels.push_back({{"zoom", shortestFloat(zoom)}, {"columns", tiles.columns}, {"rows", tiles.rows},
                {"needed", count}, {"present", tiles.present}, {"missing", tiles.missing.size()},
                {"missingTiles", tiles.missing}});
            if (!json)
                std::printf("floor %d  zoom %4.1f  %3d x %-3d  needed %6zu  present %6zu  missing %6zu\n", level,
                    double(zoom), tiles.columns, tiles.rows, count, tiles.present, tiles.missing.size());
        }
        out["floors"].push_back({{"level", level}, {"zoomLevels", levels}});
    }
    out["needed"] = needed;
    out["missing"] = missing;
    if (json)
        std::cout << out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    else
        std::printf("%zu tiles needed, %zu missing\n", needed, missing);
    // The load's own status gives the exit code, even after a full report.
    return reportLoadProblem(map);
}

} // namespace plexa::tool
