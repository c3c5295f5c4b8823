#pragma once

#include "MapData/CMCoordinate.h"
#include "MapData/CMFloor.h"

#include <memory>
#include <string>
#include <vector>

namespace plexa {

// The in-memory form of one store map: filled once by CMapMetadataParser, then read
// only, except for `validated`.
class CMapMetaData {
public:
    CMapMetaData() { coordinates_.reserve(4); }
    CMapMetaData(const CMapMetaData&) = delete;
    CMapMetaData& operator=(const CMapMetaData&) = delete;

    bool validated() const { return validated_; }
    void setValidated(bool validated) { validated_ = validated; }
    int32_t storeID() const { return storeID_; }
    void setStoreID(int32_t storeID) { storeID_ = storeID; }
    float version() const { return version_; }
    void setVersion(float version) { version_ = version; }
    // A placeholder map: store id -1.
    bool dummy() const { return storeID_ == -1; }

    // In file order.
    const std::vector<std::shared_ptr<CMFloor>>& floors() const { return floors_; }
    const std::vector<std::shared_ptr<CMCoordinate>>& coordinates() const { return coordinates_; }
    // Each appends; a null argument is ignored.
    void addFloor(std::shared_ptr<CMFloor> floor);
    void addCoordinate(std::shared_ptr<CMCoordinate> coordinate);

    std::string description() const;

private:
    bool validated_ = false;
    int32_t storeID_ = 0;
    float version_ = 0;
    std::vector<std::shared_ptr<CMFloor>> floors_;
    std::vector<std::shared_ptr<CMCoordinate>> coordinates_;
};

} // namespace plexa
