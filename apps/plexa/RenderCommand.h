#pragma once

#include <string>
#include <vector>

namespace plexa::tool {

// plexa render PATH [--floor N] [--size WxH] [--scale 1|2] [--zoom Z | --fit]
//                   [--center X,Y] [--rotation DEG] [--tap X,Y]...
//                   [--products FILE.json [--select ID,...] [--ads FILE.json] [--infobar]] -o OUT.png
// Shows the bundle in a map controller in a window of that size, as a host would, and
// writes the window's picture once the tiles are drawn and animations have settled.
// With --products, the products' pins (highlighted: --select; sponsored pins: --ads;
// the information bar instead of callouts: --infobar); a --tap on a pin opens it.
int renderCommand(const std::vector<std::string>& args);

} // namespace plexa::tool
