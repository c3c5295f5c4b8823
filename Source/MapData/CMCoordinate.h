#pragma once

#include "MapData/MapTypes.h"

namespace plexa {

// A geographic reference corner of the map; fixed once made.
class CMCoordinate {
public:
    CMCoordinate() = default;
    CMCoordinate(int32_t position, double latitude, double longitude)
        : position_(position)
        , latitude_(latitude)
        , longitude_(longitude)
    {
    }
    CMCoordinate(const CMCoordinate&) = delete;
    CMCoordinate& operator=(const CMCoordinate&) = delete;

    // An MCoordinatePosition.
    int32_t position() const { return position_; }
    double latitude() const { return latitude_; }
    double longitude() const { return longitude_; }

private:
    int32_t position_ = MCoordinatePositionUnknown;
    double latitude_ = 0;
    double longitude_ = 0;
};

} // namespace plexa
