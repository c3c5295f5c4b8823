#pragma once

#include "MapData/CMapMetaData.h"
#include "Platform/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plexa {

// An opened map: its metadata and the folder it came from.
//
// Lookups walk the floors in file order and each floor's control points in list
// order, and answer with the first match, or null when nothing matches. Floors are
// addressed by their level number.
class MapBundle {
public:
    // `deleteOnRecycle`: the folder was made by extracting an archive and is the
    // bundle's to delete.
    MapBundle(std::shared_ptr<CMapMetaData> metadata, std::string bundlePath, bool deleteOnRecycle);
    // Recycles.
    ~MapBundle();
    MapBundle(const MapBundle&) = delete;
    MapBundle& operator=(const MapBundle&) = delete;

    const std::shared_ptr<CMapMetaData>& mapMetadata() const { return mapMetadata_; }
    void setMapMetadata(std::shared_ptr<CMapMetaData> metadata) { mapMetadata_ = std::move(metadata); }
    const std::string& bundlePath() const { return path_; }

    float getMapMetadataVersion() const;
    bool validated() const;
    bool dummy() const;
    int32_t getStoreID() const;

    size_t getFloorCount() const;
    std::vector<std::string> getFloorNames() const;
    std::shared_ptr<CMFloor> getFloor(int32_t level) const;
    bool isValidFloorLevel(int32_t level) const;
    // Smallest level of all floors; INT32_MAX when there are none.
    int32_t firstValidFloorLevel() const;

    std::shared_ptr<CMControlPoint> controlPointWithId(int32_t ident) const;
    // The control points of the floor with this level; null when there is no such floor.
    std::optional<CMFloor::ControlPoints> controlPointsForFloor(int32_t level) const;

    // First sub-location entrance whose sub-location (location, map-location) ids hold `ident`.
    std::shared_ptr<CMControlPoint> entranceControlPointForSubLocationId(int32_t ident) const;
    std::shared_ptr<CMControlPoint> entranceControlPointForLocationId(int32_t ident) const;
    std::shared_ptr<CMControlPoint> entranceControlPointForMapLocationId(int32_t ident) const;
    // Nearest sub-location entrance to `point` (map fractions, no aspect correction) on
    // every floor with this level; the first found wins a tie.
    std::shared_ptr<CMControlPoint> entranceControlPointForPoint(Point point, int32_t floorLevel) const;
    // First entrance of the first floor that has one.
    std::shared_ptr<CMControlPoint> firstMallEntrance() const;

    // Deletes the bundle folder when it is the bundle's to delete (best effort; links
    // inside it are removed, never followed). A second call finds nothing to do.
    void recycle();

private:
    const std::vector<std::shared_ptr<CMFloor>>& floors() const;

    std::shared_ptr<CMapMetaData> mapMetadata_;
    std::string path_;
    bool deleteOnRecycle_;
};

} // namespace plexa
