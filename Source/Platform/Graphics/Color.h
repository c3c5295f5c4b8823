#pragma once

// A colour in device RGB, each component from 0 to 1, alpha not premultiplied.

namespace plexa {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static Color rgba(double r, double g, double b, double a = 1);
    static Color white();
    static Color black();
    // Transparent black: what a fresh bitmap context holds and what clearRect leaves.
    static Color clear();

    Color withAlpha(double a) const;

    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace plexa
