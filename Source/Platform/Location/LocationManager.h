#pragma once

#include <optional>

// A user's handle on the compass: while it is updating headings, each heading the
// HeadingSource receives goes to its delegate on the main loop, unless it differs too
// little from the last one delivered. Made, used and destroyed on the main thread;
// once destroyed (or stopped) its delegate hears nothing more.

namespace plexa {

class HeadingDelegate {
public:
    virtual ~HeadingDelegate() = default;
    // Degrees clockwise from magnetic north, from 0 up to 360.
    virtual void didUpdateHeading(double magneticHeadingDegrees) = 0;
};

class LocationManager {
public:
    // The heading filter that lets every heading through.
    static constexpr double kHeadingFilterNone = -1;

    LocationManager();
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    // Whether the device has a compass, as the host told the HeadingSource.
    static bool headingAvailable();

    // Not owned; must outlive the updates or be reset first.
    HeadingDelegate* delegate() const { return delegate_; }
    void setDelegate(HeadingDelegate* delegate) { delegate_ = delegate; }
    // The least change, in degrees, that makes a new heading worth delivering (across
    // north too: 359° to 1° is 2°). Negative or NaN: kHeadingFilterNone.
    double headingFilter() const { return headingFilter_; }
    void setHeadingFilter(double degrees);

    // Starting again delivers the next heading whatever the filter says.
    void startUpdatingHeading();
    void stopUpdatingHeading();
    bool isUpdatingHeading() const { return updating_; }

private:
    friend class HeadingSource;
    void receiveHeading(double degrees);

    HeadingDelegate* delegate_ = nullptr;
    double headingFilter_ = kHeadingFilterNone;
    bool updating_ = false;
    std::optional<double> lastDelivered_;
};

} // namespace plexa
