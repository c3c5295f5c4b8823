/*
 * Renders a map floor to a PNG as the map view would show it in an app window, driven by
 * command-line options. renderCommand parses Options, loads the map, picks the floor, and builds
 * an offscreen Window with a MapController on a virtual main-loop clock. It adds the overlays that
 * addOverlays builds from the icons, products, list, ads, route, direction and user options, then
 * applies zoom, centre, rotation and taps and lets animations settle. GraphPicture can draw the
 * walkway graph over the window snapshot before it is written. A map that is not well-formed stops
 * with 3 before drawing; later failures exit 2.
 */
#include "RenderCommand.h"

#include "CommandLine.h"
#include "GraphPicture.h"
#include "MapData/MapValidator.h"
#include "MapController/MapController.h"
#include "MapController/MapProjection.h"
#include "MapData/CMFloor.h"
#include "MapData/CMapMetaData.h"
#include "MapLoading.h"
#include "Overlays/CustomPathOverlay.h"
#include "Overlays/DirectionOverlay.h"
#include "Overlays/MapIconOverlayItem.h"
#include "Overlays/MapIconsOverlay.h"
#include "Overlays/ShoppingListRouteOverlay.h"
#include "Overlays/UserLocationOverlay.h"
#include "Platform/Graphics/ImageCache.h"
#include "ProductFile.h"
#include "RenderProducts.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <iostream>
#include <numbers>
#include <optional>

