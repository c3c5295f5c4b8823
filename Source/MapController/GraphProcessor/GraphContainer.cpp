#include "MapController/GraphProcessor/GraphContainer.h"

namespace plexa {

std::shared_ptr<GraphContainer> GraphContainer::initWithMapBundle(const std::shared_ptr<MapBundle>& bundle)
{
    if (!bundle)
        return nullptr;
    std::shared_ptr<GraphContainer> container(new GraphContainer());
    container->createGraphFromBundle(*bundle);
    return container;
}

void GraphContainer::createGraphFromBundle(const MapBundle& bundle)
{
    graphProcessor_.reset();
    const auto& metadata = bundle.mapMetadata();
    if (!metadata || metadata->floors().empty())
        return;
    auto processor = std::make_unique<CGraphProcessor>(kInitialVertexCount);
    processor->CreateGraph(*metadata);
    int entrance = -1;
    int exit = -1;
    for (const auto& floor : metadata->floors()) {
        if (entrance == -1 && !floor->entrances().empty())
            entrance = floor->entrances().front()->ident();
        if (exit == -1 && !floor->exits().empty())
            exit = floor->exits().front()->ident();
    }
    processor->setDefaultEntranceId(entrance);
    processor->setDefaultExitId(exit);
    graphProcessor_ = std::move(processor);
}

} // namespace plexa
