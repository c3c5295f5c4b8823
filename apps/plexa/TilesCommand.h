#pragma once

#include <string>

namespace plexa::tool {

// plexa tiles PATH [--json]: per floor and zoom level, the tiles the grid needs, those
// present and those missing.
int tilesCommand(const std::string& path, bool json);

} // namespace plexa::tool
