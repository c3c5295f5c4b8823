#include "RenderCommand.h"

#include "CommandLine.h"
#include "MapController/MapController.h"
#include "MapData/CMapMetaData.h"
#include "MapLoading.h"
#include "ProductFile.h"
#include "RenderProducts.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>
#include <optional>

namespace plexa::tool {
namespace {

constexpr const char* kUsage = "usage: plexa render PATH [--floor N] [--size WxH] [--scale 1|2] [--zoom Z | --fit]\n"
                               "                         [--center X,Y] [--rotation DEG] [--tap X,Y]...\n"
                               "                         [--products FILE.json [--select ID,...] [--ads FILE.json] [--infobar]]\n"
                               "                         -o OUT.png\n";
// A window larger than this would ask for gigabytes of pixels.
constexpr int kMaxWindowSide = 8192;
// Longer than any animation of the map, and than the wait for a second tap.
constexpr double kSettleSeconds = 1.0;

struct Options {
    std::string path;
    std::string out;
    std::optional<int32_t> floor;
    Size size {390, 844};
    double scale = 2;
    std::optional<double> zoom;
    std::optional<Point> center;
    double rotation = 0;
    std::vector<Point> taps;
    std::string products;
    std::vector<int64_t> select;
    std::string ads;
    bool infobar = false;
};

int usage(const std::string& message)
{
    std::cerr << "plexa render: " << message << "\n" << kUsage;
    return kExitUsage;
}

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
    bool fit = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--fit" || arg == "--infobar") {
            (arg == "--fit" ? fit : options.infobar) = true;
            continue;
        }
        const bool takesValue = arg == "--floor" || arg == "--size" || arg == "--scale" || arg == "--zoom"
            || arg == "--center" || arg == "--rotation" || arg == "--tap" || arg == "--products" || arg == "--select"
            || arg == "--ads" || arg == "-o";
        if (takesValue && i + 1 >= args.size())
            return arg + " takes a value";
        if (arg == "--floor") {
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
            for (size_t start = 0; start <= list.size();) {
                const size_t comma = std::min(list.find(',', start), list.size());
                const auto id = number<int64_t>(list.substr(start, comma - start));
                if (!id)
                    return "--select takes product ids separated by commas, not '" + list + "'";
                options.select.push_back(*id);
                start = comma + 1;
            }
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
    if (fit && options.zoom)
        return "takes --zoom or --fit, not both";
    if (options.products.empty() && (!options.select.empty() || !options.ads.empty() || options.infobar))
        return "--select, --ads and --infobar go with --products";
    return {};
}

void tap(Window& window, Point point)
{
    auto& loop = MainLoop::main();
    window.touchDown(0, point);
    loop.advance(0.05);
    window.touchUp(0);
    loop.advance(kSettleSeconds);
}

} // namespace

int renderCommand(const std::vector<std::string>& args)
{
    Options options;
    if (const std::string problem = parseOptions(args, options); !problem.empty())
        return usage(problem);

    const LoadedMap map = loadMap(options.path);
    if (const int code = reportLoadProblem(map); code != kExitOk || !map.bundle)
        return code != kExitOk ? code : kExitUnreadable;
    const auto& bundle = map.bundle;
    const int32_t level = options.floor.value_or(bundle->firstValidFloorLevel());
    if (!bundle->getFloor(level)) {
        std::string levels;
        for (const auto& floor : bundle->mapMetadata()->floors())
            levels += (levels.empty() ? "" : ", ") + std::to_string(floor->level());
        std::cerr << "plexa render: " << options.path << " has no floor " << level << " (floors: " << levels << ")\n";
        return kExitUnreadable;
    }

    // Animations and the wait for a second tap run on the loop's clock: a virtual one
    // lets them settle without sleeping.
    MainLoop::main().useVirtualClock();
    Screen::setMainScale(options.scale);
    const auto window = std::make_shared<Window>(Rect {{0, 0}, options.size});
    const auto controller = MapController::create();
    controller->view()->setFrame(window->bounds());
    window->addSubview(controller->view());
    controller->setMapBundle(bundle);
    controller->setFloor(level);
    window->layoutIfNeeded();

    // Pins for the products, titled and filled in by the tool as a host would.
    const auto host = std::make_shared<RenderProducts>();
    if (!options.products.empty()) {
        std::string error;
        auto products = readProductFile(options.products, error);
        std::vector<std::shared_ptr<FMSponsoredPin>> ads;
        if (error.empty() && !options.ads.empty())
            ads = readAdsFile(options.ads, error);
        if (!error.empty()) {
            std::cerr << "plexa render: " << error << "\n";
            return kExitUnreadable;
        }
        const auto overlay = options.infobar ? ProductCalloutOverlay::createWithInformationBarSupport()
                                             : ProductCalloutOverlay::create();
        overlay->setProductCalloutDelegate(host);
        if (overlay->informationBar())
            overlay->informationBar()->setDataSource(host);
        if (!options.select.empty()) {
            ProductCalloutOverlay::Products selected;
            for (const auto& product : products)
                if (std::ranges::find(options.select, product->idn()) != options.select.end())
                    selected.push_back(product);
            overlay->setSelectedProducts(selected);
        }
        overlay->setProducts(std::move(products));
        for (const auto& ad : ads)
            overlay->addAd(ad);
        controller->addOverlay(overlay);
    }

    const auto& content = controller->mapView()->contentMapView();
    if (options.zoom)
        content->setZoomScale(*options.zoom);
    if (options.center)
        content->setPosition(*options.center);
    if (options.rotation != 0)
        controller->setRotation(options.rotation * std::numbers::pi / 180);
    for (const Point point : options.taps)
        tap(*window, point);
    MainLoop::main().advance(kSettleSeconds);

    const auto picture = window->snapshot(options.scale);
    if (!picture || !picture->writePNG(options.out)) {
        std::cerr << "plexa render: cannot write " << options.out << "\n";
        return kExitUnreadable;
    }
    std::cout << "wrote " << options.out << " (" << picture->pixelWidth() << " x " << picture->pixelHeight()
              << " pixels)\n";
    return kExitOk;
}

} // namespace plexa::tool
