/*
 * Gives each kind of control point, polygon and reference corner a fixed int32_t value, and gives
 * map files a string for most of them. Only these have a string here: the non-normal point kinds,
 * the four generic and sub-location polygon kinds, and the four known corners. MPointTypeNormal,
 * MPolygonTypeNone, MPolygonTypeOther and MCoordinatePositionUnknown have none.
 */
#pragma once

#include <cstdint>

// Kinds of control points, polygons and reference corners, and their names in map files.
// The numbers are part of the file format and of the routing graph: never renumber.

namespace plexa {

// Stored in the 32-bit width that the fixed underlying type gives.
enum MPointType : int32_t {
    MPointTypeNormal = 0,
    MPointTypeOneWay = 1,
    MPointTypeMidPoint = 2,
    MPointTypeMallEntrance = 3,
    MPointTypeStairs = 4,
    MPointTypeSubLocEntrance = 5,
};

enum MPolygonType : int32_t {
    MPolygonTypeNone = 0,
    MPolygonTypeGenericArea = 1,
    MPolygonTypeGenericSection = 2,
    MPolygonTypeGenericWall = 3,
    MPolygonTypeSubLocation = 4,
    MPolygonTypeOther = 5,
};

// MCoordinatePositionUnknown is -1, outside the 0 to 3 range of the real corners, so it cannot be
// taken for one of them.
enum MCoordinatePosition : int32_t {
    MCoordinatePositionUnknown = -1,
    MCoordinatePositionTopLeft = 0,
    MCoordinatePositionTopRight = 1,
    MCoordinatePositionBottomLeft = 2,
    MCoordinatePositionBottomRight = 3,
};

inline constexpr const char* kControlPointTypeMidPoint = "mid-point";
inline constexpr const char* kControlPointTypeMallEntranse = "mall-entrance";
inline constexpr const char* kControlPointTypeOneWay = "one-way";
inline constexpr const char* kControlPointTypeStairs = "stairs";
inline constexpr const char* kControlPointTypeSubLocEntrance = "sub-loc-entrance";
inline constexpr const char* kPolygonTypeGenericArea = "generic-area";
inline constexpr const char* kPolygonTypeGenericSection = "generic-section";
inline constexpr const char* kPolygonTypeGenericWall = "generic-wall";
inline constexpr const char* kPolygonTypeSubLocation = "sub-location";
// The corner codes are two letters: l or r for the side, then t or b for the edge.
inline constexpr const char* kCoordinatePositionTopLeftString = "lt";
inline constexpr const char* kCoordinatePositionTopRightString = "rt";
inline constexpr const char* kCoordinatePositionBottomLeftString = "lb";
inline constexpr const char* kCoordinatePositionBottomRightString = "rb";

} // namespace plexa
