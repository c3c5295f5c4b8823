/*
 * Implements the route and shop subcommands, which share option parsing, map loading and output.
 * route with --from and --to asks the map's graph processor directly for one path. route with
 * --points, and shop with a shopping list, go through a Router instead, which can also fix a start
 * and an end. Both paths turn their result into Step records, measure the length by summing graph
 * distances between consecutive steps, and print the route as text or JSON. Exit codes distinguish
 * usage errors, unreadable input and an empty route.
 */
#include "RouteCommand.h"

#include "CommandLine.h"
#include "JsonNumbers.h"
#include "MapController/GraphProcessor/GraphContainer.h"
#include "MapController/GraphProcessor/Router.h"
#include "MapLoading.h"
#include "ProductFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

namespace plexa::tool {
namespace {

// One printed route point, copied out of either a graph vertex or a control point so that both
// paths print the same way.
struct Step {
    int32_t id;
    int32_t floor;
    float x, y;
    int32_t type;
};

struct Options {
    std::string path;
    // from and to select the direct graph path; start and end fix the Router's ends.
    std::optional<int32_t> from, to, start, end;
    std::vector<int32_t> points;
    // Records that --points was given, apart from how many ids it held.
    bool hasPoints = false;
    std::string list;
    RouteOrder order = RouteOrder::greedy;
    bool json = false;
};

int usageError(const std::string& message)
{
    std::cerr << "plexa: " << message << " (see plexa --help)\n";
    return kExitUsage;
}

std::optional<int32_t> parseId(const std::string& text)
{
    int32_t value = 0;
    // The whole text must be a decimal int32, so "12x", "" and values past the int32 range are all
    // refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Reads the options; an empty string when they are fine, else what is wrong.
std::string parseOptions(const std::string& command, const std::vector<std::string>& args, Options& options)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        // The lambda consumes the next argument even when that argument fails to parse, and the
        // error names the option itself.
        const auto id = [&](std::optional<int32_t>& into) -> std::string {
            if (!hasValue || !(into = parseId(args[++i])))
                return arg + " takes a control point id";
            return {};
        };
        std::string problem;
        // An option meant for the other command falls through to the unknown-option error; e.g.
        // --list given to route.
        if (arg == "--json")
            options.json = true;
        else if (arg == "--start")
            problem = id(options.start);
        else if (arg == "--end")
            problem = id(options.end);
        else if (command == "route" && arg == "--from")
            problem = id(options.from);
        else if (command == "route" && arg == "--to")
            problem = id(options.to);
        else if (command == "route" && arg == "--points") {
            if (!hasValue)
                return "--points takes ids separated by commas";
            options.hasPoints = true;
            // Ids accumulate when --points is given more than once.
            for (const std::string& item : commaSeparated(args[++i])) {
                const auto point = parseId(item);
                if (!point)
                    return "--points takes ids separated by commas";
                options.points.push_back(*point);
            }
        } else if (command == "shop" && arg == "--list") {
            if (!hasValue)
                return "--list takes a file";
            options.list = args[++i];
        } else if (command == "shop" && arg == "--order") {
            // A missing value reads as empty and so lands in the error below.
            const std::string order = hasValue ? args[++i] : "";
            if (order == "greedy")
                options.order = RouteOrder::greedy;
            else if (order == "optimal")
                options.order = RouteOrder::optimal;
            else if (order == "list")
                options.order = RouteOrder::list;
            else
                return "--order takes greedy, optimal or list";
        } else if (arg.size() > 1 && arg[0] == '-')
            return "unknown option " + arg + " for " + command;
        else if (options.path.empty())
            options.path = arg;
        else
            return command + " takes one PATH";
        if (!problem.empty())
            return problem;
    }
    if (options.path.empty())
        return command + " takes a PATH";
    // shop skips the route-only checks below, so --start and --end are allowed with it.
    if (command == "shop")
        return options.list.empty() ? "shop needs --list LIST.json" : "";
    const bool pair = options.from || options.to;
    // Exactly one form is required. --from together with --points fails here, and --from without
    // --to fails on the next check.
    if (pair == options.hasPoints)
        return "route takes either --from and --to, or --points";
    if (pair && (!options.from || !options.to || options.start || options.end))
        return "route takes --from ID --to ID, without --start or --end";
    return {};
}

// The shopping list of a products file; its checked products are already bought.
std::shared_ptr<FMShoppingList> readList(const std::string& file, std::string& error)
{
    const auto products = readProductFile(file, error);
    // On failure the error from readProductFile is passed back and no list is built.
    return error.empty() ? shoppingListOf(products) : nullptr;
}

const char* typeName(int32_t type)
{
    static const char* const names[] = {"walkway", "one-way", "mid-point", "mall entrance", "stairs", "section entrance"};
    // Types outside 0 to 5 read as a plain point.
    return type >= 0 && type < 6 ? names[type] : "point";
}

// Sum of the graph distances between consecutive steps, as the graph weighs them.
double routeLength(CGraphProcessor& processor, const std::vector<Step>& steps)
{
    double length = 0;
    // Only the distance that GetRoute returns is used, not the path vertices, so one vector is
    // reused across legs.
    std::vector<_CVertex> scratch;
    // The loop starts at 1 so that each step is paired with the one before it; zero or one step
    // gives a length of 0.
    for (size_t i = 1; i < steps.size(); ++i)
        length += processor.GetRoute(steps[i - 1].id, steps[i].id, scratch);
    return length;
}

int printRoute(const Options& options, const std::vector<Step>& steps, double length,
    const std::vector<int>* sublocations)
{
    if (options.json) {
        nlohmann::ordered_json route = nlohmann::ordered_json::array();
        for (const Step& step : steps)
            route.push_back({{"id", step.id}, {"floor", step.floor}, {"x", shortestFloat(step.x)},
                {"y", shortestFloat(step.y)}, {"type", step.type}});
        nlohmann::ordered_json out {{"route", route}};
        if (sublocations)
            out["sublocations"] = *sublocations;
        // JSON has no representation for infinity or NaN, so a non-finite length is written as
        // null.
        out["length"] = std::isfinite(length) ? nlohmann::ordered_json(shortestFloat(float(length))) : nullptr;
        std::cout << out.dump(2) << "\n";
    } else if (steps.empty()) {
        std::cout << "no route\n";
    } else {
        std::printf("%zu points, length %.3f\n", steps.size(), length);
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            // A floor change between consecutive steps prints a transition line, which names
            // stairs only when the point being left is of the stairs type.
            if (i > 0 && step.floor != steps[i - 1].floor)
                std::printf("      take the %s to floor %d\n", steps[i - 1].type == MPointTypeStairs ? "stairs" : "way",
                    step.floor);
            std::printf("%4zu. floor %d  point %d  (%s)  at %.3f, %.3f\n", i + 1, step.floor, step.id,
                typeName(step.type), double(step.x), double(step.y));
        }
        if (sublocations && !sublocations->empty()) {
            std::cout << "sections visited:";
            for (int section : *sublocations)
                std::cout << " " << section;
            std::cout << "\n";
        }
    }
    // An empty route is still printed, as "no route" or as an empty JSON array, but the command
    // exits as invalid.
    return steps.empty() ? kExitInvalid : kExitOk;
}

