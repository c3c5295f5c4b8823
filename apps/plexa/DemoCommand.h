#pragma once

#include <string>
#include <vector>

namespace plexa::tool {

// plexa demo [OUT_FOLDER]: the main job. Makes the default sample store as a zip
// archive, opens it as a host would, picks a shopping list of a dozen products from its
// catalogue, and writes into OUT_FOLDER (default "demo"): each floor with the list's pins
// and the route that collects them (floor-N.png), a pin's callout after a tap
// (callout.png), a route built by two taps (tap-route.png), and the route in words
// (route.txt).
int demoCommand(const std::vector<std::string>& args);

} // namespace plexa::tool
