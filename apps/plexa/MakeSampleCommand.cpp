/*
 * Writes a generated sample store from the command line. makeSampleCommand reads the options into
 * SampleStoreOptions plus a single OUT, and checks them as a whole with sampleStoreOptionsProblem.
 * With --imdf it writes the store as IMDF files through ImdfWriter and BundleWriter. Otherwise it
 * writes a full bundle through writeSampleStore, with tile progress on stderr when that is a
 * terminal. Usage errors exit 64, and failed writes exit 2 with the writer's error.
 */
#include "MakeSampleCommand.h"

#include "CommandLine.h"
#include "ImdfWriter.h"
#include "MapLoading.h"
#include "ProgressLine.h"
#include "SampleStore.h"

#include <iostream>
#include <optional>
#include <unistd.h>

namespace plexa::tool {
namespace {

constexpr const char* kUsage
    = "usage: plexa make-sample OUT [--floors N] [--seed S] [--size WxH] [--zip] [--imdf]\n";

int usage(const std::string& message)
{
    std::cerr << "plexa make-sample: " << message << "\n" << kUsage;
    return kExitUsage;
}

} // namespace

int makeSampleCommand(const std::vector<std::string>& args)
{
    authoring::SampleStoreOptions options;
    std::optional<std::string> out;
    bool imdf = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--floors" || arg == "--seed" || arg == "--size";
        // Checked before the ++i reads below, so each value-taking option really has its value.
        if (takesValue && i + 1 >= args.size())
            return usage(arg + " needs a value");
        if (arg == "--floors") {
            const auto floors = number<int>(args[++i]);
            if (!floors || *floors < 1 || *floors > authoring::SampleStoreOptions::kMaxFloors)
                return usage("--floors takes a whole number from 1 to "
                    + std::to_string(authoring::SampleStoreOptions::kMaxFloors) + ", not '" + args[i] + "'");
            options.floors = *floors;
        } else if (arg == "--seed") {
            // Parsed as uint64_t, so any seed the type holds is accepted, 0 included.
            const auto seed = number<uint64_t>(args[++i]);
            if (!seed)
                return usage("--seed takes a whole number from 0 to 18446744073709551615, not '" + args[i] + "'");
            options.seed = *seed;
        } else if (arg == "--size") {
            const std::string& size = args[++i];
            const auto pixels = numberPair<int>(size, 'x');
            // Only the WIDTHxHEIGHT shape is checked here; the sizes go through
            // sampleStoreOptionsProblem with the rest after the loop.
            if (!pixels)
                return usage("--size takes WIDTHxHEIGHT in pixels, such as 4096x3072, not '" + size + "'");
            options.width = pixels->first;
            options.height = pixels->second;
        } else if (arg == "--zip") {
            options.zip = true;
        } else if (arg == "--imdf") {
            imdf = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage("unknown option " + arg);
        } else if (out) {
            return usage("takes one OUT, not also '" + arg + "'");
        } else {
            out = arg;
        }
    }
    if (!out)
        return usage("missing OUT, the folder (or with --zip the archive) to write");
    if (const std::string problem = sampleStoreOptionsProblem(options); !problem.empty())
        return usage(problem);

    std::string error;
    if (imdf) {
        // The IMDF path builds its layout from the same floors, seed and size, honours --zip, and
        // shows no progress.
        const authoring::SampleStoreLayout layout(options.floors, options.seed,
            Size{double(options.width), double(options.height)});
        if (!authoring::BundleWriter::writeFiles(*out, authoring::ImdfWriter::sampleStore(layout), options.zip, &error)) {
            std::cerr << "plexa make-sample: " << error << "\n";
            return kExitUnreadable;
        }
        return kExitOk;
    }

    ProgressLine line;
    std::function<void(const authoring::SampleStoreProgress&)> progress;
    if (isatty(STDERR_FILENO))
        progress = [&line](const authoring::SampleStoreProgress& p) { line(p); };
    const bool written = authoring::writeSampleStore(*out, options, progress, &error);
    line.finish();
    if (!written) {
        std::cerr << "plexa make-sample: " << error << "\n";
        return kExitUnreadable;
    }
    return kExitOk;
}

} // namespace plexa::tool
