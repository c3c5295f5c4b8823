#pragma once

#include <atomic>
#include <mutex>
#include <vector>

// Where the compass's headings come from: the host (or a test) says whether the device
// has a compass and hands in each heading as it arrives, on any thread. Headings reach
// the location managers on the main loop, so that their delegates only ever run there.

namespace plexa {

class LocationManager;

class HeadingSource {
public:
    static HeadingSource& shared();

    HeadingSource(const HeadingSource&) = delete;
    HeadingSource& operator=(const HeadingSource&) = delete;

    // False until the host says otherwise. Thread-safe.
    bool headingAvailable() const { return available_; }
    void setHeadingAvailable(bool available) { available_ = available; }

    // A magnetic heading in degrees clockwise from north; taken modulo 360. Thread-safe:
    // posts to MainLoop::main() a call that hands it to every location manager that is
    // updating headings when the call runs. Headings that are not finite are dropped.
    void deliverHeading(double degrees);

private:
    friend class LocationManager;

    HeadingSource() = default;
    // Managers sign in when made and out when destroyed, so that no heading reaches a
    // manager that is gone.
    void addManager(LocationManager* manager);
    void removeManager(LocationManager* manager);
    bool hasManager(const LocationManager* manager) const;
    void deliverNow(double degrees);

    std::atomic<bool> available_ {false};
    mutable std::mutex mutex_;
    std::vector<LocationManager*> managers_;
};

} // namespace plexa
