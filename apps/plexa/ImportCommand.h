#pragma once

#include <string>
#include <vector>

namespace plexa::tool {

// plexa import IMDF OUT [--zip] [--language TAG] [--pixels-per-metre N] [--max-side PX] [--json]
int importCommand(const std::vector<std::string>& args);

} // namespace plexa::tool
