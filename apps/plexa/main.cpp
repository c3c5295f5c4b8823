// plexa: look into store map bundles, and make sample ones, from the command line.

#include "DemoCommand.h"
#include "DumpCommand.h"
#include "ImportCommand.h"
#include "MakeSampleCommand.h"
#include "MapLoading.h"
#include "PlexaVersion.h"
#include "RenderCommand.h"
#include "RequestCommand.h"
#include "RouteCommand.h"
#include "SampleProductsCommand.h"
#include "TilesCommand.h"
#include "ValidateCommand.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

// A raw string, so the multi-line layout prints as written. --help sends it to stdout, and usage
// errors send it to stderr.
constexpr const char* kUsage = R"(usage: plexa COMMAND [ARGS]

commands:
  dump PATH               print the map model of a bundle as JSON
  validate PATH [--json]  check a bundle's map and list what to fix
  tiles PATH [--json]     per floor and zoom level, the tiles needed, present and missing
  route PATH --from ID --to ID [--json]
  route PATH --points ID,ID,... [--start ID] [--end ID] [--json]
                          the shortest route between two control points, or through a set of them
  shop PATH --list LIST.json [--order greedy|optimal|list] [--start ID] [--end ID] [--json]
                          the route that collects a shopping list (products.json's shape):
                          greedy goes to the nearest place next (the default), optimal
                          finds the shortest walk, list keeps the list's order
  render PATH [--floor N] [--size WxH] [--scale 1|2] [--zoom Z | --fit] [--center X,Y]
         [--rotation DEG] [--tap X,Y]... [--products FILE.json [--select ID,...]
         [--ads FILE.json] [--infobar]] [--list LIST.json] [--route FROM,TO]
         [--user X,Y[,HEADING]] [--direction ID] [--icons FILE.json] [--graph [--problems]] -o OUT.png
                          a picture of a floor as the map view shows it in a window of that
                          size (default 390x844 points at scale 2): --zoom is the map's zoom
                          scale (its largest shows one map pixel per point), --center a map
                          point (fractions of its width and height), --tap a tap in window points;
                          --products pins the products of a products.json (--select highlights
                          some, --ads adds sponsored pins, --infobar opens pins in the bar);
                          --list draws a shopping list's route, --route a route between two
                          points, --user the shopper's dot, --direction an arrow toward a point,
                          --icons icons at control points by zoom, --graph the walkway graph
                          (--problems: what validate names, in red)
  demo [OUT]              the main job: a sample store, a shopping list, and pictures of its
                          route on every floor, a callout and a tap-built route in OUT (demo)
  sample-products SYNONYMS.json STORE_ID
                          the made-up products a product search answers for the synonyms
  make-sample OUT [--floors N] [--seed S] [--size WxH] [--zip] [--imdf]
                          write a sample store bundle (a folder, or a zip archive); with
                          --imdf the same store as an IMDF venue instead
  import IMDF OUT [--zip] [--language TAG] [--pixels-per-metre N] [--max-side PX] [--json]
                          turn an IMDF venue (a zip archive or a folder) into a bundle: one
                          floor per level ordinal, a section per room or shop, products.json
                          with a place per destination and imdf-ids.json joining the ids;
                          the plan is as fine as fits --max-side (8192), at most 20 px per metre
  request SERVICE [KEY=VALUE]... [--post] [--url BASE] [--timeout S] [--dry-run]
                          send one signed request to the store's web service (base URL:
                          --url, else $PLEXA_SERVICE_URL) and print the status and the body;
                          --dry-run prints the signed URL, or the body and its signature

PATH is a bundle folder, its project.xml file, or a bundle zip archive.

exit codes: 0 ok, 1 map not valid, no route, or the server answered an error, 2 cannot read PATH,
            LIST or an id, write OUT, or form a request, 3 project.xml not well-formed,
            64 wrong usage, 69 no answer from the server
)";

// Prints the message if there is one, then the full usage. It always returns kExitUsage, so
// callers can return its result directly. An empty message, as when no arguments are given, prints
// only the usage.
int usage(const std::string& message)
{
    if (!message.empty())
        std::cerr << "plexa: " << message << "\n";
    std::cerr << kUsage;
    return plexa::tool::kExitUsage;
}

// Commands that take one PATH and an optional --json.
int runPathCommand(const std::string& command, const std::vector<std::string>& args)
{
    std::vector<std::string> operands;
    bool json = false;
    for (const std::string& arg : args) {
        // dump takes no --json. For dump the flag falls through to the next branch and is rejected
        // as an unknown option.
        if (arg == "--json" && command != "dump")
            json = true;
        else if (arg.size() > 1 && arg[0] == '-')
            return usage("unknown option " + arg + " for " + command);
        else
            operands.push_back(arg);
    }
    // Options and operands may come in any order, but exactly one operand must remain, so
    // "validate a b" is refused.
    if (operands.size() != 1)
        return usage(command + " takes one PATH");
    if (command == "dump")
        return plexa::tool::dumpCommand(operands[0]);
    if (command == "validate")
        return plexa::tool::validateCommand(operands[0], json);
    // main sends only dump, validate and tiles here, so whatever is left is tiles.
    return plexa::tool::tilesCommand(operands[0], json);
}

} // namespace

int main(int argc, char** argv)
{
    // argv[0], the program name, is dropped, so args[0] is the command.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usage("");
    const std::string& command = args[0];
    // rest holds the words after the command, which is the shape every command handler takes.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // The try covers every handler. An exception thrown anywhere below ends with a message and
    // exit 70 instead of terminating the program.
    try {
        // Help goes to stdout and exits 0, unlike the usage printed after a mistake.
        if (command == "-h" || command == "--help" || command == "help") {
            std::cout << kUsage;
            return 0;
        }
        if (command == "--version") {
            std::cout << "plexa " << plexa::PlexaVersionNumber << "\n";
            return 0;
        }
        // These three commands share one parser for PATH and --json.
        if (command == "dump" || command == "validate" || command == "tiles")
            return runPathCommand(command, rest);
        // route and shop share one handler, which receives the command word to tell them apart.
        if (command == "route" || command == "shop")
            return plexa::tool::routeCommand(command, rest);
        if (command == "demo")
            return plexa::tool::demoCommand(rest);
        if (command == "render")
            return plexa::tool::renderCommand(rest);
        if (command == "sample-products")
            return plexa::tool::sampleProductsCommand(rest);
        if (command == "request")
            return plexa::tool::requestCommand(rest);
        if (command == "make-sample")
            return plexa::tool::makeSampleCommand(rest);
        if (command == "import")
            return plexa::tool::importCommand(rest);
        // Any other word, including an option such as --foo in command position, is an unknown
        // command.
        return usage("unknown command " + command);
    } catch (const std::exception& error) {
        // Only std::exception is caught, and its what() text is the only detail shown.
        std::cerr << "plexa: " << error.what() << "\n";
        // 70 is the sysexits.h value for an internal software error, alongside 64 for wrong usage
        // and 69 for an unavailable service.
        return 70;
    }
}