namespace plexa::tool {
namespace {

constexpr const char* kUsage = "usage: plexa render PATH [--floor N] [--size WxH] [--scale 1|2] [--zoom Z | --fit]\n"
                               "                         [--center X,Y] [--rotation DEG] [--tap X,Y]...\n"
                               "                         [--products FILE.json [--select ID,...] [--ads FILE.json] [--infobar]]\n"
                               "                         [--list LIST.json] [--route FROM,TO] [--user X,Y[,HEADING]]\n"
                               "                         [--direction ID] [--icons FILE.json] [--graph [--problems]]\n"
                               "                         -o OUT.png\n";
// A window larger than this would ask for gigabytes of pixels.
constexpr int kMaxWindowSide = 8192;
// Longer than any animation of the map, and than the wait for a second tap.
constexpr double kSettleSeconds = 1.0;

// Everything the command line sets; the defaults give a 390 by 844 point window at scale 2, which
// is 780 by 1688 pixels.
struct Options {
    std::string path;
    std::string out;
    // Unset means the first valid floor, as floorToShow picks it.
    std::optional<int32_t> floor;
    Size size {390, 844};
    double scale = 2;
    // Unset keeps the controller's own zoom.
    std::optional<double> zoom;
    // Fractions of the map's width and height.
    std::optional<Point> center;
    // Degrees, turned into radians when applied.
    double rotation = 0;
    // Window points, tapped in the order given.
    std::vector<Point> taps;
    // Path to a products file, empty when not given; list names a shopping-list file of the same
    // format and cannot be combined with it.
    std::string products;
    // Product ids to show as selected; a repeated --select adds to the list.
    std::vector<int64_t> select;
    std::string ads;
    bool infobar = false;
    std::string list;
    // FROM and TO control point ids.
    std::optional<std::pair<int32_t, int32_t>> route;
    // A map point for the user marker; heading gives its direction in degrees.
    std::optional<Point> user;
    double heading = 0;
    std::optional<int32_t> direction;
    std::string icons;
    bool graph = false;
    // Only meaningful with graph, as parseOptions requires.
    bool problems = false;
};

int usage(const std::string& message)
{
    std::cerr << "plexa render: " << message << "\n" << kUsage;
    return kExitUsage;
}

// X,Y with both parts finite; infinities and NaN are refused.
std::optional<Point> finitePoint(const std::string& text)
{
    const auto pair = numberPair<double>(text, ',');
    if (!pair || !std::isfinite(pair->first) || !std::isfinite(pair->second))
        return std::nullopt;
    return Point {pair->first, pair->second};
}

// Reads the options; an empty string when they are fine, else what is wrong.
std::string parseOptions(const std::vector<std::string>& args, Options& options)
{
    // --fit is recorded only so that combining it with --zoom can be refused.
    bool fit = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--fit" || arg == "--infobar" || arg == "--graph" || arg == "--problems") {
            (arg == "--fit" ? fit : arg == "--infobar" ? options.infobar : arg == "--graph" ? options.graph : options.problems)
                = true;
            continue;
        }
        const bool takesValue = arg == "--floor" || arg == "--size" || arg == "--scale" || arg == "--zoom"
            || arg == "--center" || arg == "--rotation" || arg == "--tap" || arg == "--products" || arg == "--select"
            || arg == "--ads" || arg == "--list" || arg == "--route" || arg == "--user" || arg == "--direction"
            || arg == "--icons" || arg == "-o";
        // Checked before every args[++i] below, so the value is within range.
        if (takesValue && i + 1 >= args.size())
            return arg + " takes a value";
        if (arg == "--floor") {
            // Assigned and tested in one step: a failed parse leaves floor unset and reports the
            // text.
            if (!(options.floor = number<int32_t>(args[++i])))
                return "--floor takes a floor level, not '" + args[i] + "'";
        } else if (arg == "--size") {
            const auto size = numberPair<int>(args[++i], 'x');
            if (!size || size->first < 1 || size->second < 1 || size->first > kMaxWindowSide
                || size->second > kMaxWindowSide)
                return "--size takes WIDTHxHEIGHT in points from 1 to " + std::to_string(kMaxWindowSide) + ", not '"
                    + args[i] + "'";
            options.size = {double(size->first), double(size->second)};
        } else if (arg == "--scale") {
            const auto scale = number<int>(args[++i]);
            if (!scale || (*scale != 1 && *scale != 2))
                return "--scale takes 1 or 2, not '" + args[i] + "'";
            options.scale = *scale;
        } else if (arg == "--zoom") {
            options.zoom = number<double>(args[++i]);
            // !(> 0) also catches NaN, and isfinite catches infinity.
            if (!options.zoom || !(*options.zoom > 0) || !std::isfinite(*options.zoom))
                return "--zoom takes a zoom scale above 0, not '" + args[i] + "'";
        } else if (arg == "--center") {
            if (!(options.center = finitePoint(args[++i])))
                return "--center takes X,Y as fractions of the map, such as 0.5,0.5, not '" + args[i] + "'";
        } else if (arg == "--rotation") {
            const auto degrees = number<double>(args[++i]);
            if (!degrees || !std::isfinite(*degrees))
                return "--rotation takes degrees, not '" + args[i] + "'";
            options.rotation = *degrees;
        } else if (arg == "--tap") {
            const auto tap = finitePoint(args[++i]);
            if (!tap)
                return "--tap takes X,Y in window points, not '" + args[i] + "'";
            options.taps.push_back(*tap);
        } else if (arg == "--products") {
            options.products = args[++i];
        } else if (arg == "--ads") {
            options.ads = args[++i];
        } else if (arg == "--select") {
            const std::string& list = args[++i];
            for (const std::string& item : commaSeparated(list)) {
                const auto id = number<int64_t>(item);
                if (!id)
                    return "--select takes product ids separated by commas, not '" + list + "'";
                options.select.push_back(*id);
            }
        } else if (arg == "--list") {
            options.list = args[++i];
        } else if (arg == "--icons") {
            options.icons = args[++i];
        } else if (arg == "--route") {
            if (!(options.route = numberPair<int32_t>(args[++i], ',')))
                return "--route takes FROM,TO control point ids, not '" + args[i] + "'";
        } else if (arg == "--direction") {
            if (!(options.direction = number<int32_t>(args[++i])))
                return "--direction takes a control point id, not '" + args[i] + "'";
        } else if (arg == "--user") {
            const std::string& text = args[++i];
            // second is the comma after the first one; for 0.4,0.6,90 it is at 7, giving the point
            // 0.4,0.6 and heading 90. With no second comma the whole text is the point and the
            // heading is 0. With no comma at all both finds give npos, and the point fails to
            // parse.
            const size_t second = text.find(',', text.find(',') + 1);
            const auto at = finitePoint(text.substr(0, second));
            const auto heading = second == std::string::npos ? std::optional(0.0) : number<double>(text.substr(second + 1));
            if (!at || !heading || !std::isfinite(*heading))
                return "--user takes X,Y[,HEADING]: a map point and degrees, not '" + text + "'";
            options.user = at;
            options.heading = *heading;
        } else if (arg == "-o") {
            options.out = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option " + arg;
        } else if (options.path.empty()) {
            options.path = arg;
        } else {
            return "takes one PATH, not also '" + arg + "'";
        }
    }
    if (options.path.empty())
        return "needs a PATH";
    if (options.out.empty())
        return "needs -o OUT.png";
    // These checks look at pairs of options, so they run only after all options are read.
    if (options.problems && !options.graph)
        return "--problems marks the walkway graph's problems: it needs --graph";
    if (fit && options.zoom)
        return "takes --zoom or --fit, not both";
    // Product-only options have nothing to act on without products or a list.
    if (options.products.empty() && options.list.empty()
        && (!options.select.empty() || !options.ads.empty() || options.infobar))
        return "--select, --ads and --infobar go with --products or --list";
    if (!options.products.empty() && !options.list.empty())
        return "takes --products or --list, not both";
    return {};
}

