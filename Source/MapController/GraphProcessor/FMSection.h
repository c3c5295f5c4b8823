#pragma once

#include <cstdint>
#include <string>

namespace plexa {

// A store section where a product is stocked. Which id ties it to the map depends on
// the map's format version: `sublocation` in maps of version 1.0, `location` in the
// others; `maplocation` places product pins (maps of version 2.0 and later).
class FMSection {
public:
    FMSection() = default;
    FMSection(int64_t sublocation, int64_t location);

    int64_t sublocation() const { return sublocation_; }
    void setSublocation(int64_t id) { sublocation_ = id; }
    int64_t location() const { return location_; }
    void setLocation(int64_t id) { location_ = id; }
    int64_t maplocation() const { return maplocation_; }
    void setMaplocation(int64_t id) { maplocation_ = id; }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& aisleTitle() const { return aisleTitle_; }
    void setAisleTitle(std::string title) { aisleTitle_ = std::move(title); }

    // Sections are equal when their `sublocation` ids are; the other fields do not count.
    bool isEqual(const FMSection& other) const { return sublocation_ == other.sublocation_; }
    friend bool operator==(const FMSection& a, const FMSection& b) { return a.isEqual(b); }

private:
    int64_t sublocation_ = 0;
    int64_t location_ = 0;
    int64_t maplocation_ = 0;
    std::string title_;
    std::string aisleTitle_;
};

} // namespace plexa
