#pragma once

#include "MapData/CMPoint.h"
#include "MapData/MapTypes.h"

#include <vector>

namespace plexa {

// A routable point. Links to other points are kept as ids (resolved through
// CMFloor::controlPointWithId / MapBundle::controlPointWithId), in insertion order,
// duplicates allowed. Two control points are equal when their ids are equal.
class CMControlPoint : public CMPoint {
public:
    CMControlPoint() = default;

    int32_t ident() const { return ident_; }
    void setIdent(int32_t ident) { ident_ = ident; }
    int32_t pointType() const { return pointType_; }
    void setPointType(int32_t type) { pointType_ = type; }

    const std::vector<int32_t>& siblings() const { return siblings_; }
    const std::vector<int32_t>& counterParts() const { return counterparts_; }
    const std::vector<int32_t>& locIDs() const { return locIDs_; }
    const std::vector<int32_t>& subLocIDs() const { return subLocIDs_; }
    const std::vector<int32_t>& mapLocIDs() const { return mapLocIDs_; }

    void addSibling(int32_t id) { siblings_.push_back(id); }
    void addCounterpart(int32_t id) { counterparts_.push_back(id); }
    void addLocation(int32_t id) { locIDs_.push_back(id); }
    void addSublocation(int32_t id) { subLocIDs_.push_back(id); }
    void addMapLocation(int32_t id) { mapLocIDs_.push_back(id); }
    void resetSublocations() { subLocIDs_.clear(); }

    // A CMControlPoint with the same position, id, type and its own copies of the id lists.
    std::shared_ptr<CMPoint> copy() const override;
    std::string description() const override;

    bool isEqual(const CMControlPoint& other) const { return ident_ == other.ident_; }
    friend bool operator==(const CMControlPoint& a, const CMControlPoint& b) { return a.isEqual(b); }

private:
    int32_t ident_ = 0;
    int32_t pointType_ = MPointTypeNormal;
    std::vector<int32_t> siblings_;
    std::vector<int32_t> counterparts_;
    std::vector<int32_t> locIDs_;
    std::vector<int32_t> subLocIDs_;
    std::vector<int32_t> mapLocIDs_;
};

} // namespace plexa