// A single tap: the touch is held for 0.05 s of virtual time, then the clock runs kSettleSeconds,
// so a following tap is not taken as its second.
void tap(Window& window, Point point)
{
    auto& loop = MainLoop::main();
    window.touchDown(0, point);
    loop.advance(0.05);
    window.touchUp(0);
    loop.advance(kSettleSeconds);
}

// Icons at control points, shown within zoom ranges:
//   {"icons": [{"point": 17, "image": "cafe.png", "zoom": [[1, 2], [4, 8]]}]}
// Images relative to the file.
std::string readIcons(const std::string& file, const MapBundle& bundle, MapIconsOverlay& overlay)
{
    std::ifstream in(file);
    if (!in)
        return "cannot read " + file;
    const auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("icons") || !json["icons"].is_array())
        return file + " is not an icons file ({\"icons\": [...]})";
    // Images are looked up relative to the icons file's folder, not the working directory.
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    for (const auto& entry : json["icons"]) {
        const auto point = entry.is_object() ? entry.find("point") : entry.end();
        const auto image = entry.is_object() ? entry.find("image") : entry.end();
        if (point == entry.end() || !point->is_number_integer() || image == entry.end() || !image->is_string())
            return file + ": every icon needs an integer \"point\" and an \"image\" file";
        const auto at = bundle.controlPointWithId(point->get<int32_t>());
        const auto picture = Image::imageWithContentsOfFile((folder / image->get<std::string>()).string());
        // Any bad entry stops the read, and the caller then returns the message without adding the
        // overlay.
        if (!at || !picture)
            return file + ": no control point " + std::to_string(point->get<int64_t>()) + " or no image "
                + image->get<std::string>();
        std::vector<ZOOM> ranges;
        // zoom is optional; ranges that are not two numbers are skipped silently, so an icon may
        // end up with no ranges.
        for (const auto& range : entry.value("zoom", nlohmann::json::array()))
            if (range.is_array() && range.size() == 2 && range[0].is_number() && range[1].is_number())
                ranges.push_back(ZOOM::zoomWithStart(range[0].get<double>(), range[1].get<double>()));
        auto icon = std::make_shared<MapIconOverlayItem>();
        icon->setPoint(at);
        icon->setZoomLevels(std::move(ranges));
        icon->setImage(picture);
        overlay.addItem(icon);
    }
    return {};
}

