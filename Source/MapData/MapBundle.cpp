/*
 * Answers questions about an opened map from its metadata: the floor list, floors by level number,
 * control points and sub-location entrances, and it deletes the bundle folder when recycled. Every
 * query goes through floors(), which gives an empty list when no metadata is set. Each lookup then
 * yields null, 0, false or INT32_MAX instead of touching missing metadata. Searches scan floors
 * and each floor's points in list order and return the first match. The destructor runs recycle(),
 * so a bundle that owns its folder removes it when it dies.
 */
#include "MapData/MapBundle.h"

#include "Platform/Foundation/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plexa {
namespace {

// Shared by the three id-based entrance lookups: `ids` chooses which id list of a point is
// searched, and the first sub-location entrance on any floor whose list holds `ident` is returned.
template <typename Ids>
std::shared_ptr<CMControlPoint> firstEntranceWith(
    const std::vector<std::shared_ptr<CMFloor>>& floors, int32_t ident, Ids ids)
{
    for (const auto& floor : floors) {
        for (const auto& point : floor->controlPoints()) {
            if (point->pointType() != MPointTypeSubLocEntrance)
                continue;
            const std::vector<int32_t>& list = ids(*point);
            if (std::find(list.begin(), list.end(), ident) != list.end())
                return point;
        }
    }
    return nullptr;
}

} // namespace

MapBundle::MapBundle(std::shared_ptr<CMapMetaData> metadata, std::string bundlePath, bool deleteOnRecycle)
    : mapMetadata_(std::move(metadata))
    , path_(FileSystem::absolutePath(bundlePath))
    , deleteOnRecycle_(deleteOnRecycle)
{
}

// Passes false so this bundle never removes the folder itself. The folder goes only through
// `sharedRoot`'s deleter, once the last holder lets go.
MapBundle::MapBundle(std::shared_ptr<CMapMetaData> metadata, std::string bundlePath,
    std::shared_ptr<const void> sharedRoot)
    : MapBundle(std::move(metadata), std::move(bundlePath), false)
{
    // Set in the body because a delegating constructor cannot initialise other members.
    sharedRoot_ = std::move(sharedRoot);
}

MapBundle::~MapBundle()
{
    recycle();
}

const std::vector<std::shared_ptr<CMFloor>>& MapBundle::floors() const
{
    // A static empty list keeps the returned reference valid after return when no metadata is set.
    static const std::vector<std::shared_ptr<CMFloor>> none;
    return mapMetadata_ ? mapMetadata_->floors() : none;
}

float MapBundle::getMapMetadataVersion() const
{
    return mapMetadata_ ? mapMetadata_->version() : 0.0f;
}

bool MapBundle::validated() const
{
    return mapMetadata_ && mapMetadata_->validated();
}

bool MapBundle::dummy() const
{
    return mapMetadata_ && mapMetadata_->dummy();
}

int32_t MapBundle::getStoreID() const
{
    return mapMetadata_ ? mapMetadata_->storeID() : 0;
}

size_t MapBundle::getFloorCount() const
{
    return floors().size();
}

std::vector<std::string> MapBundle::getFloorNames() const
{
    std::vector<std::string> names;
    for (const auto& floor : floors())
        names.push_back(floor->name());
    return names;
}

std::shared_ptr<CMFloor> MapBundle::getFloor(int32_t level) const
{
    for (const auto& floor : floors()) {
        if (floor->level() == level)
            return floor;
    }
    return nullptr;
}

bool MapBundle::isValidFloorLevel(int32_t level) const
{
    return getFloor(level) != nullptr;
}

int32_t MapBundle::firstValidFloorLevel() const
{
    // With no floors the loop never runs and INT32_MAX comes back, which no floor has; check
    // isValidFloorLevel before using it.
    int32_t level = std::numeric_limits<int32_t>::max();
    for (const auto& floor : floors())
        level = std::min(level, floor->level());
    return level;
}

std::shared_ptr<CMControlPoint> MapBundle::controlPointWithId(int32_t ident) const
{
    for (const auto& floor : floors()) {
        if (auto point = floor->controlPointWithId(ident))
            return point;
    }
    return nullptr;
}

std::optional<CMFloor::ControlPoints> MapBundle::controlPointsForFloor(int32_t level) const
{
    const auto floor = getFloor(level);
    if (!floor)
        return std::nullopt;
    return floor->controlPoints();
}

std::shared_ptr<CMControlPoint> MapBundle::entranceControlPointForSubLocationId(int32_t ident) const
{
    return firstEntranceWith(floors(), ident, [](const CMControlPoint& p) -> auto& { return p.subLocIDs(); });
}

std::shared_ptr<CMControlPoint> MapBundle::entranceControlPointForLocationId(int32_t ident) const
{
    return firstEntranceWith(floors(), ident, [](const CMControlPoint& p) -> auto& { return p.locIDs(); });
}

std::shared_ptr<CMControlPoint> MapBundle::entranceControlPointForMapLocationId(int32_t ident) const
{
    return firstEntranceWith(floors(), ident, [](const CMControlPoint& p) -> auto& { return p.mapLocIDs(); });
}

std::shared_ptr<CMControlPoint> MapBundle::entranceControlPointForPoint(Point point, int32_t floorLevel) const
{
    std::shared_ptr<CMControlPoint> best;
    // Starts at the largest double so the first entrance found always replaces it.
    double bestDistance = std::numeric_limits<double>::max();
    for (const auto& floor : floors()) {
        if (floor->level() != floorLevel)
            continue;
        for (const auto& candidate : floor->controlPoints()) {
            if (candidate->pointType() != MPointTypeSubLocEntrance)
                continue;
            const double dx = point.x - double(candidate->x());
            const double dy = point.y - double(candidate->y());
            const double distance = std::sqrt(dx * dx + dy * dy);
            // Strict comparison keeps the earlier candidate on a tie. Example: for (0.5, 0.5), an
            // entrance at (0.5, 0.8) at distance 0.3 beats one at (0.9, 0.5) at distance 0.4.
            if (distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
        }
    }
    return best;
}

std::shared_ptr<CMControlPoint> MapBundle::firstMallEntrance() const
{
    for (const auto& floor : floors()) {
        if (!floor->entrances().empty())
            return floor->entrances().front();
    }
    return nullptr;
}

void MapBundle::recycle()
{
    // Dropping this bundle's share first lets the shared root's deleter remove the folder when
    // this was the last holder. On a later call the pointer is already empty and the folder
    // already gone, so nothing happens.
    sharedRoot_.reset();
    if (deleteOnRecycle_ && FileSystem::exists(path_))
        FileSystem::removeTree(path_);
}

} // namespace plexa
