/*
 * Turns checked options into a sample store bundle. The options are validated first, then a seeded
 * layout is built. Its floors are copied into a bundle plan that holds corner polygons, sections,
 * control points, one drawing per floor and a products file. The bundle writer then puts that plan
 * on disk. Failed checks and thrown standard exceptions both end in a false return with a one-line
 * message.
 */
#include "SampleStore.h"

#include "BundleWriter.h"
#include "SampleStoreDrawing.h"
#include "SampleStoreLayout.h"
#include "SampleStoreProducts.h"

namespace plexa::authoring {
namespace {

BundlePlan plan(const SampleStoreLayout& layout, uint64_t seed)
{
    // Lists a rectangle's four corners in order round its edge, starting at its smallest x and y,
    // so walls and sections become closed polygons.
    auto corners = [](const Rect& r) {
        return std::vector<Point>{{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
    };
    BundlePlan plan;
    plan.storeId = layout.storeId();
    plan.northOrientation = layout.northOrientation();
    plan.corners = layout.corners();
    for (const auto& floor : layout.floors()) {
        BundlePlan::Floor& out = plan.floors.emplace_back();
        out.level = floor.level;
        out.name = floor.name;
        out.size = floor.size;
        out.wall = corners(floor.outerWall);
        for (const auto& section : floor.sections)
            out.sections.push_back({corners(section.rect), section.locationId, section.subLocationId, section.mapLocationId});
        out.controlPoints = floor.controlPoints;
        // The drawing keeps a reference to the layout's floor, so the layout must outlive the
        // written plan; writeSampleStore keeps it alive until the write returns.
        out.picture = std::make_shared<SampleStoreDrawing>(floor);
    }
    // The products file uses the same seed as the layout, so the same options always give the same
    // products.
    plan.files.emplace_back("products.json", SampleStoreProducts::json(layout, seed));
    return plan;
}

} // namespace

std::string sampleStoreOptionsProblem(const SampleStoreOptions& options)
{
    using O = SampleStoreOptions;
    if (options.floors < 1 || options.floors > O::kMaxFloors)
        return "the number of floors must be from 1 to " + std::to_string(O::kMaxFloors);
    if (options.width < O::kMinSide || options.width > O::kMaxSide || options.height < O::kMinSide
        || options.height > O::kMaxSide)
        return "the floor width and height must be from " + std::to_string(O::kMinSide) + " to "
            + std::to_string(O::kMaxSide) + " pixels";
    // An empty string is the only sign that the options are usable.
    return {};
}

bool writeSampleStore(const std::string& out, const SampleStoreOptions& options,
    const std::function<void(const SampleStoreProgress&)>& progress, std::string* error)
{
    try {
        // Bad sizes are refused here, before any layout or drawing is built from them.
        if (const std::string problem = sampleStoreOptionsProblem(options); !problem.empty()) {
            if (error)
                *error = problem;
            return false;
        }
        const SampleStoreLayout layout(options.floors, options.seed, Size{double(options.width), double(options.height)});
        return BundleWriter::write(out, plan(layout, options.seed), options.zip, progress, error);
    } catch (const std::exception& exception) {
        if (error)
            *error = std::string("cannot make the sample store: ") + exception.what();
        return false;
    }
}

} // namespace plexa::authoring
