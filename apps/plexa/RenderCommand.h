#pragma once

#include <string>
#include <vector>

namespace plexa::tool {

// plexa render PATH [--floor N] [--size WxH] [--scale 1|2] [--zoom Z | --fit]
//                   [--center X,Y] [--rotation DEG] [--tap X,Y]... -o OUT.png
// Shows the bundle in a map controller in a window of that size, as a host would, and
// writes the window's picture once the tiles are drawn and animations have settled.
int renderCommand(const std::vector<std::string>& args);

} // namespace plexa::tool
