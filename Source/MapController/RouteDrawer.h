#pragma once

#include "MapController/ControlPoint.h"
#include "MapController/ImageItem.h"
#include "MapData/CMControlPoint.h"
#include "Platform/Geometry.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"

#include <memory>
#include <vector>

// Draws routes, their arrows, markers and image items over a map tile. Every call
// takes the tile's context (its transform carries the zoom factor `scale`) and `size`,
// the map content's size at that factor: a map point (x, y) in fractions of the plan
// lands at (x * size.width / scale, y * size.height / scale), and widths and radii are
// in those unzoomed units, so they grow with the map. Keeps no state between calls
// but a per-thread cache of turned arrow images; safe on several drawing threads.

namespace plexa {

class RouteDrawer {
public:
    static constexpr double kRouteLineWidth = double(1.5f);
    static constexpr double kRouteBorderWidth = double(0.4f);
    static const Color kBorderColor;
    static const Color kRouteColor;
    static const Color kCurrentRouteColor;
    static const Color kPassedRouteColor;
    static constexpr const char* kArrowImageName = "PlexaResources.bundle/Resources/white_arrow.png";

    RouteDrawer() = delete;

    // `path` in plan fractions, stroked with round joins and caps.
    static void drawStrokePath(const Path& path, double width, const Color& color, Context& context, Size size,
        float scale);
    static void drawFillPath(const Path& path, const Color& color, Context& context, Size size, float scale);
    static void drawControlPoint(Point point, double radius, const Color& color, Context& context, Size size,
        float scale);

    // The arrow image turned by `rotation` (clockwise, 0 pointing up) and stretched
    // into `rect`; nothing when the image cannot be loaded. The image is the one made
    // for the context's scale (its "@2x" form from a zoom factor of 2 up).
    static void drawArrowWithRect(const Rect& rect, double rotation, Context& context);
    // A new bitmap holding the whole of `image` turned by `angle` about its centre;
    // `rect` plays no part. Null when no bitmap of that size can be made.
    static std::shared_ptr<Image> CGImageRotatedByAngle(const Image& image, double angle, const Rect& rect);
    // Small arrows along the segment, one per 0.07 of its length (at least one),
    // turned its way. Two points at the same place get none.
    static void drawArrowsFromPoint(const CMPoint& from, const CMPoint& to, Context& context, Size size,
        float scale);

    // Where drawArrowsFromPoint puts its arrows, in the context's user space, and how
    // far each is turned.
    struct ArrowPlacement {
        Rect rect;
        double rotation;
    };
    static std::vector<ArrowPlacement> arrowsFromPoint(const CMPoint& from, const CMPoint& to, Size size,
        float scale);

    // The shopping list's route on `floor`: the arrow's border, the markers' borders,
    // the line (one stroke per stretch on the floor), the small arrows, the arrow.
    // Null entries are skipped.
    static void drawShoppingListRouteWithPoints(const std::vector<std::shared_ptr<CMControlPoint>>& points,
        int floor, const Path* routeArrow, const std::vector<std::shared_ptr<ControlPoint>>& controlPoints,
        Context& context, Size size, float scale);
    // A user's route: every border first, then the line and the arrow, then the
    // markers' fills by style.
    static void drawUserRouteWithPath(const Path* path, const Path* routeArrow,
        const std::vector<std::shared_ptr<ControlPoint>>& controlPoints, Context& context, Size size, float scale);
    static void drawOnlyControlPoints(const std::vector<std::shared_ptr<ControlPoint>>& controlPoints,
        Context& context, Size size, float scale);
    // Each item's image centred on its origin, at its natural size when `scale` is
    // `maxScale`; `layerTransform` plays no part. From a `scale` of 2 up an item's
    // image2x is drawn instead, where it has one.
    static void drawObjects(const std::vector<std::shared_ptr<ImageItem>>& objects, Context& context, Size size,
        const AffineTransform& layerTransform, float scale, float maxScale);
};

} // namespace plexa
