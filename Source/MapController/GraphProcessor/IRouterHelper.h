#pragma once

#include <vector>

namespace plexa {

// What the caller of CGraphProcessor::GetHamiltonianPath wants visited, and its say
// on each point the walk reaches. Called on the thread that runs the walk, while it
// runs; the processor never keeps a helper beyond that call.
class IRouterHelper {
public:
    // The ids of the points to visit (the router builds its candidate list from them).
    virtual std::vector<int> getRoutePointIDs() = 0;
    // Asked once for each point the walk chooses: true puts it into the visiting
    // order, false leaves it out (the walk still continues from it). An
    // implementation may record the visit.
    virtual bool includeToRoutePointWithID(int id) = 0;

    // Public and virtual, declared after the two operations so they keep their slots:
    // helpers are owned through this interface (a router may hold one in a unique_ptr).
    virtual ~IRouterHelper() = default;

protected:
    IRouterHelper() = default;
    IRouterHelper(const IRouterHelper&) = default;
    IRouterHelper& operator=(const IRouterHelper&) = default;
};

} // namespace plexa
