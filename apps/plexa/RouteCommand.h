#pragma once

#include <string>
#include <vector>

namespace plexa::tool {

// plexa route PATH --from ID --to ID [--json]
// plexa route PATH --points ID,ID,… [--start ID] [--end ID] [--json]
// plexa shop PATH --list LIST.json [--order greedy|optimal|list] [--start ID] [--end ID] [--json]
// `command` is "route" or "shop"; `args` the words after it.
int routeCommand(const std::string& command, const std::vector<std::string>& args);

} // namespace plexa::tool
