#pragma once

#include "MapController/IRotatableView.h"

// A callout in the tiled view. The tiled view passes touches to it through the counter-
// transform that keeps it upright and of constant size, also where it reaches beyond
// the tiled view's bounds.

namespace plexa {

class ICalloutView : public IRotatableView {};

} // namespace plexa