// The overlays the options ask for, in the order they are drawn; what is wrong, if
// anything.
std::string addOverlays(const Options& options, const std::shared_ptr<MapBundle>& bundle,
    const std::shared_ptr<RenderProducts>& host, std::vector<std::shared_ptr<Overlay>>& overlays)
{
    std::string error;
    if (!options.icons.empty()) {
        auto icons = std::make_shared<MapIconsOverlay>();
        if (const std::string problem = readIcons(options.icons, *bundle, *icons); !problem.empty())
            return problem;
        overlays.push_back(icons);
    }
    if (!options.products.empty() || !options.list.empty()) {
        // Both options name a file of the same format; list is used when given, and parseOptions
        // refuses having both.
        auto products = readProductFile(options.list.empty() ? options.products : options.list, error);
        std::vector<std::shared_ptr<FMSponsoredPin>> ads;
        // Ads are read only when the products read without error, so error holds the first
        // problem.
        if (error.empty() && !options.ads.empty())
            ads = readAdsFile(options.ads, error);
        if (!error.empty())
            return error;
        std::shared_ptr<ProductCalloutOverlay> overlay;
        // The shopping-list overlay is a ProductCalloutOverlay too; it gets the whole list with
        // checked products bought, and the shared setup below applies to both kinds.
        if (!options.list.empty()) {
            auto shopping = options.infobar ? ShoppingListRouteOverlay::createWithInformationBarSupport()
                                            : ShoppingListRouteOverlay::create();
            shopping->setShoppingList(shoppingListOf(products));
            overlay = shopping;
        } else {
            overlay = options.infobar ? ProductCalloutOverlay::createWithInformationBarSupport()
                                      : ProductCalloutOverlay::create();
            overlay->setProducts(products);
        }
        // host serves as the callout delegate and, when there is an information bar, as its data
        // source.
        overlay->setProductCalloutDelegate(host);
        if (overlay->informationBar())
            overlay->informationBar()->setDataSource(host);
        if (!options.select.empty()) {
            ProductCalloutOverlay::Products selected;
            // Selected products are picked from the overlay's own products, so ids not in the file
            // are ignored.
            for (const auto& product : overlay->products())
                if (std::ranges::find(options.select, product->idn()) != options.select.end())
                    selected.push_back(product);
            overlay->setSelectedProducts(selected);
        }
        for (const auto& ad : ads)
            overlay->addAd(ad);
        overlays.push_back(overlay);
    }
    const auto point = [&](int32_t id) { return bundle->controlPointWithId(id); };
    // Every requested id is checked before a route or direction overlay is made; 0 stands for not
    // asked.
    for (const int32_t id : {options.route ? options.route->first : 0, options.route ? options.route->second : 0,
             options.direction.value_or(0)})
        if (id != 0 && !point(id))
            return "no control point " + std::to_string(id) + " in the map";
    if (options.route) {
        auto route = std::make_shared<CustomPathOverlay>();
        route->setEnabled(true);
        route->setStartRoutePoint(point(options.route->first));
        route->setEndRoutePoint(point(options.route->second));
        overlays.push_back(route);
    }
    if (options.direction) {
        auto direction = std::make_shared<DirectionOverlay>();
        direction->setImage(ImageCache::shared().imageNamed("PlexaResources.bundle/Resources/white_arrow.png",
            Screen::mainScale()));
        direction->setPoint(point(*options.direction));
        overlays.push_back(direction);
    }
    if (options.user) {
        // The user marker gets a control point of its own, on the requested floor or else the
        // first valid one, so it can stand anywhere on the map.
        auto where = std::make_shared<CMControlPoint>();
        where->setX(float(options.user->x));
        where->setY(float(options.user->y));
        where->setFloorLevel(options.floor.value_or(bundle->firstValidFloorLevel()));
        auto item = std::make_shared<OverlayItem>();
        item->setPoint(where);
        auto user = std::make_shared<UserLocationOverlay>();
        user->setItem(item);
        // Degrees to radians: 90 becomes pi/2.
        user->setAngle(options.heading * std::numbers::pi / 180);
        overlays.push_back(user);
    }
    return {};
}

} // namespace

