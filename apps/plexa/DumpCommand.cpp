/*
 * Prints a loaded map's whole model as indented JSON on stdout. dumpCommand loads the path and
 * validates a non-dummy model, so its validated flag holds the validator's verdict. It then builds
 * the output top-down: coordinates inline, and each floor through floorJson, which nests
 * polygonJson and controlPointJson and lists entrances, exits, sublocations and stairs by id alone
 * through ids. Every float passes through shortestFloat, so the text shows the value as written
 * rather than its float32 noise. The ordered_json alias keeps keys in insertion order, so the
 * output's field order follows the order in the code.
 */
#include "DumpCommand.h"

#include "JsonNumbers.h"
#include "MapData/MapValidator.h"
#include "MapLoading.h"

#include <iostream>
#include <nlohmann/json.hpp>

namespace plexa::tool {
namespace {

using Json = nlohmann::ordered_json;

Json floats(const std::vector<float>& values)
{
    Json list = Json::array();
    for (float value : values)
        list.push_back(shortestFloat(value));
    return list;
}

// Lists the points by ident only rather than repeating all of their fields.
Json ids(const CMFloor::ControlPoints& points)
{
    Json list = Json::array();
    for (const auto& point : points)
        list.push_back(point->ident());
    return list;
}

Json controlPointJson(const CMControlPoint& point)
{
    return Json {
        {"id", point.ident()},
        {"type", point.pointType()},
        {"x", shortestFloat(point.x())},
        {"y", shortestFloat(point.y())},
        {"floorLevel", point.floorLevel()},
        {"siblings", point.siblings()},
        {"counterParts", point.counterParts()},
        {"locIDs", point.locIDs()},
        {"subLocIDs", point.subLocIDs()},
        {"mapLocIDs", point.mapLocIDs()},
    };
}

Json polygonJson(const CMPolygon& polygon)
{
    Json points = Json::array();
    for (const auto& point : polygon.pointsArray())
        points.push_back({shortestFloat(point->x()), shortestFloat(point->y())});
    return Json {
        {"type", polygon.polygonType()},
        {"points", points},
        {"locIDs", polygon.locIDs()},
        {"subLocIDs", polygon.subLocIDs()},
    };
}

Json floorJson(const CMFloor& floor)
{
    Json polygons = Json::array();
    for (const auto& polygon : floor.polygons())
        polygons.push_back(polygonJson(*polygon));
    Json points = Json::array();
    for (const auto& point : floor.controlPoints())
        points.push_back(controlPointJson(*point));
    return Json {
        {"level", floor.level()},
        {"name", floor.name()},
        {"background", floor.background()},
        {"mapSize", {floor.mapSize().width, floor.mapSize().height}},
        {"maxZoomLevel", shortestFloat(floor.maxZoomLevel())},
        {"zoomLevelsCount", floor.zoomLevelsCount()},
        {"availableZoomLevels", floats(floor.availableZoomLevels())},
        {"northOrientation", shortestFloat(floor.northOrientation())},
        {"entrance", floor.entrance()},
        {"exit", floor.exit()},
        {"entrances", ids(floor.entrances())},
        {"exits", ids(floor.exits())},
        {"sublocations", ids(floor.sublocations())},
        {"stairs", ids(floor.stairs())},
        {"polygons", polygons},
        {"controlPoints", points},
    };
}

} // namespace

int dumpCommand(const std::string& path)
{
    const LoadedMap map = loadMap(path);
    if (!map.metaData)
        return reportLoadProblem(map);
    CMapMetaData& model = *map.metaData;
    // Dummy models skip validation, so their validated flag stays whatever the loaded model holds.
    if (!model.dummy())
        model.setValidated(MapValidator(map.metaData).validate());

    Json coordinates = Json::array();
    for (const auto& coordinate : model.coordinates())
        coordinates.push_back(
            {{"position", coordinate->position()}, {"latitude", coordinate->latitude()},
                {"longitude", coordinate->longitude()}});
    Json floors = Json::array();
    for (const auto& floor : model.floors())
        floors.push_back(floorJson(*floor));
    const Json out {
        {"storeID", model.storeID()},
        {"version", shortestFloat(model.version())},
        {"dummy", model.dummy()},
        {"validated", model.validated()},
        {"coordinates", coordinates},
        {"floors", floors},
    };
    // Indents by two spaces, and replaces invalid UTF-8 in map strings instead of letting dump
    // throw.
    std::cout << out.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    // A map read only in part is still dumped; the exit code then tells the caller, 3 for not
    // well-formed and 0 otherwise.
    return reportLoadProblem(map);
}

} // namespace plexa::tool
