#pragma once

#include <string>
#include <vector>

namespace plexa::tool {

// plexa request SERVICE [KEY=VALUE...] [--post] [--url BASE] [--timeout S] [--dry-run]:
// sends one signed request to the store's web service and prints the status and the
// body; --dry-run prints what would be sent, with its signature, and sends nothing.
int requestCommand(const std::vector<std::string>& args);

} // namespace plexa::tool
