#include "Platform/Location/HeadingSource.h"

#include "Platform/Foundation/MainLoop.h"
#include "Platform/Location/LocationManager.h"

#include <algorithm>
#include <cmath>

namespace plexa {

HeadingSource& HeadingSource::shared()
{
    static HeadingSource source;
    return source;
}

void HeadingSource::deliverHeading(double degrees)
{
    if (!std::isfinite(degrees))
        return;
    double heading = std::fmod(degrees, 360.0);
    if (heading < 0)
        heading += 360;
    if (heading >= 360) // a tiny negative remainder rounds up to 360
        heading = 0;
    MainLoop::main().post([this, heading] { deliverNow(heading); });
}

void HeadingSource::addManager(LocationManager* manager)
{
    std::lock_guard lock(mutex_);
    managers_.push_back(manager);
}

void HeadingSource::removeManager(LocationManager* manager)
{
    std::lock_guard lock(mutex_);
    std::erase(managers_, manager);
}

bool HeadingSource::hasManager(const LocationManager* manager) const
{
    std::lock_guard lock(mutex_);
    return std::find(managers_.begin(), managers_.end(), manager) != managers_.end();
}

void HeadingSource::deliverNow(double degrees)
{
    std::vector<LocationManager*> managers;
    {
        std::lock_guard lock(mutex_);
        managers = managers_;
    }
    // A delegate may destroy managers, its own included: each one is looked up again
    // right before it is called.
    for (LocationManager* manager : managers)
        if (hasManager(manager))
            manager->receiveHeading(degrees);
}

} // namespace plexa
