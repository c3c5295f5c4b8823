#pragma once

#include "MapData/CMControlPoint.h"
#include "MapData/CMPolygon.h"
#include "Platform/Geometry.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace plexa {

// One floor of a map: its background and zoom levels, its sub-location polygons and
// its control points. The lists `sublocations`, `stairs`, `entrances` and `exits` hold
// the same objects as `controlPoints`; a stairs point stands twice in `controlPoints`.
class CMFloor {
public:
    // No floor gets more zoom levels than this, whatever its size or layer list says.
    static constexpr size_t kMaxZoomLevels = 32;

    using ControlPoints = std::vector<std::shared_ptr<CMControlPoint>>;

    CMFloor() = default;
    CMFloor(const CMFloor&) = delete;
    CMFloor& operator=(const CMFloor&) = delete;

    const std::string& background() const { return backgroundFileName_; }
    void setBackground(std::string fileName) { backgroundFileName_ = std::move(fileName); }
    int32_t level() const { return level_; }
    void setLevel(int32_t level) { level_ = level; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    float northOrientation() const { return northOrientation_; }
    void setNorthOrientation(float degrees) { northOrientation_ = degrees; }

    const std::vector<std::shared_ptr<CMPolygon>>& polygons() const { return polygons_; }
    const ControlPoints& controlPoints() const { return controlPoints_; }
    const ControlPoints& sublocations() const { return sublocations_; }
    const ControlPoints& stairs() const { return stairs_; }
    ControlPoints& entrances() { return entrances_; }
    const ControlPoints& entrances() const { return entrances_; }
    ControlPoints& exits() { return exits_; }
    const ControlPoints& exits() const { return exits_; }

    // Id of the last mall entrance marked as entrance (exit); -1 when none.
    int32_t entrance() const { return entrance_; }
    void setEntrance(int32_t id) { entrance_ = id; }
    int32_t exit() const { return exit_; }
    void setExit(int32_t id) { exit_ = id; }

    // Each appends; a null argument is ignored.
    void addPolygon(std::shared_ptr<CMPolygon> polygon);
    void addControlPoint(std::shared_ptr<CMControlPoint> point);
    void addSublocation(std::shared_ptr<CMControlPoint> point);
    // Appends to `stairs` and once more to `controlPoints`.
    void addStairsPoint(std::shared_ptr<CMControlPoint> point);

    // First point of `controlPoints` with this id, or null. Points are found by the id
    // they had when added, which routes ask for thousands of times on a large floor.
    std::shared_ptr<CMControlPoint> controlPointWithId(int32_t ident) const;

    const Size& mapSize() const { return mapSize_; }
    // Stores the size and rebuilds the zoom levels from its height: level 1, then
    // doubling while the halved height stays above 512. A size that is not a finite
    // number counts as 0.
    void setMapSize(Size size);
    // Inserts a level keeping the list strictly descending; a level within 0.01 of
    // one already there is a duplicate and changes nothing.
    void addFloorZoomLevel(float zoom);
    // A copy, largest level first.
    std::vector<float> availableZoomLevels() const { return availableZoomLevels_; }
    // The largest level strictly below `currentZoom`, else the smallest level; 0 when
    // there are no levels.
    float nearestMapZoomForCurrentZoom(float currentZoom) const;
    // Results of the last setMapSize (4.0 and 0 before any).
    float maxZoomLevel() const { return maxZoomLevel_; }
    int32_t zoomLevelsCount() const { return zoomLevels_; }

    std::string description() const;

private:
    std::string backgroundFileName_;
    int32_t level_ = 0;
    std::string name_;
    std::vector<std::shared_ptr<CMPolygon>> polygons_;
    ControlPoints controlPoints_;
    std::unordered_map<int32_t, size_t> controlPointIndex_; // id -> first place in controlPoints_
    ControlPoints sublocations_;
    ControlPoints stairs_;
    int32_t entrance_ = -1;
    int32_t exit_ = -1;
    ControlPoints entrances_;
    ControlPoints exits_;
    std::vector<float> availableZoomLevels_;
    Size mapSize_;
    float maxZoomLevel_ = 4.0f;
    int32_t zoomLevels_ = 0;
    float northOrientation_ = 0;
};

} // namespace plexa
