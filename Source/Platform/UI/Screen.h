#pragma once

// The screen the host shows the application on: its scale (pixels per point) and the
// orientation of the application's interface, both as the host sets them. Main thread
// only.

namespace plexa {

enum class InterfaceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

class Screen {
public:
    // 1 unless set; values that are not positive and finite are ignored.
    static double mainScale();
    static void setMainScale(double scale);

    // Portrait unless set.
    static InterfaceOrientation interfaceOrientation();
    static void setInterfaceOrientation(InterfaceOrientation orientation);
};

} // namespace plexa
