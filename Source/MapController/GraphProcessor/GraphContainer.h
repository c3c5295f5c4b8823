#pragma once

#include "MapController/GraphProcessor/GraphProcessor.h"
#include "MapData/MapBundle.h"

#include <memory>

namespace plexa {

// The routing graph of one map, built once from its metadata: its processor knows the
// map's default entrance and exit (the first found floor by floor). A map without
// floors has no processor.
class GraphContainer {
public:
    // Null for a null bundle.
    static std::shared_ptr<GraphContainer> initWithMapBundle(const std::shared_ptr<MapBundle>& bundle);
    GraphContainer(const GraphContainer&) = delete;
    GraphContainer& operator=(const GraphContainer&) = delete;

    // Replaces the processor by one built from the bundle's metadata (none without floors).
    void createGraphFromBundle(const MapBundle& bundle);

    // Owned by the container; null when the map has no floor.
    CGraphProcessor* graphProcessor() const { return graphProcessor_.get(); }
    void setGraphProcessor(std::unique_ptr<CGraphProcessor> processor) { graphProcessor_ = std::move(processor); }

    // The initial vertex count a map's graph is made with.
    static constexpr int kInitialVertexCount = 10000;

private:
    GraphContainer() = default;

    std::unique_ptr<CGraphProcessor> graphProcessor_;
};

} // namespace plexa
