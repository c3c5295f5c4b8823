/*
 * Loads a map, asks MapValidator whether it is routable, and merges its reason with MapAudit's
 * findings into one problem list, printed as text or JSON. A map is valid only when the validator
 * passes and the list is empty. A load problem's nonzero code takes precedence over the verdict;
 * otherwise an invalid map exits with kExitInvalid.
 */
#include "ValidateCommand.h"

#include "MapData/Description.h"
#include "MapData/MapAudit.h"
#include "MapData/MapValidator.h"
#include "MapLoading.h"

#include <iostream>
#include <nlohmann/json.hpp>

namespace plexa::tool {
namespace {

// Why the validator said no, as a problem like the others.
std::vector<MapProblem> validatorProblems(const std::shared_ptr<CMapMetaData>& model, bool verdict)
{
    // A passing verdict adds nothing. A failure is explained by the first case that applies: a
    // placeholder map, then nothing to check, then the first unlinked point.
    if (verdict)
        return {};
    // validateCommand never runs the validator on a dummy map, so its false verdict is explained
    // here.
    if (model->dummy())
        return {{"placeholder-map", 0, 0, "store id -1 marks a placeholder map, which is never validated"}};
    const auto point = MapValidator(model).firstUnlinkedPoint();
    if (!point)
        return {{"nothing-to-check", 0, 0,
            "no control point to check: the map has none besides exits and sub-location entrances"}};
    return {{"no-links", point->floorLevel(), point->ident(),
        formatString("floor %d: control point %d has no siblings and no counterparts", point->floorLevel(),
            point->ident())}};
}

} // namespace

int validateCommand(const std::string& path, bool json)
{
    const LoadedMap map = loadMap(path);
    if (!map.metaData)
        return reportLoadProblem(map);

    // The short-circuit keeps a dummy map from being validated at all, which leaves its verdict
    // false.
    const bool verdict = !map.metaData->dummy() && MapValidator(map.metaData).validate();
    std::vector<MapProblem> problems = validatorProblems(map.metaData, verdict);
    for (MapProblem& problem : MapAudit(map.metaData).problems())
        problems.push_back(std::move(problem));
    // Audit problems alone make a map invalid, even when the validator passes.
    const bool valid = verdict && problems.empty();

    if (json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const MapProblem& p : problems)
            list.push_back({{"kind", p.kind}, {"floor", p.floorLevel}, {"id", p.pointId}, {"message", p.message}});
        const nlohmann::ordered_json out {
            {"file", map.file}, {"valid", valid}, {"validated", verdict}, {"wellFormed", map.wellFormed},
            {"problems", list}};
        std::cout << out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    } else {
        std::cout << map.file << ": " << (valid ? "valid" : "not valid") << "\n";
        std::cout << "validator: " << (verdict ? "routable" : "not routable") << "\n";
        if (!problems.empty()) {
            std::cout << problems.size() << (problems.size() == 1 ? " problem:\n" : " problems:\n");
            for (const MapProblem& p : problems)
                std::cout << "  " << p.message << "\n";
        }
    }
    // A nonzero load code is returned ahead of the validity verdict.
    if (const int code = reportLoadProblem(map); code != kExitOk)
        return code;
    return valid ? kExitOk : kExitInvalid;
}

} // namespace plexa::tool
