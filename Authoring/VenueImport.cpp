/*
 * Checks the options and the output target, reads the IMDF archive, fixes the scale and then lays
 * out and writes the bundle, stopping at the first step that fails. Each failure becomes an
 * Outcome with a one-line error, and any std::exception thrown along the way is caught and
 * reported as CannotWrite. The progress callback hears Reading once, then Writing for every report
 * BundleWriter gives.
 */
#include "VenueImport.h"

#include "ImdfReader.h"
#include "MapData/Description.h"

#include <cmath>

namespace plexa::authoring {

std::string VenueImport::optionsProblem(const Options& options)
{
    // Both bounds are inclusive, so a maxSide of exactly kMinSide or kMaxSide is accepted.
    if (options.maxSide < kMinSide || options.maxSide > kMaxSide)
        return "--max-side must be from " + std::to_string(kMinSide) + " to " + std::to_string(kMaxSide)
            + " pixels";
    // Zero passes, since it asks for the finest scale that fits maxSide; the negated comparison
    // also rejects NaN, and isfinite rejects infinity.
    if (!(options.pixelsPerMetre >= 0) || !std::isfinite(options.pixelsPerMetre))
        return "--pixels-per-metre must be a positive number";
    return {};
}

VenueImport::Result VenueImport::run(const std::string& imdf, const std::string& out, const Options& options,
    const std::function<void(const Progress&)>& progress)
{
    Result result;
    try {
        // Options and target are checked before the archive is read, so a bad command line costs
        // no reading.
        if (std::string problem = optionsProblem(options); !problem.empty()) {
            result.outcome = Outcome::BadOptions;
            result.error = std::move(problem);
            return result;
        }
        if (std::string problem = BundleWriter::targetProblem(out, options.zip); !problem.empty()) {
            result.outcome = Outcome::CannotWrite;
            result.error = std::move(problem);
            return result;
        }
        if (progress)
            progress({Stage::Reading, {}});
        // A missing venue is the only read failure; the reader's other problems are kept and
        // reported with the summary.
        ImdfReader::Result read = ImdfReader::read(imdf, options.language);
        if (!read.venue) {
            result.outcome = Outcome::BadInput;
            result.error = read.error;
            return result;
        }
        // The projection settles the scale, so the reported pixelsPerMetre is the one actually
        // used even when zero was asked for.
        const VenueProjection projection(*read.venue, options.pixelsPerMetre, options.maxSide);
        result.pixelsPerMetre = projection.pixelsPerMetre();
        result.size = {double(projection.width()), double(projection.height())};
        // A scale asked for may make a plan too large to draw or too small to show.
        const int side = std::max(projection.width(), projection.height());
        // The lower bound applies only to a scale that was given: for example 0.5 pixels per metre
        // on a venue 200 m across gives a 100-pixel side, under 256, and is refused. An automatic
        // scale is bounded by maxSide instead.
        if (side > kMaxSide || (options.pixelsPerMetre > 0 && side < kMinSide)) {
            result.outcome = Outcome::BadOptions;
            result.error = formatString("at %g pixels per metre the plan would be ", projection.pixelsPerMetre())
                + std::to_string(projection.width()) + "x" + std::to_string(projection.height()) + " pixels, "
                + (side > kMaxSide ? "more than " + std::to_string(kMaxSide) + " on a side; give a smaller"
                                   : "less than " + std::to_string(kMinSide) + " on its longer side; give a larger")
                + " --pixels-per-metre";
            return result;
        }
        const VenuePlan plan(*read.venue, projection, options.layout);
        result.summary = plan.summary();
        // The reader's problems go in front of the plan's, so the list follows the order in which
        // the import ran.
        result.summary.skipped.insert(result.summary.skipped.begin(), read.problems.begin(), read.problems.end());

        std::string error;
        // Wraps the writer's progress in the Writing stage; an empty callback is skipped here and
        // not passed on.
        auto tiles = [&](const BundleWriter::Progress& p) {
            if (progress)
                progress({Stage::Writing, p});
        };
        if (!BundleWriter::write(out, plan.bundle(), options.zip, tiles, &error)) {
            result.outcome = Outcome::CannotWrite;
            result.error = error;
            return result;
        }
        result.outcome = Outcome::Imported;
    } catch (const std::exception& exception) {
        result.outcome = Outcome::CannotWrite;
        result.error = std::string("cannot import the venue: ") + exception.what();
    }
    return result;
}

} // namespace plexa::authoring
