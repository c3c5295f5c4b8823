// Feeds arbitrary bytes to the project.xml parser, then reads back what it built the
// way map code does, so that a model the parser leaves inconsistent shows up here
// rather than in a lookup much later.

#include "MapData/CMapMetadataParser.h"
#include "MapData/MapBundle.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace plexa;

namespace {

// Id lookups scan a floor linearly; a cap keeps a large input from spending the
// fuzzer's time on quadratic reads instead of new inputs.
constexpr size_t kMaxLookups = 64;

void walkFloor(const CMFloor& floor, const MapBundle& bundle)
{
    size_t lookups = 0;
    for (const auto& point : floor.controlPoints()) {
        if (lookups >= kMaxLookups)
            break;
        ++lookups;
        for (int32_t id : point->siblings())
            (void)floor.controlPointWithId(id);
        for (int32_t id : point->counterParts())
            (void)bundle.controlPointWithId(id);
        (void)point->copy();
    }
    for (const auto& polygon : floor.polygons()) {
        for (const auto& vertex : polygon->pointsArray())
            (void)(vertex->x() + vertex->y());
        for (int32_t id : polygon->subLocIDs())
            (void)bundle.entranceControlPointForSubLocationId(id);
    }
    for (const auto& point : floor.sublocations()) {
        for (int32_t id : point->locIDs())
            (void)bundle.entranceControlPointForLocationId(id);
        for (int32_t id : point->mapLocIDs())
            (void)bundle.entranceControlPointForMapLocationId(id);
    }
    for (float zoom : floor.availableZoomLevels())
        (void)floor.nearestMapZoomForCurrentZoom(zoom);
    (void)floor.nearestMapZoomForCurrentZoom(0.5f);
    (void)floor.nearestMapZoomForCurrentZoom(floor.maxZoomLevel() * 2);
    (void)bundle.entranceControlPointForPoint(Point { 0.5, 0.5 }, floor.level());
    (void)bundle.controlPointsForFloor(floor.level());
    (void)floor.description();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto parser = CMapMetadataParser::create();
    (void)parser->parseData(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto& model = parser->mapMetaData();
    if (!model)
        __builtin_trap(); // every parse leaves a model, even a failed one

    const MapBundle bundle(model, std::string(), false);
    for (const auto& floor : model->floors())
        walkFloor(*floor, bundle);
    for (const auto& coordinate : model->coordinates())
        (void)(coordinate->latitude() + coordinate->longitude());
    (void)bundle.getFloorNames();
    (void)bundle.getFloor(bundle.firstValidFloorLevel());
    (void)bundle.firstMallEntrance();
    (void)model->description();
    return 0;
}
