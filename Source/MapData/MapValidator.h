#pragma once

#include "MapData/CMapMetaData.h"

#include <memory>

namespace plexa {

// Decides whether a map's control points are fit for routing: there is at least one
// point that is neither an exit of its floor nor a sub-location entrance, and every
// such point has at least one sibling or counterpart id (whether those ids name real
// points is not looked at). Reads the model only; the caller stores the answer.
class MapValidator {
public:
    explicit MapValidator(std::shared_ptr<CMapMetaData> metaData)
        : metaData_(std::move(metaData))
    {
    }

    const std::shared_ptr<CMapMetaData>& metaData() const { return metaData_; }
    void setMetaData(std::shared_ptr<CMapMetaData> metaData) { metaData_ = std::move(metaData); }

    bool validate() const;

    // The point that made validate() fail, or null when it passed or when nothing
    // was checked.
    std::shared_ptr<CMControlPoint> firstUnlinkedPoint() const;

private:
    std::shared_ptr<CMapMetaData> metaData_;
};

} // namespace plexa
