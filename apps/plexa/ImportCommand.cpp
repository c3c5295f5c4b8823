/*
 * Turns an IMDF venue archive into a map bundle from the command line. importCommand reads the
 * options into VenueImport::Options along with exactly two operands, and asks
 * VenueImport::optionsProblem to check the options as a whole. It then calls VenueImport::run with
 * a progress callback that writes to stderr only when stderr is a terminal. The result's outcome
 * picks the exit: a summary (text, or JSON with --json) and 0 on success, the usage text and 64
 * for options the import rejects, and the error with 2 for unreadable input or an unwritable
 * bundle.
 */
#include "ImportCommand.h"

#include "CommandLine.h"
#include "MapData/Description.h"
#include "MapLoading.h"
#include "ProgressLine.h"
#include "VenueImport.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <unistd.h>

namespace plexa::tool {
namespace {

using authoring::VenueImport;

constexpr const char* kUsage = "usage: plexa import IMDF OUT [--zip] [--language TAG] [--pixels-per-metre N] "
                               "[--max-side PX] [--walkable CATEGORY,...] [--entrance ID,...] [--json]\n";

int usage(const std::string& message)
{
    std::cerr << "plexa import: " << message << "\n" << kUsage;
    return kExitUsage;
}

// With json, the counts and every skipped feature go to stdout as one JSON object; otherwise as
// one sentence, followed by one indented line per feature that was skipped or mended.
void printSummary(const std::string& out, const VenueImport::Result& result, bool json)
{
    const auto& s = result.summary;
    if (json) {
        nlohmann::ordered_json skipped = nlohmann::ordered_json::array();
        for (const auto& problem : s.skipped)
            skipped.push_back({{"id", problem.featureId}, {"reason", problem.message}});
        const nlohmann::ordered_json summary = {{"bundle", out}, {"floors", s.floors}, {"units", s.units},
            {"doors", s.doors}, {"sections", s.sections}, {"places", s.places}, {"walkwayPoints", s.walkwayPoints},
            {"links", s.links}, {"shafts", s.shafts}, {"entrances", s.entrances},
            {"pixelsPerMetre", result.pixelsPerMetre}, {"width", int(result.size.width)},
            {"height", int(result.size.height)}, {"skipped", skipped}};
        std::cout << summary.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
        return;
    }
    // Width and height are truncated to whole pixels, and %.3g keeps three significant digits, so
    // 12.345 pixels per metre prints as 12.3.
    std::cout << out << ": " << s.floors << (s.floors == 1 ? " floor, " : " floors, ") << s.units << " units, "
              << s.doors << " doors, " << s.sections << " sections, " << s.places << " places, " << s.walkwayPoints
              << " walkway points, " << s.links << " links, " << s.shafts << " links between floors, " << s.entrances
              << " entrances; "
              << int(result.size.width) << "x" << int(result.size.height) << " pixels at "
              << formatString("%.3g", result.pixelsPerMetre) << " per metre\n";
    if (s.skipped.empty())
        return;
    std::cout << s.skipped.size() << (s.skipped.size() == 1 ? " thing" : " things") << " skipped or mended:\n";
    for (const auto& problem : s.skipped)
        std::cout << "  " << (problem.featureId.empty() ? "" : problem.featureId + ": ") << problem.message << "\n";
}

} // namespace

int importCommand(const std::vector<std::string>& args)
{
    VenueImport::Options options;
    std::vector<std::string> operands;
    bool json = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--language" || arg == "--pixels-per-metre" || arg == "--max-side"
            || arg == "--walkable" || arg == "--entrance";
        // Checking here that a value follows keeps each args[++i] below within range.
        if (takesValue && i + 1 >= args.size())
            return usage(arg + " needs a value");
        if (arg == "--zip") {
            options.zip = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--walkable" || arg == "--entrance") {
            const auto list = commaSeparated(args[++i]);
            // An empty item in the list, as commaSeparated splits it, is refused rather than taken
            // as a category or id.
            if (std::find(list.begin(), list.end(), "") != list.end())
                return usage(arg + " takes a comma-separated list, not '" + args[i] + "'");
            (arg == "--walkable" ? options.layout.walkable : options.layout.entrances) = list;
        } else if (arg == "--language") {
            options.language = args[++i];
        } else if (arg == "--pixels-per-metre") {
            const auto ppm = number<double>(args[++i]);
            // !(*ppm > 0) also refuses NaN, which fails every comparison.
            if (!ppm || !(*ppm > 0) || *ppm > 1000)
                return usage("--pixels-per-metre takes a number above 0 and at most 1000, not '" + args[i] + "'");
            options.pixelsPerMetre = *ppm;
        } else if (arg == "--max-side") {
            const auto side = number<int>(args[++i]);
            // Only that the value is a whole number is checked here; the options as a whole are
            // checked after the loop.
            if (!side)
                return usage("--max-side takes a whole number of pixels, not '" + args[i] + "'");
            options.maxSide = *side;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage("unknown option " + arg);
        } else {
            operands.push_back(arg);
        }
    }
    if (operands.size() != 2)
        return usage("takes the IMDF archive (a zip file or a folder) and OUT, the bundle to write");
    if (const std::string problem = VenueImport::optionsProblem(options); !problem.empty())
        return usage(problem);

    // Progress is drawn only on a terminal, so a redirected stderr holds just the errors.
    const bool terminal = isatty(STDERR_FILENO);
    ProgressLine line;
    auto progress = [&](const VenueImport::Progress& p) {
        if (!terminal)
            return;
        if (p.stage == VenueImport::Stage::Reading)
            std::fprintf(stderr, "reading %s\n", operands[0].c_str());
        else
            line(p.tiles);
    };
    const VenueImport::Result result = VenueImport::run(operands[0], operands[1], options, progress);
    // Ends the progress line, if one was drawn, so the summary or error starts on a fresh line.
    line.finish();
    switch (result.outcome) {
    case VenueImport::Outcome::Imported:
        printSummary(operands[1], result, json);
        return kExitOk;
    case VenueImport::Outcome::BadOptions:
        // Options that the import itself rejects are reported like usage errors, with exit 64.
        return usage(result.error);
    case VenueImport::Outcome::BadInput:
    case VenueImport::Outcome::CannotWrite:
        break;
    }
    std::cerr << "plexa import: " << result.error << "\n";
    return kExitUnreadable;
}

} // namespace plexa::tool