int renderCommand(const std::vector<std::string>& args)
{
    Options options;
    if (const std::string problem = parseOptions(args, options); !problem.empty())
        return usage(problem);

    const LoadedMap map = loadMap(options.path);
    // bundle is null only when metaData is, which already gives 2; a map that is not well-formed
    // stops here with 3, and the second test guards the bundle use below.
    if (const int code = reportLoadProblem(map); code != kExitOk || !map.bundle)
        return code != kExitOk ? code : kExitUnreadable;
    const auto& bundle = map.bundle;
    const auto shown = floorToShow(*bundle, options.floor, options.path, "plexa render");
    if (!shown)
        return kExitUnreadable;
    const int32_t level = *shown;

    // Animations and the wait for a second tap run on the loop's clock: a virtual one
    // lets them settle without sleeping.
    MainLoop::main().useVirtualClock();
    // Set before the window and controller exist, so everything made below, including the
    // direction arrow's image, sees the requested scale.
    Screen::setMainScale(options.scale);
    const auto window = std::make_shared<Window>(Rect {{0, 0}, options.size});
    const auto controller = MapController::create();
    controller->view()->setFrame(window->bounds());
    window->addSubview(controller->view());
    controller->setMapBundle(bundle);
    controller->setFloor(level);
    // Lays the map view out at the window's size before overlays are added and the view is zoomed.
    window->layoutIfNeeded();

    // Overlays as a host would add them; the tool titles the pins and fills the bar.
    const auto host = std::make_shared<RenderProducts>();
    std::vector<std::shared_ptr<Overlay>> overlays;
    // All overlays are built before any is added, so a bad file stops the render with none
    // applied.
    const std::string problem = addOverlays(options, bundle, host, overlays);
    if (!problem.empty()) {
        std::cerr << "plexa render: " << problem << "\n";
        return kExitUnreadable;
    }
    for (const auto& overlay : overlays)
        controller->addOverlay(overlay);

    const auto& content = controller->mapView()->contentMapView();
    if (options.zoom)
        content->setZoomScale(*options.zoom);
    if (options.center)
        content->setPosition(*options.center);
    if (options.rotation != 0)
        controller->setRotation(options.rotation * std::numbers::pi / 180);
    for (const Point point : options.taps)
        tap(*window, point);
    // One more settle, so the effects of taps and any animation from zoom or rotation finish
    // before the snapshot; with no taps this is the only wait.
    MainLoop::main().advance(kSettleSeconds);

    // The snapshot is in pixels: the window's point size times scale.
    auto picture = window->snapshot(options.scale);
    if (picture && options.graph) {
        std::vector<MapProblem> problems;
        if (options.problems) {
            problems = MapAudit(map.metaData).problems();
            // The first unlinked point comes from the validator, apart from the audit, and is
            // added as a no-links problem at that point.
            if (const auto unlinked = MapValidator(map.metaData).firstUnlinkedPoint())
                problems.push_back({"no-links", unlinked->floorLevel(), unlinked->ident(), ""});
        }
        // Where the map view puts an overlay item at the point.
        const auto& mapView = controller->mapView();
        const auto projection = MapProjection::projectionWithTiledView(mapView->tiledView());
        // Maps a map fraction to snapshot pixels: through the projection to content points, then
        // into window points, then times scale.
        const auto place = [&](Point relative) {
            const Point content = projection->unscaledPoint(*CMPoint::pointWithX(float(relative.x), float(relative.y)));
            const Point inWindow = mapView->contentMapView()->convertPointToView(content, window.get());
            return Point {inWindow.x * options.scale, inWindow.y * options.scale};
        };
        // Each floor with the shown level is drawn over the picture in turn.
        for (const auto& floor : map.metaData->floors()) {
            if (floor->level() == level)
                picture = GraphPicture::draw(*picture, *floor, place, options.scale, problems);
        }
    }
    // A failed snapshot and a failed write give the same message and exit 2.
    if (!picture || !picture->writePNG(options.out)) {
        std::cerr << "plexa render: cannot write " << options.out << "\n";
        return kExitUnreadable;
    }
    std::cout << "wrote " << options.out << " (" << picture->pixelWidth() << " x " << picture->pixelHeight()
              << " pixels)\n";
    return kExitOk;
}

} // namespace plexa::tool
