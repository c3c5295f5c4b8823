#pragma once

namespace plexa {

// A range of zoom scales, from start to end.
struct ZOOM {
    double start = 0;
    double end = 0;

    static ZOOM zoomWithStart(double start, double end) { return ZOOM{start, end}; }
    friend bool operator==(const ZOOM&, const ZOOM&) = default;
};

} // namespace plexa