std::vector<Step> stepsOf(const Router::ControlPoints& points)
{
    std::vector<Step> steps;
    for (const auto& point : points)
        steps.push_back({point->ident(), point->floorLevel(), point->x(), point->y(), point->pointType()});
    return steps;
}

} // namespace

int routeCommand(const std::string& command, const std::vector<std::string>& args)
{
    Options options;
    if (const std::string problem = parseOptions(command, args, options); !problem.empty())
        return usageError(problem);

    const LoadedMap map = loadMap(options.path);
    // Without metadata nothing can be routed. A map that is merely not well formed is reported and
    // still used.
    if (!map.metaData)
        return reportLoadProblem(map);
    if (!map.wellFormed)
        reportLoadProblem(map);

    // Every id named must be a control point of the map.
    std::vector<int32_t> named = options.points;
    // All named ids are checked up front, so an unknown id is reported before any routing starts.
    for (const auto& id : {options.from, options.to, options.start, options.end}) {
        if (id)
            named.push_back(*id);
    }
    for (int32_t id : named) {
        if (!map.bundle->controlPointWithId(id)) {
            std::cerr << "plexa: no control point " << id << " in " << map.file << "\n";
            return kExitUnreadable;
        }
    }

    if (options.from) {
        const auto container = GraphContainer::initWithMapBundle(map.bundle);
        CGraphProcessor* processor = container->graphProcessor();
        std::vector<Step> steps;
        if (processor) {
            std::vector<_CVertex> leg;
            // The leg as filled here lacks the destination, which is appended below. An empty leg
            // means no path, except when from equals to, where the route is that single point.
            processor->GetRoute(*options.from, *options.to, leg);
            if (!leg.empty() || *options.from == *options.to)
                leg.push_back(processor->GetVertexForID(*options.to));
            for (const _CVertex& v : leg)
                steps.push_back({v.id, v.floorLevel, v.x, v.y, v.pointType});
        }
        // Without a graph processor the route is empty and reported as such.
        return printRoute(options, steps, processor ? routeLength(*processor, steps) : 0, nullptr);
    }

    const auto router = Router::initWithMapBundle(map.bundle);
    // Start and finish are optional for both points routing and shop routing.
    if (options.start)
        router->setStart(map.bundle->controlPointWithId(*options.start));
    if (options.end)
        router->setFinish(map.bundle->controlPointWithId(*options.end));
    if (command == "shop") {
        std::string error;
        const auto list = readList(options.list, error);
        if (!list) {
            std::cerr << "plexa: " << error << "\n";
            return kExitUnreadable;
        }
        router->setShoppingList(list);
        // --order is read only for shop.
        router->setOrder(options.order);
    } else {
        Router::ControlPoints points;
        for (int32_t id : options.points)
            points.push_back(map.bundle->controlPointWithId(id));
        router->setPoints(points);
    }
    router->calculate();
    const std::vector<Step> steps = stepsOf(router->getRoute());
    // The length is measured on the router's own graph, between the control points of the final
    // route.
    CGraphProcessor* processor = router->graphContainer() ? router->graphContainer()->graphProcessor() : nullptr;
    const double length = processor ? routeLength(*processor, steps) : 0;
    // Only shop reports the sections visited.
    return printRoute(options, steps, length, command == "shop" ? &router->getRoutedSublocations() : nullptr);
}

} // namespace plexa::tool
