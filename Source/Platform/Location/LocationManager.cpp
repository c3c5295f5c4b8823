/*
 * Registers each manager with the shared HeadingSource for its whole life, so deliverNow can check
 * that a manager still exists before calling it. receiveHeading passes a heading to the delegate
 * only while the manager is updating, has a delegate and sees enough change since the last heading
 * delivered.
 */
#include "Platform/Location/LocationManager.h"

#include "Platform/Location/HeadingSource.h"

#include <algorithm>
#include <cmath>

namespace plexa {

LocationManager::LocationManager()
{
    HeadingSource::shared().addManager(this);
}

LocationManager::~LocationManager()
{
    HeadingSource::shared().removeManager(this);
}

bool LocationManager::headingAvailable()
{
    return HeadingSource::shared().headingAvailable();
}

void LocationManager::setHeadingFilter(double degrees)
{
    headingFilter_ = degrees >= 0 ? degrees : kHeadingFilterNone;
}

void LocationManager::startUpdatingHeading()
{
    updating_ = true;
    lastDelivered_.reset();
}

void LocationManager::stopUpdatingHeading()
{
    updating_ = false;
}

void LocationManager::receiveHeading(double degrees)
{
    if (!updating_ || !delegate_)
        return;
    if (lastDelivered_ && headingFilter_ >= 0) {
        const double change = std::abs(degrees - *lastDelivered_);
        // The shorter way round the circle: from 350 to 10 the change is 340, so 20 is compared
        // with the filter.
        if (std::min(change, 360 - change) < headingFilter_)
            return;
    }
    lastDelivered_ = degrees;
    // Last: the delegate may destroy this manager.
    delegate_->didUpdateHeading(degrees);
}

} // namespace plexa
