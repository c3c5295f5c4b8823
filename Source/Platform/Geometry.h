#pragma once

// Plain geometry values in double precision, as view and drawing code use them.
// Map model coordinates stay float32; these are what they widen into.

namespace plexa {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

} // namespace plexa
