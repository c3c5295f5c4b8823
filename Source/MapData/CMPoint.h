#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plexa {

// A point on a floor. x and y are fractions of the floor's map width and height
// (0 at the left/top edge, 1 at the right/bottom edge); they are stored as read,
// without any range check.
class CMPoint {
public:
    CMPoint() = default;
    CMPoint(float x, float y, int32_t floorLevel = 0);
    virtual ~CMPoint() = default;

    static std::shared_ptr<CMPoint> pointWithX(float x, float y);
    static std::shared_ptr<CMPoint> pointWithX(float x, float y, int32_t floorLevel);

    float x() const { return x_; }
    void setX(float x) { x_ = x; }
    float y() const { return y_; }
    void setY(float y) { y_ = y; }
    int32_t floorLevel() const { return floorLevel_; }
    void setFloorLevel(int32_t level) { floorLevel_ = level; }

    // A new point of the same class with the same values.
    virtual std::shared_ptr<CMPoint> copy() const;
    // "CMPoint: <address>, x: <x>, y: <y>".
    virtual std::string description() const;

protected:
    CMPoint(const CMPoint&) = default;
    CMPoint& operator=(const CMPoint&) = default;

private:
    float x_ = 0;
    float y_ = 0;
    int32_t floorLevel_ = 0;
};

} // namespace plexa
