/*
 * Joins the fields with spaces, writing "(null)" when there is no coupon.
 */
#include "Services/FakeProductInfo.h"

namespace plexa {

std::string FakeProductInfo::description() const
{
    return name_ + " " + upc_ + " " + couponInfo_.value_or("(null)") + " " + std::to_string(subLocationId_) + " "
        + std::to_string(synonymId_);
}

} // namespace plexa
