#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A made-up product as a product search would answer it: its UPC, name, a coupon text
// on some, and the search term (synonym) and section it was found for.

namespace plexa {

class FakeProductInfo {
public:
    const std::string& upc() const { return upc_; }
    void setUpc(std::string upc) { upc_ = std::move(upc); }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::optional<std::string>& couponInfo() const { return couponInfo_; }
    void setCouponInfo(std::optional<std::string> coupon) { couponInfo_ = std::move(coupon); }
    int64_t synonymId() const { return synonymId_; }
    void setSynonymId(int64_t id) { synonymId_ = id; }
    int64_t subLocationId() const { return subLocationId_; }
    void setSubLocationId(int64_t id) { subLocationId_ = id; }

    // "name upc coupon subLocationId synonymId"; "(null)" for no coupon.
    std::string description() const;

private:
    std::string upc_;
    std::string name_;
    std::optional<std::string> couponInfo_;
    int64_t synonymId_ = 0;
    int64_t subLocationId_ = 0;
};

} // namespace plexa
