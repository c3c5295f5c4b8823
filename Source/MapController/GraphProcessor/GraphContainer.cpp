/*
 * Builds a map's routing processor from a bundle's metadata and records the map's default entrance
 * and exit on it. initWithMapBundle fills a new container at once, and createGraphFromBundle may
 * be called again to replace the processor.
 */
#include "MapController/GraphProcessor/GraphContainer.h"

#include <optional>

namespace plexa {

std::shared_ptr<GraphContainer> GraphContainer::initWithMapBundle(const std::shared_ptr<MapBundle>& bundle)
{
    if (!bundle)
        return nullptr;
    // Uses new directly because the constructor is private, which make_shared cannot reach.
    std::shared_ptr<GraphContainer> container(new GraphContainer());
    container->createGraphFromBundle(*bundle);
    return container;
}

void GraphContainer::createGraphFromBundle(const MapBundle& bundle)
{
    // Dropped first, so a bundle without metadata or floors leaves no processor behind.
    graphProcessor_.reset();
    const auto& metadata = bundle.mapMetadata();
    if (!metadata || metadata->floors().empty())
        return;
    auto processor = std::make_unique<CGraphProcessor>(kInitialVertexCount);
    processor->CreateGraph(*metadata);
    std::optional<int> entrance;
    std::optional<int> exit;
    for (const auto& floor : metadata->floors()) {
        if (!entrance && !floor->entrances().empty())
            entrance = floor->entrances().front()->ident();
        if (!exit && !floor->exits().empty())
            exit = floor->exits().front()->ident();
    }
    // Either stays unset when no floor lists an entrance or an exit.
    processor->setDefaultEntranceId(entrance);
    processor->setDefaultExitId(exit);
    graphProcessor_ = std::move(processor);
}

} // namespace plexa
